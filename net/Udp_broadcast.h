#pragma once

#include "Datagram_socket.h"
#include "Network_interfaces.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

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
    void SetInterfaces(bool everyInterface, const QString& pinned = QString())
    {
        everyInterface_ = everyInterface;
        pinned_ = pinned;
    }

    // One query: bytes sent (the best of all interfaces), or -1 when it went
    // out nowhere.
    int Send(const void* data, int length);
    // One datagram without waiting: its length, 0 when none waits, -1 on any
    // other error (a datagram longer than `size` is dropped whole with -1).
    int Receive(void* buffer, int size) { return socket_.Receive(buffer, size, &sender_); }
    bool LastReceiveWouldBlock() const { return socket_.LastReceiveWouldBlock(); }
    // Address bytes of the latest datagram's sender, network order.
    std::array<std::uint8_t, 4> SenderAddress() const;

    // Where the latest query went, one line per address
    // ("nv0 10.1.2.3/24: sent", "wlan0: no IPv4 address").
    const QStringList& LastSendReport() const { return lastReport_; }
    // The latest query found no interface to go out of.
    bool NoNetwork() const { return noNetwork_; }

    std::uint16_t LocalPort() const { return socket_.LocalPort(); }
    std::uint16_t WantedLocalPort() const { return socket_.WantedLocalPort(); }
    bool LocalPortFellBack() const { return socket_.LocalPortFellBack(); }

    int Descriptor() const { return socket_.Descriptor(); }
    bool isOpen = false;

private:
    DatagramSocket socket_;
    sockaddr_in sender_{};
    bool everyInterface_ = false;
    QString pinned_;
    QStringList lastReport_;
    bool noNetwork_ = false;
};
