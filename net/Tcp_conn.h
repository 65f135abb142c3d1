#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <mutex>

// The command that restarts an exchange into its boot loader, sent as it
// stands to its restart port (80 on a real unit).
inline const QByteArray kRestartCommand("CENTR /@\r\n\r\n");

// The small TCP client that carries the restart command: bytes are queued,
// and each Poll (every 100 ms from the window's timer) moves the connection
// one step: connect, send what waits, then keep the connection open and read
// whatever comes back (nothing of it is used). Connecting never blocks: a
// non-blocking connect is started and a later Poll looks whether it is done.
class TCP_Conn final
{
public:
    enum State : std::uint8_t { Idle = 0, Connecting = 1, Sending = 2, Receiving = 3, Closing = 4 };
    static constexpr int kBufferSize = 100;

    TCP_Conn() = default;
    ~TCP_Conn() { Close(); }
    TCP_Conn(const TCP_Conn&) = delete;
    TCP_Conn& operator=(const TCP_Conn&) = delete;

    // Closes what is open, empties both buffers and remembers the peer; does
    // not connect.
    bool Open(const QString& host, std::uint16_t port);
    // Appends what fits into the send buffer; the rest is dropped.
    void Queue(const void* data, int length);
    // True when nothing waits to be sent.
    bool IsIdle() const;
    // One step of the state machine.
    void Poll();
    void Close();
    // Gives up what waits to be sent: closed, both buffers empty, Idle.
    void Drop();

    State state = Idle;
    const QString& Host() const { return host_; }
    std::uint16_t Port() const { return port_; }
    int SendLength() const;
    QByteArray SendBuffer() const;
    int ReceiveLength() const { return recvLen_; }

private:
    bool Connect();
    bool Flush();
    int Receive();

    QString host_;
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    std::intptr_t socket_ = -1;  // a sock::Handle
    bool connectPending_ = false;
    std::array<char, kBufferSize> sendBuf_{};
    int sendLen_ = 0;
    std::array<char, kBufferSize> recvBuf_{};
    int recvLen_ = 0;
};
