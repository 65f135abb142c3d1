#pragma once

#include "Socket_api.h"

#include <QString>

#include <cstdint>

// An IPv4 UDP socket that sends every datagram to one destination, either
// the way the routing table says or out of one chosen interface. Unbound
// until BindLocal (the system then gives it a local port at the first send).
// The discovery and boot-loader channels are thin layers over it. A plain
// socket, not a Qt one: it sends out of a chosen interface and tells which
// interface a datagram came in on.
class DatagramSocket final
{
public:
    DatagramSocket() = default;
    ~DatagramSocket() { Close(); }
    DatagramSocket(const DatagramSocket&) = delete;
    DatagramSocket& operator=(const DatagramSocket&) = delete;

    // Creates the non-blocking socket and records the destination; false
    // (and nothing open) on any failure.
    bool Open(const QString& address, std::uint16_t port);
    void Close();
    bool IsOpen() const { return socket_ != sock::kNone; }
    sock::Handle Descriptor() const { return socket_; }

    // Binds the local port `wanted` so that a firewall rule can name it; when
    // that port is taken (a second copy of the tool) a free one instead.
    // 0 asks for a free port at once. False only when no port could be had.
    bool BindLocal(std::uint16_t wanted);
    // The local port, 0 while unbound.
    std::uint16_t LocalPort() const;
    // BindLocal could not have the port it wanted.
    bool LocalPortFellBack() const { return wantedPort_ != 0 && LocalPort() != wantedPort_; }
    std::uint16_t WantedLocalPort() const { return wantedPort_; }

    // The destination, host order.
    std::uint32_t DestinationAddress() const;

    // One datagram to the destination: bytes sent, or -1.
    int Send(const void* data, int length);
    // The same, out of interface `interfaceIndex` whatever the routing table
    // says (also the broadcast address and a group with no route at all);
    // from `sourceAddress` (host order) when not 0, else from the address
    // the system picks.
    int SendVia(const void* data, int length, int interfaceIndex, std::uint32_t sourceAddress = 0);
    // The system's code of the latest failed send (sock::ErrorText names it),
    // 0 after a good one.
    int LastSendError() const { return lastSendError_; }

    // One datagram without waiting: its length; 0 when none waits; -1 on
    // any other error. A datagram longer than `capacity` is consumed and
    // dropped whole with -1, as other systems report "message too long"
    // (Linux would cut it silently).
    // `arrivedOn` (optional) gets the index of the interface it came in on.
    int Receive(void* buffer, int capacity, sock::Endpoint* from, int* arrivedOn = nullptr);
    // The last Receive found nothing waiting (rather than an empty or dropped
    // datagram).
    bool LastReceiveWouldBlock() const { return lastWouldBlock_; }

private:
    sock::Handle socket_ = sock::kNone;
    sock::Endpoint destination_{};
    bool lastWouldBlock_ = true;
    int lastSendError_ = 0;
    std::uint16_t wantedPort_ = 0;
};
