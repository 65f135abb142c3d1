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
    bool Open(const QString& address, std::uint16_t port)
    {
        isOpen = socket_.Open(address, port);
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
        sockaddr_in from{};
        const int got = socket_.Receive(buffer, capacity, &from);
        if (got > 0 && sender != nullptr)
            *sender = from.sin_addr.s_addr;
        return got;
    }

    int Descriptor() const { return socket_.Descriptor(); }
    bool isOpen = false;

private:
    DatagramSocket socket_;
};
