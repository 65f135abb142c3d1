/*
 * Non-blocking IPv4 UDP and TCP sockets over the BSD calls, with ToSystem and FromSystem
 * converting an Endpoint at the system's edge. A caller opens a socket, sets its options, binds or
 * connects it, then sends and receives, doing its waiting in WaitReadable. Failures come back as
 * kNone, false, 0 or -1 with the reason left in errno, so LastError must be asked before another
 * system call replaces it.
 */
#include "Socket_api.h"
#include "Socket_address.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sock {

using bsd::FromSystem;
using bsd::ToSystem;

namespace {

// A negative handle is turned down before the system call; errno then keeps whatever it held.
bool SetOption(Handle socket, int level, int name, int value)
{
    return socket >= 0 && ::setsockopt(static_cast<int>(socket), level, name, &value, sizeof value) == 0;
}

} // namespace

Handle OpenDatagram()
{
    // Both flags go into the call itself, so a child process started from another thread cannot
    // inherit the socket in between.
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_UDP);
    // Has the system attach the arrival interface to each datagram, for ReceiveFrom to read. A
    // refusal is let pass: ReceiveFrom then reports interface 0.
    if (s >= 0)
        SetOption(s, IPPROTO_IP, IP_PKTINFO, 1);
    return s >= 0 ? s : kNone;
}

Handle OpenStream()
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    return s >= 0 ? s : kNone;
}

void Close(Handle socket)
{
    if (socket < 0)
        return;
    ::shutdown(static_cast<int>(socket), SHUT_RDWR);
    ::close(static_cast<int>(socket));
}


bool AllowBroadcast(Handle socket)
{
    return SetOption(socket, SOL_SOCKET, SO_BROADCAST, 1);
}

void WidenReceiveBuffer(Handle socket, int bytes)
{
    // The forced size needs privileges; the plain one is capped by the
    // system but is the best an ordinary user gets.
    if (!SetOption(socket, SOL_SOCKET, SO_RCVBUFFORCE, bytes))
        SetOption(socket, SOL_SOCKET, SO_RCVBUF, bytes);
}

