#pragma once

#include "Socket_api.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

// What the datagrams sent out of one chosen interface go through; tests put
// a recorder in its place.
class DatagramSender
{
public:
    virtual ~DatagramSender() = default;
    // One datagram to the destination out of interface `interfaceIndex`,
    // from `sourceAddress` (host order), one of that interface's addresses:
    // bytes sent, or -1.
    virtual int SendVia(const void* data, int length, int interfaceIndex, std::uint32_t sourceAddress) = 0;
    // The system's code of the latest failed send, 0 after a good one.
    virtual int LastSendError() const = 0;
};

// An IPv4 UDP channel that sends every datagram to one destination, in one
// of two ways:
// - routed: one socket bound to every local address, sending the way the
//   routing table says;
// - out of chosen interfaces (UseAddressSockets): one socket per local
//   address, bound to it, its multicast interface that address. A datagram
//   sent from an address leaves by the interface that holds it, with that
//   source, on Linux, Windows and wine alike, the broadcast address and a
//   group included; the answers come back to the socket that asked.
// The local port is the same on every socket where the system lets it be.
// The discovery and boot-loader channels are thin layers over it. Plain
// sockets, not Qt ones: they tell which interface a datagram came in on.
class DatagramSocket final : public DatagramSender
{
public:
    DatagramSocket();
    ~DatagramSocket() override;
    DatagramSocket(const DatagramSocket&) = delete;
    DatagramSocket& operator=(const DatagramSocket&) = delete;

    // Creates the routed socket and records the destination; false (and
    // nothing open) on any failure.
    bool Open(const QString& address, std::uint16_t port);
    void Close();
    bool IsOpen() const { return open_; }
    // The routed socket; kNone while the channel sends out of chosen interfaces.
    sock::Handle Descriptor() const { return routed_; }
    // Every socket open now.
    std::vector<sock::Handle> Descriptors() const;

    // Options every socket of the channel gets, the ones opened later too.
    bool AllowBroadcast();
    void WidenReceiveBuffer(int bytes);

    // Binds the local port `wanted` so that a firewall rule can name it; when
    // that port is taken (a second copy of the tool) a free one instead.
    // 0 asks for a free port at once. False only when no port could be had.
    bool BindLocal(std::uint16_t wanted);
    // The local port: the routed socket's, or the one the address sockets
    // share (the wanted port while none is open yet).
    std::uint16_t LocalPort() const;
    // BindLocal could not have the port it wanted (on some address).
    bool LocalPortFellBack() const;
    std::uint16_t WantedLocalPort() const { return wantedPort_; }

    // Sends out of chosen interfaces from now on (true; the routed socket is
    // closed so it holds no port the address sockets need), or the way the
    // routing table says (false).
    void UseAddressSockets(bool on);
    bool UsesAddressSockets() const { return addressMode_; }
    // Opens the socket of each of `addresses` (host order) ahead of the first
    // send, so the local port is known at once.
    void PrepareAddresses(const std::vector<std::uint32_t>& addresses);
    // Closes the sockets of addresses the PC no longer has.
    void KeepAddresses(const std::vector<std::uint32_t>& addresses);

    // The destination, host order.
    std::uint32_t DestinationAddress() const;

    // One datagram to the destination on the routed socket: bytes sent, or -1.
    int Send(const void* data, int length);
    // The same from the socket bound to `sourceAddress`, out of interface
    // `interfaceIndex` (also the broadcast address and a group with no route
    // at all). Opens that socket when needed.
    int SendVia(const void* data, int length, int interfaceIndex, std::uint32_t sourceAddress) override;
    int LastSendError() const override { return lastSendError_; }

    // One datagram without waiting, from whichever socket has one: its
    // length; 0 when none waits; -1 on any other error. A datagram longer
    // than `capacity` is consumed and dropped whole with -1, as other systems
    // report "message too long" (Linux would cut it silently).
    // `arrivedOn` (optional) gets the index of the interface it came in on,
    // `arrivedAt` (optional) the local address it was sent to where the
    // socket is bound to one (0 on the routed socket).
    int Receive(void* buffer, int capacity, sock::Endpoint* from, int* arrivedOn = nullptr,
                std::uint32_t* arrivedAt = nullptr);
    // The last Receive found nothing waiting (rather than an empty or dropped
    // datagram).
    bool LastReceiveWouldBlock() const { return lastWouldBlock_; }
    // Waits up to `ms` milliseconds for a datagram on any socket of the
    // channel: true once one waits.
    bool WaitReadable(int ms) const;

    // `readable` runs whenever a socket of the channel has a datagram
    // waiting, the sockets opened later included; an empty one stops that.
    void Watch(std::function<void()> readable);
    // Holds the wake-ups back (a handler waits in an event loop of its own)
    // and lets them go again.
    void PauseWatch(bool paused);

private:
    // One socket of the channel: the routed one (address 0), or one bound to
    // a local address.
    struct Bound;

    Bound* Find(std::uint32_t address);
    Bound* OpenAddress(std::uint32_t address, int interfaceIndex);
    bool OpenRouted();
    void CloseAt(std::size_t i);
    void CloseAll();
    void WatchOne(Bound& socket);
    int ReceiveOn(Bound& socket, void* buffer, int capacity, sock::Endpoint* from, int* arrivedOn,
                  std::uint32_t* arrivedAt);

    bool open_ = false;
    sock::Handle routed_ = sock::kNone;
    std::vector<std::unique_ptr<Bound>> sockets_;
    bool addressMode_ = false;
    sock::Endpoint destination_{};
    bool lastWouldBlock_ = true;
    int lastSendError_ = 0;
    std::uint16_t wantedPort_ = 0;
    bool portWanted_ = false;  // BindLocal was called
    bool broadcast_ = false;
    int receiveBuffer_ = 0;
    std::function<void()> readable_;
    bool paused_ = false;
    std::size_t nextRead_ = 0;          // where the next Receive starts looking
    sock::Handle ready_ = sock::kNone;  // the socket whose wake-up came last
};
