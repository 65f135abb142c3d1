#include "Datagram_socket.h"

bool DatagramSocket::Open(const QString& address, std::uint16_t port)
{
    Close();
    destination_ = {};
    destination_.sin_family = AF_INET;
    destination_.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &destination_.sin_addr) != 1)
        return false;
    socket_ = sock::OpenDatagram();
    wantedPort_ = 0;
    return socket_ != sock::kNone;
}

bool DatagramSocket::BindLocal(std::uint16_t wanted)
{
    if (socket_ == sock::kNone)
        return false;
    wantedPort_ = wanted;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(wanted);
    if (sock::Bind(socket_, local))
        return true;
    if (wanted == 0)
        return false;
    local.sin_port = 0;
    return sock::Bind(socket_, local);
}

std::uint16_t DatagramSocket::LocalPort() const
{
    sockaddr_in local{};
    if (!sock::LocalAddress(socket_, &local))
        return 0;
    return ntohs(local.sin_port);
}

std::uint32_t DatagramSocket::DestinationAddress() const
{
    return ntohl(destination_.sin_addr.s_addr);
}

void DatagramSocket::Close()
{
    sock::Close(socket_);
    socket_ = sock::kNone;
}

bool DatagramSocket::SetOption(int level, int name, int value)
{
    return sock::SetOption(socket_, level, name, value);
}

int DatagramSocket::Send(const void* data, int length)
{
    lastSendError_ = sock::kNotOpen;
    if (socket_ == sock::kNone || length < 0)
        return -1;
    const long sent = sock::SendTo(socket_, data, length, destination_);
    lastSendError_ = sent < 0 ? sock::LastError() : 0;
    return sent < 0 ? -1 : static_cast<int>(sent);
}

int DatagramSocket::SendVia(const void* data, int length, int interfaceIndex, std::uint32_t sourceAddress)
{
    lastSendError_ = sock::kNotOpen;
    if (socket_ == sock::kNone || length < 0)
        return -1;
    const long sent = sock::SendVia(socket_, data, length, destination_, interfaceIndex, sourceAddress);
    lastSendError_ = sent < 0 ? sock::LastError() : 0;
    return sent < 0 ? -1 : static_cast<int>(sent);
}

int DatagramSocket::Receive(void* buffer, int capacity, sockaddr_in* from, int* arrivedOn)
{
    lastWouldBlock_ = false;
    if (socket_ == sock::kNone || capacity < 0)
        return -1;
    sockaddr_in sender{};
    int interfaceIndex = 0;
    bool tooLong = false;
    const long got = sock::ReceiveFrom(socket_, buffer, capacity, &sender, &interfaceIndex, &tooLong);
    if (got < 0) {
        if (tooLong)
            return -1;
        lastWouldBlock_ = sock::WouldBlock(sock::LastError());
        return lastWouldBlock_ ? 0 : -1;
    }
    if (from != nullptr)
        *from = sender;
    if (arrivedOn != nullptr)
        *arrivedOn = interfaceIndex;
    return static_cast<int>(got);
}