bool Bind(Handle socket, const Endpoint& local)
{
    // Linux refuses a second bind of a port that is in use without
    // SO_REUSEADDR, wildcard or not: the port is ours alone already.
    const sockaddr_in address = ToSystem(local);
    return ::bind(static_cast<int>(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool BindAny(Handle socket, std::uint16_t port)
{
    return Bind(socket, {INADDR_ANY, port});
}

bool SetMulticastInterface(Handle socket, std::uint32_t address)
{
    in_addr a{};
    a.s_addr = htonl(address);
    return socket >= 0 && ::setsockopt(static_cast<int>(socket), IPPROTO_IP, IP_MULTICAST_IF, &a, sizeof a) == 0;
}

// Tells which port the system picked after a bind to port 0. The answer 0 means a closed handle or
// a failed query.
std::uint16_t LocalPort(Handle socket)
{
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (socket < 0 || ::getsockname(static_cast<int>(socket), reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return 0;
    return ntohs(local.sin_port);
}

long SendTo(Handle socket, const void* data, int length, const Endpoint& to)
{
    const sockaddr_in destination = ToSystem(to);
    return ::sendto(static_cast<int>(socket), data, static_cast<size_t>(length), MSG_DONTWAIT,
                    reinterpret_cast<const sockaddr*>(&destination), sizeof destination);
}

long SendVia(Handle socket, const void* data, int length, const Endpoint& to, int interfaceIndex,
             std::uint32_t sourceAddress)
{
    // Linux would take a zero index or source as leave to choose by its routes. Setting errno here
    // gives LastError a reason although no system call was made.
    if (interfaceIndex <= 0 || sourceAddress == 0) {
        errno = EINVAL;
        return -1;
    }
    iovec io{const_cast<void*>(data), static_cast<size_t>(length)};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    sockaddr_in destination = ToSystem(to);
    msghdr message{};
    message.msg_name = &destination;
    message.msg_namelen = sizeof destination;
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    // CMSG_LEN leaves out the padding that CMSG_SPACE counts: on 64-bit Linux 16 bytes of header
    // and 12 of data make 28, in a buffer of 32.
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_ifindex = interfaceIndex;
    info.ipi_spec_dst.s_addr = htonl(sourceAddress);
    // Copied, not written through a cast pointer, as CMSG_DATA promises no alignment for the
    // structure.
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
    return ::sendmsg(static_cast<int>(socket), &message, MSG_DONTWAIT);
}

// Gives the datagram's length, where 0 is an empty datagram and not an end. Both a failure and an
// oversized datagram give -1; only the latter sets tooLong, and errno says nothing of it.
long ReceiveFrom(Handle socket, void* buffer, int capacity, Endpoint* from, int* arrivedOn, bool* tooLong)
{
    *tooLong = false;
    sockaddr_in sender{};
    iovec io{buffer, static_cast<size_t>(capacity)};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = &sender;
    message.msg_namelen = sizeof sender;
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // MSG_TRUNC: the datagram's real length, so one that did not fit is seen.
    const ssize_t got = ::recvmsg(static_cast<int>(socket), &message, MSG_TRUNC | MSG_DONTWAIT);
    if (got < 0)
        return -1;
    *from = FromSystem(sender);
    *arrivedOn = 0;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
            in_pktinfo info{};
            std::memcpy(&info, CMSG_DATA(header), sizeof info);
            *arrivedOn = info.ipi_ifindex;
        }
    }
    // With a capacity of 512, a datagram of 600 bytes gives 600 here: the buffer holds its first
    // 512 bytes and the rest is lost. Its sender and interface are already filled in.
    if (got > capacity) {
        *tooLong = true;
        return -1;
    }
    return got;
}

bool ParseIpv4(const QString& text, std::uint32_t* address)
{
    return bsd::ParseIpv4(text, address);
}

bool Resolve(const QString& host, std::uint16_t port, Endpoint* address)
{
    return bsd::Resolve(host, port, address);
}

// 1 is connected, 0 still under way, -1 failed. After 0 the outcome is asked of ConnectResult.
int Connect(Handle socket, const Endpoint& to)
{
    const sockaddr_in peer = ToSystem(to);
    if (::connect(static_cast<int>(socket), reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0)
        return 1;
    return errno == EINPROGRESS ? 0 : -1;
}

bool WaitReadable(const Handle* sockets, int count, int ms)
{
    constexpr int kMost = 16;
    pollfd p[kMost];
    // Handles past the sixteenth are not watched.
    const int n = std::min(count, kMost);
    for (int i = 0; i < n; ++i)
        p[i] = {static_cast<int>(sockets[i]), POLLIN, 0};
    // True does not say which socket is ready, and poll also reports errors and hang-ups unasked,
    // so the caller learns the rest by receiving.
    return n > 0 && ::poll(p, static_cast<nfds_t>(n), ms) > 0;
}

int ConnectResult(Handle socket)
{
    pollfd p{static_cast<int>(socket), POLLOUT, 0};
    // A zero timeout only looks: no event yet means the attempt is still running.
    if (::poll(&p, 1, 0) == 0)
        return 0;
    int error = 0;
    // A socket turns writable on failure as well as on success, so SO_ERROR decides. Reading it
    // clears it: the first answer other than 0 is the one to keep.
    socklen_t length = sizeof error;
    ::getsockopt(static_cast<int>(socket), SOL_SOCKET, SO_ERROR, &error, &length);
    return error == 0 ? 1 : -1;
}

long Send(Handle socket, const void* data, int length)
{
    // MSG_NOSIGNAL makes a connection closed by the peer an EPIPE error instead of a SIGPIPE that
    // would end the program. Fewer bytes than asked may be taken.
    return ::send(static_cast<int>(socket), data, static_cast<size_t>(length), MSG_NOSIGNAL);
}

// On a stream 0 means that the peer has finished sending; nothing waiting is -1 with an error that
// WouldBlock accepts.
long Receive(Handle socket, void* buffer, int capacity)
{
    return ::recv(static_cast<int>(socket), buffer, static_cast<size_t>(capacity), MSG_DONTWAIT);
}

int LastError()
{
    return errno;
}

int NotOpenError()
{
    return EBADF;
}

bool WouldBlock(int error)
{
    // EINTR belongs here because a call broken off by a signal can simply be made again.
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

bool NoSuchInterface(int error)
{
    return error == ENODEV || error == ENXIO;
}

QString ErrorText(int error)
{
    QString text = QString::fromLocal8Bit(std::strerror(error));
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

} // namespace sock
