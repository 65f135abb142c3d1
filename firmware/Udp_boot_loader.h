#pragma once

#include "Datagram_socket.h"
#include "Network_interfaces.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <mutex>

// The boot-loader channel: every request goes to the group address, and the
// loader answers to the socket's local port (fixed by the settings so that a
// firewall rule can name it). The main thread sends on it while the receive
// thread reads it.
//
// Until a loader is locked a query goes to the group out of every interface
// that can multicast (or only the one of the exchange that was restarted,
// when that is known); a request to a locked loader goes out only of the
// interface its answers arrive on. The request bytes are the same either way.
class UdpBootLoader final
{
public:
    bool Open(const QString& address, std::uint16_t port, std::uint16_t localPort = 0)
    {
        isOpen = socket_.Open(address, port) && (localPort == 0 || socket_.BindLocal(localPort));
        return isOpen;
    }
    void Close()
    {
        socket_.Close();
        isOpen = false;
    }

    // Sends out of each interface that can multicast, read afresh at every
    // query; `pinned` limits that to one interface by name.
    void SetInterfaces(bool everyInterface, const QString& pinned = QString());
    // The exchange at `ipv4` (host order) was just restarted into its loader:
    // until another call, queries go only out of the interface whose network
    // holds that address (when there is one).
    void PreferInterfaceFor(std::uint32_t ipv4);
    void PreferInterfaceFor(const QString& dottedIpv4);

    // One request: bytes sent (the best of all interfaces), or -1.
    int Send(const void* data, int length);
    // One datagram without waiting: its length, 0 when none waits, -1 on any
    // other error. `sender` (optional) gets the sender's IPv4 address in
    // network order. A datagram longer than `capacity` is dropped with -1.
    int Receive(void* buffer, int capacity, std::uint32_t* sender = nullptr);

    // Where the latest request went, one line per interface.
    QStringList LastSendReport() const;
    // The latest query found no interface to go out of.
    bool NoNetwork() const;

    std::uint16_t LocalPort() const { return socket_.LocalPort(); }
    std::uint16_t WantedLocalPort() const { return socket_.WantedLocalPort(); }
    bool LocalPortFellBack() const { return socket_.LocalPortFellBack(); }

    int Descriptor() const { return socket_.Descriptor(); }
    bool isOpen = false;

private:
    // Identifier bytes 2..3 of a request, or 10..11 of an answer, as one number.
    static std::uint16_t LoaderIdAt(const void* data, int length, int offset);

    DatagramSocket socket_;
    mutable std::mutex mutex_;  // the fields below; the receive thread fills answeredOn_
    bool everyInterface_ = false;
    QString pinned_;
    int preferred_ = 0;
    std::map<std::uint16_t, int> answeredOn_;  // loader id -> interface index of its latest answer
    QStringList lastReport_;
    bool noNetwork_ = false;
};
