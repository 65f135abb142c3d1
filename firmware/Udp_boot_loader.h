#pragma once

#include <QString>

#include <cstdint>

#include <netinet/in.h>

// The boot-loader channel: an unbound, non-blocking IPv4 UDP socket; every
// request goes to the group address. The system gives it a local port at the
// first send and the loader answers to that port. A plain socket rather than
// a Qt one: the main thread sends on it while the receive thread reads it.
class UdpBootLoader final
{
public:
    UdpBootLoader() = default;
    ~UdpBootLoader() { Close(); }
    UdpBootLoader(const UdpBootLoader&) = delete;
    UdpBootLoader& operator=(const UdpBootLoader&) = delete;

    bool Open(const QString& address, std::uint16_t port);
    void Close();

    // One datagram to the destination: bytes sent, or -1.
    int Send(const void* data, int length);
    // One datagram without waiting: its length, 0 when none waits, -1 on any
    // other error. `sender` (optional) gets the sender's IPv4 address in
    // network order. A datagram longer than `capacity` is dropped with -1.
    int Receive(void* buffer, int capacity, std::uint32_t* sender = nullptr);
    // As Receive, but waits up to the receive time-out for a datagram: the
    // receive thread sleeps in here, and a reply wakes it in one system call.
    int ReceiveWaiting(void* buffer, int capacity, std::uint32_t* sender = nullptr);
    static constexpr int kReceiveTimeoutMs = 50;

    int Descriptor() const { return socket_; }
    bool isOpen = false;

private:
    int socket_ = -1;
    sockaddr_in destination_{};
};
