#include "Udp_broadcast.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

bool UdpBroadcast::Open(std::uint16_t port, const QString& address)
{
    isOpen = false;
    Close();
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
    if (socket_ < 0)
        return false;
    const int on = 1;
    if (::setsockopt(socket_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
        return false;
    // Every exchange on the network answers the same query at once; room for
    // a thousand small replies keeps a burst from being dropped before it is
    // read. The forced size needs privileges; the plain one is capped by the
    // system but is the best an ordinary user gets.
    const int receiveBuffer = 2 << 20;
    if (::setsockopt(socket_, SOL_SOCKET, SO_RCVBUFFORCE, &receiveBuffer, sizeof receiveBuffer) != 0)
        ::setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    destination_ = {};
    destination_.sin_family = AF_INET;
    destination_.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &destination_.sin_addr) != 1)
        return false;
    isOpen = true;
    return true;
}

void UdpBroadcast::Close()
{
    if (socket_ >= 0) {
        ::shutdown(socket_, SHUT_RD);
        ::close(socket_);
        socket_ = -1;
    }
    isOpen = false;
}

int UdpBroadcast::Send(const void* data, int length)
{
    if (socket_ < 0 || length < 0)
        return -1;
    const ssize_t sent = ::sendto(socket_, data, static_cast<size_t>(length), 0,
                                  reinterpret_cast<const sockaddr*>(&destination_), sizeof destination_);
    return sent < 0 ? -1 : static_cast<int>(sent);
}

int UdpBroadcast::Receive(void* buffer, int size)
{
    lastWouldBlock_ = false;
    if (socket_ < 0 || size < 0)
        return -1;
    socklen_t fromLength = sizeof sender_;
    sockaddr_in from{};
    // MSG_TRUNC makes Linux report the datagram's real length, so a datagram
    // that did not fit is recognised instead of being used cut short.
    const ssize_t got = ::recvfrom(socket_, buffer, static_cast<size_t>(size), MSG_TRUNC | MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (got < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            lastWouldBlock_ = true;
            return 0;
        }
        return -1;
    }
    sender_ = from;
    if (got > size)
        return -1;
    return static_cast<int>(got);
}

std::array<std::uint8_t, 4> UdpBroadcast::SenderAddress() const
{
    std::array<std::uint8_t, 4> bytes{};
    std::memcpy(bytes.data(), &sender_.sin_addr.s_addr, 4);
    return bytes;
}

std::uint16_t UdpBroadcast::SenderPort() const
{
    return ntohs(sender_.sin_port);
}
