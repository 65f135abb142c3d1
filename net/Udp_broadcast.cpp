#include "Udp_broadcast.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <sys/socket.h>

bool UdpBroadcast::Open(std::uint16_t port, const QString& address, std::uint16_t localPort)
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
    if (localPort != 0 && !socket_.BindLocal(localPort))
        return false;
    isOpen = true;
    return true;
}

int UdpBroadcast::Send(const void* data, int length)
{
    lastReport_.clear();
    noNetwork_ = false;
    if (!everyInterface_ && pinned_.isEmpty()) {
        // One datagram, the way the routing table says.
        const int sent = socket_.Send(data, length);
        lastReport_ << (sent < 0 ? ErrorText(socket_.LastSendError()) : QCoreApplication::translate("Network", "sent"));
        return sent;
    }
    int usable = 0;
    const int best = SendOutOfEach(socket_, data, length, CandidateInterfaces(NetPurpose::Broadcast, pinned_),
                                   SendFrom::EachAddress, lastReport_, &usable);
    noNetwork_ = usable == 0;
    if (!pinned_.isEmpty() && lastReport_.isEmpty())
        lastReport_ << QCoreApplication::translate("Network", "%1: not up, or cannot broadcast").arg(pinned_);
    return best;
}

std::array<std::uint8_t, 4> UdpBroadcast::SenderAddress() const
{
    std::array<std::uint8_t, 4> bytes{};
    std::memcpy(bytes.data(), &sender_.sin_addr.s_addr, 4);
    return bytes;
}
