#pragma once

#include <QString>

#include <array>
#include <cstdint>

#include <netinet/in.h>

// The discovery socket: an unbound, non-blocking IPv4 UDP socket allowed to
// broadcast. The system gives it a local port at the first send; replies come
// back to that port.
class UdpBroadcast final
{
public:
    UdpBroadcast() = default;
    ~UdpBroadcast() { Close(); }
    UdpBroadcast(const UdpBroadcast&) = delete;
    UdpBroadcast& operator=(const UdpBroadcast&) = delete;

    // Queries go to `address`:`port`; the broadcast address unless the
    // settings name another (tests use loopback).
    bool Open(std::uint16_t port, const QString& address = QStringLiteral("255.255.255.255"));
    void Close();

    // One datagram to the destination: bytes sent, or -1.
    int Send(const void* data, int length);
    // One datagram without waiting: its length, 0 when none waits, -1 on any
    // other error. A datagram longer than `size` is consumed and dropped whole
    // with -1, like the "message too long" error of other platforms.
    int Receive(void* buffer, int size);
    // True when the last Receive found nothing waiting (as opposed to an
    // empty or dropped datagram).
    bool LastReceiveWouldBlock() const { return lastWouldBlock_; }
    // Address bytes of the latest datagram's sender, network order.
    std::array<std::uint8_t, 4> SenderAddress() const;
    std::uint16_t SenderPort() const;

    int Descriptor() const { return socket_; }
    bool isOpen = false;

private:
    int socket_ = -1;
    sockaddr_in sender_{};
    sockaddr_in destination_{};
    bool lastWouldBlock_ = true;
};
