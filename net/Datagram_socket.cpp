#include "Datagram_socket.h"

bool DatagramSocket::Open(const QString& address, std::uint16_t port)
{
    Close();
    destination_ = {0, port};
    if (!sock::ParseIpv4(address, &destination_.address))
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
    if (sock::BindAny(socket_, wanted))
        return true;
    if (wanted == 0)
        return false;
    return sock::BindAny(socket_, 0);
}

std::uint16_t DatagramSocket::LocalPort() const
{
    return sock::LocalPort(socket_);
}

std::uint32_t DatagramSocket::DestinationAddress() const
{
    return destination_.address;
}

void DatagramSocket::Close()
{
    sock::Close(socket_);
    socket_ = sock::kNone;
}

int DatagramSocket::Send(const void* data, int length)
{
    lastSendError_ = sock::NotOpenError();
    if (socket_ == sock::kNone || length < 0)
        return -1;
    const long sent = sock::SendTo(socket_, data, length, destination_);
    lastSendError_ = sent < 0 ? sock::LastError() : 0;
    return sent < 0 ? -1 : static_cast<int>(sent);
}

int DatagramSocket::SendVia(const void* data, int length, int interfaceIndex, std::uint32_t sourceAddress)
{
    lastSendError_ = sock::NotOpenError();
    if (socket_ == sock::kNone || length < 0)
        return -1;
    const long sent = sock::SendVia(socket_, data, length, destination_, interfaceIndex, sourceAddress);
    lastSendError_ = sent < 0 ? sock::LastError() : 0;
    return sent < 0 ? -1 : static_cast<int>(sent);
}

int DatagramSocket::Receive(void* buffer, int capacity, sock::Endpoint* from, int* arrivedOn)
{
    lastWouldBlock_ = false;
    if (socket_ == sock::kNone || capacity < 0)
        return -1;
    sock::Endpoint sender{};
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
