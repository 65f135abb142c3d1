#include "Udp_boot_loader.h"

#include <arpa/inet.h>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

bool UdpBootLoader::Open(const QString& address, std::uint16_t port)
{
    isOpen = false;
    Close();
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
    if (socket_ < 0)
        return false;
    destination_ = {};
    destination_.sin_family = AF_INET;
    destination_.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &destination_.sin_addr) != 1)
        return false;
    isOpen = true;
    return true;
}

void UdpBootLoader::Close()
{
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
    isOpen = false;
}

int UdpBootLoader::Send(const void* data, int length)
{
    if (socket_ < 0 || length < 0)
        return -1;
    const ssize_t sent = ::sendto(socket_, data, static_cast<size_t>(length), 0,
                                  reinterpret_cast<const sockaddr*>(&destination_), sizeof destination_);
    return sent < 0 ? -1 : static_cast<int>(sent);
}

int UdpBootLoader::Receive(void* buffer, int capacity, std::uint32_t* sender)
{
    if (socket_ < 0 || capacity < 0)
        return -1;
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t got = ::recvfrom(socket_, buffer, static_cast<size_t>(capacity), MSG_TRUNC | MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (got < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    if (got > capacity)
        return -1;
    if (sender != nullptr)
        *sender = from.sin_addr.s_addr;
    return static_cast<int>(got);
}

bool UdpBootLoader::WaitReadable(int timeoutMs) const
{
    if (socket_ < 0)
        return false;
    pollfd p{socket_, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) == 1 && (p.revents & POLLIN) != 0;
}
