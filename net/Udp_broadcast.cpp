#include "Udp_broadcast.h"

#include <cstring>
#include <sys/socket.h>

bool UdpBroadcast::Open(std::uint16_t port, const QString& address)
{
    isOpen = false;
    if (!socket_.Open(address, port) || !socket_.SetOption(SOL_SOCKET, SO_BROADCAST, 1))
        return false;
    // Every exchange on the network answers the same query at once; room for
    // a thousand small replies keeps a burst from being dropped before it is
    // read. The forced size needs privileges; the plain one is capped by the
    // system but is the best an ordinary user gets.
    constexpr int receiveBuffer = 2 << 20;
    if (!socket_.SetOption(SOL_SOCKET, SO_RCVBUFFORCE, receiveBuffer))
        socket_.SetOption(SOL_SOCKET, SO_RCVBUF, receiveBuffer);
    isOpen = true;
    return true;
}

std::array<std::uint8_t, 4> UdpBroadcast::SenderAddress() const
{
    std::array<std::uint8_t, 4> bytes{};
    std::memcpy(bytes.data(), &sender_.sin_addr.s_addr, 4);
    return bytes;
}
