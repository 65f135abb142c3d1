/*
 * The same socket calls over Winsock, which the open functions and Resolve start on first use.
 * Sockets are switched to non-blocking once, at opening, and the sends and receives rely on that,
 * since they pass no flag against waiting. Datagram receives go through WSARecvMsg to learn the
 * arrival interface, by way of a table of function pointers that OpenDatagram fills, ReceiveFrom
 * reads and Close clears. Failures leave their reason in WSAGetLastError, which LastError must
 * read before another Winsock call changes it.
 */
#include "Socket_api.h"
#include "Socket_address.h"

#include <cstring>
#include <winsock2.h>
#include <ws2tcpip.h>
#include <mswsock.h>
#include <mutex>
#include <unordered_map>
#include <windows.h>

namespace sock {
namespace {

// Winsock is started once for the whole program and left running.
bool Started()
{
    // The static is set once even when several threads arrive together. A failed start is
    // remembered too and not tried again.
    static const bool started = [] {
        WSADATA data{};
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

using bsd::FromSystem;
using bsd::ToSystem;

// SOCKET is unsigned, so a negative handle would turn into a huge number here: tests for a closed
// handle have to come before the conversion.
SOCKET Raw(Handle socket)
{
    return static_cast<SOCKET>(socket);
}

bool SetOption(Handle socket, int level, int name, int value)
{
    // Winsock reads these options as four-byte values, DWORD or BOOL.
    const DWORD v = static_cast<DWORD>(value);
    return socket >= 0 &&
           ::setsockopt(Raw(socket), level, name, reinterpret_cast<const char*>(&v), sizeof v) == 0;
}

bool MakeNonBlocking(SOCKET s)
{
    u_long on = 1;
    return ::ioctlsocket(s, FIONBIO, &on) == 0;
}

// WSARecvMsg is an extension function, fetched for each socket: the
// provider behind one socket (a layered firewall or VPN filter, say) need
// not be the one behind another. A socket whose fetch failed is asked again
// at its next receive, and reads plainly meanwhile.
std::mutex recvMsgLock;
// Guarded by recvMsgLock. A null entry counts as not fetched yet.
std::unordered_map<SOCKET, LPFN_WSARECVMSG> recvMsgOf;

LPFN_WSARECVMSG FetchRecvMsg(SOCKET s)
{
    GUID id = WSAID_WSARECVMSG;
    LPFN_WSARECVMSG function = nullptr;
    DWORD bytes = 0;
    if (::WSAIoctl(s, SIO_GET_EXTENSION_FUNCTION_POINTER, &id, sizeof id, &function, sizeof function, &bytes,
                   nullptr, nullptr) == SOCKET_ERROR)
        return nullptr;
    return function;
}

// The lock is not held during the fetch, so one socket's system call does not hold up the others.
// Two threads may then both fetch for the same socket, and the later result stays in the table.
LPFN_WSARECVMSG RecvMsgFunction(SOCKET s)
{
    {
        const std::lock_guard<std::mutex> hold(recvMsgLock);
        if (const auto found = recvMsgOf.find(s); found != recvMsgOf.end() && found->second != nullptr)
            return found->second;
    }
    const LPFN_WSARECVMSG function = FetchRecvMsg(s);
    const std::lock_guard<std::mutex> hold(recvMsgLock);
    recvMsgOf[s] = function;
    return function;
}

void ForgetRecvMsg(SOCKET s)
{
    const std::lock_guard<std::mutex> hold(recvMsgLock);
    recvMsgOf.erase(s);
}

} // namespace

Handle OpenDatagram()
{
    if (!Started())
        return kNone;
    // A child process that inherited the handle would keep the port in use after our Close.
    const SOCKET s = ::WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET)
        return kNone;
    // A socket left blocking would hang the caller in ReceiveFrom when nothing has arrived, so it
    // is given up instead.
    if (!MakeNonBlocking(s)) {
        ::closesocket(s);
        return kNone;
    }
    SetOption(static_cast<Handle>(s), IPPROTO_IP, IP_PKTINFO, 1);
    // Windows otherwise fails the next receive when an earlier datagram was
    // answered with "port unreachable"; a missing listener must not stop us
    // hearing the others.
    BOOL report = FALSE;
    DWORD bytes = 0;
    ::WSAIoctl(s, SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &bytes, nullptr, nullptr);
    ForgetRecvMsg(s);  // a handle number may come back after a close
    // Called to fill the table ahead of the first receive. A failure here does not fail the
    // opening, as ReceiveFrom asks again.
    RecvMsgFunction(s);
    return static_cast<Handle>(s);
}

Handle OpenStream()
{
    if (!Started())
        return kNone;
    const SOCKET s = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET)
        return kNone;
    // Connect and Receive count on this as well: on a blocking stream they would wait for the
    // peer. Streams get no entry in the table, since they are read with recv.
    if (!MakeNonBlocking(s)) {
        ::closesocket(s);
        return kNone;
    }
    return static_cast<Handle>(s);
}

void Close(Handle socket)
{
    if (socket < 0)
        return;
    // Forgotten before the close: once closed, the number may be given to a new socket in another
    // thread, and erasing it then would drop that socket's entry.
    ForgetRecvMsg(Raw(socket));
    ::shutdown(Raw(socket), SD_BOTH);
    ::closesocket(Raw(socket));
}


bool AllowBroadcast(Handle socket)
{
    return SetOption(socket, SOL_SOCKET, SO_BROADCAST, 1);
}

void WidenReceiveBuffer(Handle socket, int bytes)
{
    SetOption(socket, SOL_SOCKET, SO_RCVBUF, bytes);
}

// Port 0 leaves the choice to the system, with LocalPort to tell the result; only a fixed port is
// claimed exclusively. The option has to be set before the bind to count.
bool Bind(Handle socket, const Endpoint& local)
{
    // Without it another program may bind the same fixed port on a more
    // specific address and silently take the answers meant for us. Where
    // the option is unknown (an old layered provider) the bind goes ahead.
    if (local.port != 0)
        SetOption(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, 1);
    const sockaddr_in address = ToSystem(local);
    return ::bind(Raw(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool BindAny(Handle socket, std::uint16_t port)
{
    return Bind(socket, {INADDR_ANY, port});
}

bool SetMulticastInterface(Handle socket, std::uint32_t address)
{
    // The interface's address, not its index: the form every Winsock and
    // wine take alike.
    in_addr a{};
    a.s_addr = htonl(address);
    return socket >= 0 &&
           ::setsockopt(Raw(socket), IPPROTO_IP, IP_MULTICAST_IF, reinterpret_cast<const char*>(&a), sizeof a) == 0;
}

// The port in host order, or 0 when the handle is closed or the query fails.
std::uint16_t LocalPort(Handle socket)
{
    sockaddr_in local{};
    int length = sizeof local;
    if (socket < 0 || ::getsockname(Raw(socket), reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return 0;
    return ntohs(local.sin_port);
}

long SendTo(Handle socket, const void* data, int length, const Endpoint& to)
{
    const sockaddr_in destination = ToSystem(to);
    const int sent = ::sendto(Raw(socket), static_cast<const char*>(data), length, 0,
                              reinterpret_cast<const sockaddr*>(&destination), sizeof destination);
    return sent == SOCKET_ERROR ? -1 : sent;
}

long SendVia(Handle socket, const void* data, int length, const Endpoint& to, int interfaceIndex,
             std::uint32_t sourceAddress)
{
    // ipi_addr is the source address Windows writes into the header whenever
    // ipi_ifindex is set: 0 there would send from 0.0.0.0.
    if (interfaceIndex <= 0 || sourceAddress == 0) {
        ::WSASetLastError(WSAEINVAL);
        return -1;
    }
    WSABUF io{static_cast<ULONG>(length), static_cast<CHAR*>(const_cast<void*>(data))};
    // Aligned because a WSACMSGHDR is written straight into these bytes. On 64-bit Windows 16
    // bytes of header and 8 of data make 24.
    alignas(WSACMSGHDR) char control[WSA_CMSG_SPACE(sizeof(IN_PKTINFO))] = {};
    sockaddr_in destination = ToSystem(to);
    WSAMSG message{};
    message.name = reinterpret_cast<sockaddr*>(&destination);
    message.namelen = sizeof destination;
    message.lpBuffers = &io;
    message.dwBufferCount = 1;
    message.Control = {sizeof control, control};
    WSACMSGHDR* header = WSA_CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = WSA_CMSG_LEN(sizeof(IN_PKTINFO));
    IN_PKTINFO info{};
    info.ipi_ifindex = static_cast<ULONG>(interfaceIndex);
    info.ipi_addr.s_addr = htonl(sourceAddress);
    std::memcpy(WSA_CMSG_DATA(header), &info, sizeof info);
    DWORD sent = 0;
    // With no overlapped structure the call finishes before it returns, so the sent count is valid
    // at once.
    if (::WSASendMsg(Raw(socket), &message, 0, &sent, nullptr, nullptr) == SOCKET_ERROR)
        return -1;
    return static_cast<long>(sent);
}

// The result is the datagram's length, 0 for an empty one, or -1. After -1 the sender and the
// interface are not filled in, and tooLong tells an oversized datagram from other failures.
long ReceiveFrom(Handle socket, void* buffer, int capacity, Endpoint* from, int* arrivedOn, bool* tooLong)
{
    *tooLong = false;
    const LPFN_WSARECVMSG recvMsg = RecvMsgFunction(Raw(socket));
    sockaddr_in sender{};
    WSABUF io{static_cast<ULONG>(capacity), static_cast<CHAR*>(buffer)};
    alignas(WSACMSGHDR) char control[WSA_CMSG_SPACE(sizeof(IN_PKTINFO))] = {};
    WSAMSG message{};
    message.name = reinterpret_cast<sockaddr*>(&sender);
    message.namelen = sizeof sender;
    message.lpBuffers = &io;
    message.dwBufferCount = 1;
    message.Control = {sizeof control, control};
    DWORD got = 0;
    if (recvMsg == nullptr) {
        // No extended receive: the datagram still arrives, without its interface.
        int senderLength = sizeof sender;
        // A datagram larger than the buffer is an error to Winsock, not a short read: WSAEMSGSIZE,
        // with the excess lost.
        const int n = ::recvfrom(Raw(socket), static_cast<char*>(buffer), capacity, 0,
                                 reinterpret_cast<sockaddr*>(&sender), &senderLength);
        if (n == SOCKET_ERROR) {
            *tooLong = ::WSAGetLastError() == WSAEMSGSIZE;
            return -1;
        }
        *from = FromSystem(sender);
        *arrivedOn = 0;
        return n;
    }
    if (recvMsg(Raw(socket), &message, &got, nullptr, nullptr) == SOCKET_ERROR) {
        *tooLong = ::WSAGetLastError() == WSAEMSGSIZE;
        return -1;
    }
    // Truncation may also show as a flag on a call that succeeded. No error number is set then, so
    // the caller must go by tooLong.
    if ((message.dwFlags & MSG_TRUNC) != 0) {
        *tooLong = true;
        return -1;
    }
    *from = FromSystem(sender);
    *arrivedOn = 0;
    for (WSACMSGHDR* header = WSA_CMSG_FIRSTHDR(&message); header != nullptr;
         header = WSA_CMSG_NXTHDR(&message, header)) {
        // Without such a header the interface stays 0, the same answer as from the plain receive.
        if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
            IN_PKTINFO info{};
            std::memcpy(&info, WSA_CMSG_DATA(header), sizeof info);
            *arrivedOn = static_cast<int>(info.ipi_ifindex);
        }
    }
    return static_cast<long>(got);
}

bool ParseIpv4(const QString& text, std::uint32_t* address)
{
    return bsd::ParseIpv4(text, address);
}

bool Resolve(const QString& host, std::uint16_t port, Endpoint* address)
{
    // This may be the first network call of the program, and name lookup needs Winsock running.
    return Started() && bsd::Resolve(host, port, address);
}

int Connect(Handle socket, const Endpoint& to)
{
    const sockaddr_in peer = ToSystem(to);
    if (::connect(Raw(socket), reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0)
        return 1;
    // Winsock reports an attempt under way as WSAEWOULDBLOCK, where POSIX says EINPROGRESS. 0
    // sends the caller on to ConnectResult.
    return ::WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
}

bool WaitReadable(const Handle* sockets, int count, int ms)
{
    fd_set readable;
    FD_ZERO(&readable);
    // An fd_set holds FD_SETSIZE sockets; handles past that are not watched.
    for (int i = 0; i < count && i < FD_SETSIZE; ++i)
        FD_SET(Raw(sockets[i]), &readable);
    // Split into seconds and microseconds: 1500 ms becomes 1 s and 500000 us.
    timeval wait{ms / 1000, ms % 1000 * 1000};
    // Winsock's select fails when given no sockets at all, hence the test of count. Its first
    // argument is ignored on Windows.
    return count > 0 && ::select(0, &readable, nullptr, nullptr, &wait) > 0;
}

int ConnectResult(Handle socket)
{
    // select, not WSAPoll: older Windows never reports a refused connection
    // through WSAPoll. A failed attempt shows in the exception set.
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    // The socket goes into both sets; select leaves it only in those that apply, which the test
    // below relies on.
    FD_SET(Raw(socket), &writable);
    FD_SET(Raw(socket), &failed);
    timeval now{0, 0};
    if (::select(0, nullptr, &writable, &failed, &now) <= 0)
        return 0;
    if (FD_ISSET(Raw(socket), &failed))
        return -1;
    int error = 0;
    int length = sizeof error;
    ::getsockopt(Raw(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
    return error == 0 ? 1 : -1;
}

long Send(Handle socket, const void* data, int length)
{
    const int sent = ::send(Raw(socket), static_cast<const char*>(data), length, 0);
    // The count may be less than length on a stream, and the caller has to send the remainder
    // itself.
    return sent == SOCKET_ERROR ? -1 : sent;
}

long Receive(Handle socket, void* buffer, int capacity)
{
    const int got = ::recv(Raw(socket), static_cast<char*>(buffer), capacity, 0);
    // 0 on a stream means that the peer has finished sending, while nothing waiting is -1 with
    // WSAEWOULDBLOCK.
    return got == SOCKET_ERROR ? -1 : got;
}

int LastError()
{
    return ::WSAGetLastError();
}

int NotOpenError()
{
    return WSAENOTSOCK;
}

bool WouldBlock(int error)
{
    return error == WSAEWOULDBLOCK || error == WSAEINTR || error == WSAEINPROGRESS;
}

bool NoSuchInterface(int error)
{
    return error == WSAENETDOWN || error == WSAEADDRNOTAVAIL;
}

QString ErrorText(int error)
{
    wchar_t* buffer = nullptr;
    // The system allocates the buffer, so LocalFree must release it; on failure it stays null,
    // which LocalFree accepts. IGNORE_INSERTS leaves placeholders such as %1 alone, as no
    // arguments are passed for them.
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                              FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, static_cast<DWORD>(error), 0,
                                          reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    QString text = length > 0 ? QString::fromWCharArray(buffer, static_cast<qsizetype>(length)).trimmed()
                              : QStringLiteral("error %1").arg(error);
    ::LocalFree(buffer);
    // The line break that ends system messages is already trimmed, or the full stop would not be
    // last: "Access is denied." with its line break becomes "access is denied".
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

} // namespace sock
