#include "Udp_broadcast.h"

#include <QCoreApplication>
#include <QNetworkInterface>

#include <algorithm>
#include <cstring>

bool UdpBroadcast::Open(std::uint16_t port, const QString& address, std::uint16_t localPort)
{
    isOpen = false;
    if (!socket_.Open(address, port) || !socket_.AllowBroadcast())
        return false;
    // Every exchange on the network answers the same query at once; room for
    // a thousand small replies keeps a burst from being dropped before it is
    // read.
    constexpr int receiveBuffer = 2 << 20;
    socket_.WidenReceiveBuffer(receiveBuffer);
    // Bound even to a port of the system's choosing: Windows neither sends
    // from nor reads an unbound socket the way the others do.
    if (!socket_.BindLocal(localPort))
        return false;
    ReadAttached();
    NameDestination();
    isOpen = true;
    return true;
}

void UdpBroadcast::SetInterfaces(bool everyInterface, const QString& pinned)
{
    everyInterface_ = everyInterface;
    pinned_ = pinned;
    NameDestination();
    socket_.UseAddressSockets(everyInterface_ || !pinned_.isEmpty());
    socket_.PrepareAddresses(AddressesOf(UsableInterfaces(NetPurpose::Broadcast, pinned_)));
}

void UdpBroadcast::NameDestination()
{
    named_ = everyInterface_ ? NetAddress{} : NetworkNamedBy(socket_.DestinationAddress());
}

void UdpBroadcast::ReadAttached()
{
    attached_ = AttachedInterfaces();
    readSinceQuery_ = true;
}

int UdpBroadcast::Send(const void* data, int length)
{
    lastReport_.clear();
    noNetwork_ = false;
    ReadAttached();
    readSinceQuery_ = false;
    if (!everyInterface_ && pinned_.isEmpty()) {
        // One datagram, the way the routing table says.
        const int sent = socket_.Send(data, length);
        lastReport_ << (sent < 0 ? ErrorText(socket_.LastSendError()) : QCoreApplication::translate("Network", "sent"));
        return sent;
    }
    const QList<NetInterface> out = CandidateInterfaces(NetPurpose::Broadcast, pinned_);
    socket_.KeepAddresses(AddressesOf(out));
    int usable = 0;
    const int best = SendOutOfEach(socket_, data, length, out, SendFrom::EachAddress, lastReport_, &usable);
    noNetwork_ = usable == 0;
    if (!pinned_.isEmpty() && lastReport_.isEmpty())
        lastReport_ << QCoreApplication::translate("Network", "%1: not up, or cannot broadcast").arg(pinned_);
    return best;
}

std::array<std::uint8_t, 4> UdpBroadcast::SenderAddress() const
{
    const std::uint32_t a = sender_.address;
    return {static_cast<std::uint8_t>(a >> 24), static_cast<std::uint8_t>(a >> 16), static_cast<std::uint8_t>(a >> 8),
            static_cast<std::uint8_t>(a)};
}

QString UdpBroadcast::ArrivalInterfaceName() const
{
    for (const NetInterface& i : attached_) {
        if (i.index == arrivedOn_)
            return i.Label();
    }
    const QString name = arrivedOn_ > 0 ? QNetworkInterface::interfaceNameFromIndex(arrivedOn_) : QString();
    return name.isEmpty() ? QString::number(arrivedOn_) : name;
}

bool UdpBroadcast::SenderOnAskedNetwork()
{
    const std::uint32_t sender = sender_.address;
    if (named_.Contains(sender))
        return true;
    const auto arrival = [this]() -> const NetInterface* {
        for (const NetInterface& i : attached_) {
            if (i.index == arrivedOn_)
                return &i;
        }
        return nullptr;
    };
    const NetInterface* on = arrival();
    if (on == nullptr && arrivedOn_ > 0 && !readSinceQuery_) {
        ReadAttached();
        on = arrival();
    }
    const auto allowed = [this](const NetInterface& i) { return pinned_.isEmpty() || i.Named(pinned_) || i.isLoopback; };
    if (arrivedOn_ == 0) {
        // The system did not say where it came in: a network of any interface
        // this PC is attached to (of the pinned one) may answer.
        return std::any_of(attached_.begin(), attached_.end(),
                           [&](const NetInterface& i) { return allowed(i) && i.Contains(sender); });
    }
    if (on == nullptr || !allowed(*on))
        return false;
    return on->Contains(sender);
}
