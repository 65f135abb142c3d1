#pragma once

#include "Datagram_socket.h"

#include <QString>

#include <array>
#include <cstdint>

// The discovery socket: never blocks, allowed to broadcast.
class UdpBroadcast final
{
public:
    // Queries go to `address`:`port`; the broadcast address unless the
    // settings name another (tests use loopback).
    bool Open(std::uint16_t port, const QString& address = QStringLiteral("255.255.255.255"));
    void Close()
    {
        socket_.Close();
        isOpen = false;
    }

    // One datagram to the destination: bytes sent, or -1.
    int Send(const void* data, int length) { return socket_.Send(data, length); }
    // One datagram without waiting: its length, 0 when none waits, -1 on any
    // other error (a datagram longer than `size` is dropped whole with -1).
    int Receive(void* buffer, int size) { return socket_.Receive(buffer, size, &sender_); }
    bool LastReceiveWouldBlock() const { return socket_.LastReceiveWouldBlock(); }
    // Address bytes of the latest datagram's sender, network order.
    std::array<std::uint8_t, 4> SenderAddress() const;

    int Descriptor() const { return socket_.Descriptor(); }
    bool isOpen = false;

private:
    DatagramSocket socket_;
    sockaddr_in sender_{};
};
