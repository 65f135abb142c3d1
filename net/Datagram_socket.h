#pragma once

#include <QString>

#include <cstdint>

#include <netinet/in.h>

// An unbound IPv4 UDP socket that sends every datagram to one destination;
// the system gives it a local port at the first send. The discovery and
// boot-loader channels are thin layers over it. A plain socket, not a Qt
// one: the boot-loader channel is sent on by one thread and read by another.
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
    bool IsOpen() const { return socket_ >= 0; }
    int Descriptor() const { return socket_; }
    bool SetOption(int level, int name, int value);

    // One datagram to the destination: bytes sent, or -1.
    int Send(const void* data, int length);

    // One datagram without waiting: its length; 0 when none waits; -1 on
    // any other error. A datagram longer than `capacity` is consumed and
    // dropped whole with -1, as other systems report "message too long"
    // (Linux would cut it silently).
    int Receive(void* buffer, int capacity, sockaddr_in* from);
    // The last Receive found nothing waiting (rather than an empty or dropped
    // datagram).
    bool LastReceiveWouldBlock() const { return lastWouldBlock_; }

private:
    int socket_ = -1;
    sockaddr_in destination_{};
    bool lastWouldBlock_ = true;
};
