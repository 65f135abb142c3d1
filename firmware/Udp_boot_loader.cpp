#include "Udp_boot_loader.h"

#include <arpa/inet.h>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

bool UdpBootLoader::Open(const QString& address, std::uint16_t port)
{
    isOpen = false;
    Close();
    // Blocking, with a receive time-out, for the receive thread; every other
    // call says MSG_DONTWAIT itself.
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (socket_ < 0)
        return false;
    const timeval wait{0, kReceiveTimeoutMs * 1000};
    if (::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait) != 0)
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
    const ssize_t sent = ::sendto(socket_, data, static_cast<size_t>(length), MSG_DONTWAIT,
                                  reinterpret_cast<const sockaddr*>(&destination_), sizeof destination_);
    return sent < 0 ? -1 : static_cast<int>(sent);
}

namespace {

int ReceiveFrom(int socket, void* buffer, int capacity, std::uint32_t* sender, int flags)
{
    if (socket < 0 || capacity < 0)
        return -1;
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t got = ::recvfrom(socket, buffer, static_cast<size_t>(capacity), MSG_TRUNC | flags,
                                   reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (got < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
    if (got > capacity)
        return -1;
    if (sender != nullptr)
        *sender = from.sin_addr.s_addr;
    return static_cast<int>(got);
}

} // namespace

int UdpBootLoader::Receive(void* buffer, int capacity, std::uint32_t* sender)
{
    return ReceiveFrom(socket_, buffer, capacity, sender, MSG_DONTWAIT);
}

int UdpBootLoader::ReceiveWaiting(void* buffer, int capacity, std::uint32_t* sender)
{
    return ReceiveFrom(socket_, buffer, capacity, sender, 0);
}
