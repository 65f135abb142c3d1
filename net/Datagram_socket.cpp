#include "Datagram_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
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
    wantedPort_ = 0;
    // Tells Receive which interface a datagram came in on.
    if (socket_ >= 0)
        SetOption(IPPROTO_IP, IP_PKTINFO, 1);
    return socket_ >= 0;
}

bool DatagramSocket::BindLocal(std::uint16_t wanted)
{
    if (socket_ < 0)
        return false;
    wantedPort_ = wanted;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(wanted);
    if (::bind(socket_, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0)
        return true;
    if (wanted == 0)
        return false;
    local.sin_port = 0;
    return ::bind(socket_, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
}

std::uint16_t DatagramSocket::LocalPort() const
{
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (socket_ < 0 || ::getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return 0;
    return ntohs(local.sin_port);
}

std::uint32_t DatagramSocket::DestinationAddress() const
{
    return ntohl(destination_.sin_addr.s_addr);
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
    lastSendError_ = EBADF;
    if (socket_ < 0 || length < 0)
        return -1;
    const ssize_t sent = ::sendto(socket_, data, static_cast<size_t>(length), MSG_DONTWAIT,
                                  reinterpret_cast<const sockaddr*>(&destination_), sizeof destination_);
    lastSendError_ = sent < 0 ? errno : 0;
    return sent < 0 ? -1 : static_cast<int>(sent);
}

int DatagramSocket::SendVia(const void* data, int length, int interfaceIndex, std::uint32_t sourceAddress)
{
    lastSendError_ = EBADF;
    if (socket_ < 0 || length < 0)
        return -1;
    iovec io{const_cast<void*>(data), static_cast<size_t>(length)};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = &destination_;
    message.msg_namelen = sizeof destination_;
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_ifindex = interfaceIndex;
    info.ipi_spec_dst.s_addr = htonl(sourceAddress);
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
    const ssize_t sent = ::sendmsg(socket_, &message, MSG_DONTWAIT);
    lastSendError_ = sent < 0 ? errno : 0;
    return sent < 0 ? -1 : static_cast<int>(sent);
}

int DatagramSocket::Receive(void* buffer, int capacity, sockaddr_in* from, int* arrivedOn)
{
    lastWouldBlock_ = false;
    if (socket_ < 0 || capacity < 0)
        return -1;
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
    const ssize_t got = ::recvmsg(socket_, &message, MSG_TRUNC | MSG_DONTWAIT);
    if (got < 0) {
        lastWouldBlock_ = errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        return lastWouldBlock_ ? 0 : -1;
    }
    if (from != nullptr)
        *from = sender;
    if (arrivedOn != nullptr) {
        *arrivedOn = 0;
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
                in_pktinfo info{};
                std::memcpy(&info, CMSG_DATA(header), sizeof info);
                *arrivedOn = info.ipi_ifindex;
            }
        }
    }
    return got > capacity ? -1 : static_cast<int>(got);
}
