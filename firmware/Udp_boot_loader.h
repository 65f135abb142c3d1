#pragma once

#include "Datagram_socket.h"

#include <QString>

#include <cstdint>

// The boot-loader channel: every request goes to the group address, and the
// loader answers to the port the system gave the socket at its first send.
// The main thread sends on it while the receive thread reads it.
class UdpBootLoader final
{
public:
    static constexpr int kReceiveTimeoutMs = 50;

    bool Open(const QString& address, std::uint16_t port)
    {
        isOpen = socket_.Open(address, port, kReceiveTimeoutMs);
        return isOpen;
    }
    void Close()
    {
        socket_.Close();
        isOpen = false;
    }

    // One datagram to the destination: bytes sent, or -1.
    int Send(const void* data, int length) { return socket_.Send(data, length); }
    // One datagram without waiting: its length, 0 when none waits, -1 on any
    // other error. `sender` (optional) gets the sender's IPv4 address in
    // network order. A datagram longer than `capacity` is dropped with -1.
    int Receive(void* buffer, int capacity, std::uint32_t* sender = nullptr)
    {
        return ReceiveFrom(buffer, capacity, sender, DatagramSocket::Wait::No);
    }
    // As Receive, but waits up to the receive time-out: the receive thread
    // sleeps in here, and a reply wakes it in one system call.
    int ReceiveWaiting(void* buffer, int capacity, std::uint32_t* sender = nullptr)
    {
        return ReceiveFrom(buffer, capacity, sender, DatagramSocket::Wait::UpToTimeout);
    }

    int Descriptor() const { return socket_.Descriptor(); }
    bool isOpen = false;

private:
    int ReceiveFrom(void* buffer, int capacity, std::uint32_t* sender, DatagramSocket::Wait wait)
    {
        sockaddr_in from{};
        const int got = socket_.Receive(buffer, capacity, &from, wait);
        if (got > 0 && sender != nullptr)
            *sender = from.sin_addr.s_addr;
        return got;
    }

    DatagramSocket socket_;
};
