#pragma once

#include "Datagram_socket.h"
#include "Network_interfaces.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// The discovery socket: never blocks, allowed to broadcast.
class UdpBroadcast final
{
public:
    // Queries go to `address`:`port`; the broadcast address unless the
    // settings name another (tests use loopback). Replies come back to
    // `localPort` (0: any free port; a taken port falls back to a free one).
    bool Open(std::uint16_t port, const QString& address = QStringLiteral("255.255.255.255"),
              std::uint16_t localPort = 0);
    void Close()
    {
        socket_.Close();
        isOpen = false;
    }

    // Every query goes out of each interface that can broadcast (read afresh
    // at each query), once from each of its IPv4 addresses, so that every
    // network the PC is attached to is asked, not only the one the default
    // route leads to nor only an interface's first address. `pinned` limits that to
    // one interface by name; it also pins a single destination.
    // Without `everyInterface` the destination came from the settings:
    // answers from the network it names count too (see SenderOnAskedNetwork).
    void SetInterfaces(bool everyInterface, const QString& pinned = QString());

    // One query: bytes sent (the best of all interfaces), or -1 when it went
    // out nowhere.
    int Send(const void* data, int length);
    // One datagram without waiting: its length, 0 when none waits, -1 on any
    // other error (a datagram longer than `size` is dropped whole with -1).
    int Receive(void* buffer, int size) { return socket_.Receive(buffer, size, &sender_, &arrivedOn_); }
    // `readable` runs whenever a datagram waits (see DatagramSocket::Watch).
    void Watch(std::function<void()> readable) { socket_.Watch(std::move(readable)); }
    bool LastReceiveWouldBlock() const { return socket_.LastReceiveWouldBlock(); }
    // Address bytes of the latest datagram's sender, network order.
    std::array<std::uint8_t, 4> SenderAddress() const;
    // Index of the interface the latest datagram came in on, 0 when unknown.
    int ArrivalInterface() const { return arrivedOn_; }
    // Its name ("lan0"), or the index as text when it has gone.
    QString ArrivalInterfaceName() const;
    // Whether the latest datagram's sender lies in a network that was asked:
    // a network of the interface it came in on (loopback too), or the one the
    // destination from the settings names (NetworkNamedBy). With an interface
    // pinned, only answers on that one (or on loopback) count. Anyone who can
    // reach our port can send a reply; one from elsewhere answers no query.
    bool SenderOnAskedNetwork();

    // Where the latest query went, one line per address
    // ("nv0 10.1.2.3/24: sent", "wlan0: no IPv4 address").
    const QStringList& LastSendReport() const { return lastReport_; }
    // The latest query found no interface to go out of.
    bool NoNetwork() const { return noNetwork_; }

    std::uint16_t LocalPort() const { return socket_.LocalPort(); }
    std::uint16_t WantedLocalPort() const { return socket_.WantedLocalPort(); }
    bool LocalPortFellBack() const { return socket_.LocalPortFellBack(); }

    // The routed socket (kNone while queries go out of chosen interfaces),
    // and every socket open now.
    int Descriptor() const { return static_cast<int>(socket_.Descriptor()); }
    std::vector<sock::Handle> Descriptors() const { return socket_.Descriptors(); }
    bool isOpen = false;

private:
    void ReadAttached();
    void NameDestination();

    DatagramSocket socket_;
    sock::Endpoint sender_{};
    int arrivedOn_ = 0;
    // The interfaces and their networks, read at every query (answers come
    // to the query just sent) and again, once per query, when an answer
    // comes in on an interface that was not there at the query.
    QList<NetInterface> attached_;
    bool readSinceQuery_ = false;
    NetAddress named_;  // the network the settings' destination names; address 0: none
    bool everyInterface_ = false;
    QString pinned_;
    QStringList lastReport_;
    bool noNetwork_ = false;
};
