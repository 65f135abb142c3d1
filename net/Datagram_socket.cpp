#include "Datagram_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

bool DatagramSocket::Open(const QString& address, std::uint16_t port)
{
    Close();
    destination_ = {};
    destination_.sin_family = AF_INET;
    destination_.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &destination_.sin_addr) != 1)
        return false;
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_UDP);
    return socket_ >= 0;
}

void DatagramSocket::Close()
{
    if (socket_ >= 0) {
        ::shutdown(socket_, SHUT_RD);
        ::close(socket_);
        socket_ = -1;
    }
}

bool DatagramSocket::SetOption(int level, int name, int value)
{
    return socket_ >= 0 && ::setsockopt(socket_, level, name, &value, sizeof value) == 0;
}

int DatagramSocket::Send(const void* data, int length)
{
    if (socket_ < 0 || length < 0)
        return -1;
    const ssize_t sent = ::sendto(socket_, data, static_cast<size_t>(length), MSG_DONTWAIT,
                                  reinterpret_cast<const sockaddr*>(&destination_), sizeof destination_);
    return sent < 0 ? -1 : static_cast<int>(sent);
}

int DatagramSocket::Receive(void* buffer, int capacity, sockaddr_in* from)
{
    lastWouldBlock_ = false;
    if (socket_ < 0 || capacity < 0)
        return -1;
    sockaddr_in sender{};
    socklen_t senderLength = sizeof sender;
    // MSG_TRUNC: the datagram's real length, so one that did not fit is seen.
    const ssize_t got = ::recvfrom(socket_, buffer, static_cast<size_t>(capacity), MSG_TRUNC | MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&sender), &senderLength);
    if (got < 0) {
        lastWouldBlock_ = errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        return lastWouldBlock_ ? 0 : -1;
    }
    if (from != nullptr)
        *from = sender;
    return got > capacity ? -1 : static_cast<int>(got);
}
