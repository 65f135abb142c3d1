/*
 * Steps one outgoing TCP connection through its states without waiting on connects, holding unsent
 * bytes in a fixed buffer between steps. Queue fills that buffer, and Poll drives Connect, Flush
 * and Receive in turn. The mutex covers only the send buffer and its length; state, socket and
 * receive buffer are touched without it, so Open, Poll and Drop need to run on one thread.
 */
#include "Tcp_conn.h"

#include <QByteArray>

#include "Socket_api.h"

#include <algorithm>
#include <cstring>

bool TCP_Conn::Open(const QString& host, std::uint16_t port)
{
    Close();
    state = Idle;
    {
        std::lock_guard lock(mutex_);
        sendLen_ = 0;
    }
    recvLen_ = 0;
    host_ = host.left(99);
    port_ = port;
    return true;
}

void TCP_Conn::Queue(const void* data, int length)
{
    std::lock_guard lock(mutex_);
    // With 95 bytes waiting, a length of 10 is cut to 5; a negative length becomes 0.
    const int n = std::clamp(length, 0, kBufferSize - sendLen_);
    std::memcpy(sendBuf_.data() + sendLen_, data, static_cast<size_t>(n));
    sendLen_ += n;
}

bool TCP_Conn::IsIdle() const
{
    std::lock_guard lock(mutex_);
    return sendLen_ == 0;
}

int TCP_Conn::SendLength() const
{
    std::lock_guard lock(mutex_);
    return sendLen_;
}

QByteArray TCP_Conn::SendBuffer() const
{
    std::lock_guard lock(mutex_);
    return QByteArray(sendBuf_.data(), sendLen_);
}

void TCP_Conn::Close()
{
    sock::Close(socket_);
    socket_ = sock::kNone;
    connectPending_ = false;
}

void TCP_Conn::Drop()
{
    Close();
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        sendLen_ = 0;
    }
    recvLen_ = 0;
    state = Idle;
}

bool TCP_Conn::Connect()
{
    if (connectPending_) {
        // The attempt started by an earlier Poll: done, failed or still going?
        const int result = sock::ConnectResult(socket_);
        if (result == 0)
            return false;  // still connecting; look again at the next Poll
        connectPending_ = false;
        if (result < 0) {
            Close();
            return false;
        }
        return true;
    }

    sock::Endpoint peer{};
    if (!sock::Resolve(host_, port_, &peer))
        return false;
    socket_ = sock::OpenStream();
    if (socket_ == sock::kNone)
        return false;
    const int result = sock::Connect(socket_, peer);
    if (result > 0)
        return true;
    if (result == 0) {
        connectPending_ = true;
        return false;
    }
    Close();
    return false;
}

bool TCP_Conn::Flush()
{
    std::lock_guard lock(mutex_);
    if (sendLen_ == 0)
        return true;
    const long sent = sock::Send(socket_, sendBuf_.data(), sendLen_);
    if (sent < 0) {
        if (sock::WouldBlock(sock::LastError()))
            return true;
        // Close takes no lock, so it can run while mutex_ is held; IsIdle or Drop here would
        // deadlock.
        Close();
        sendLen_ = 0;
        return false;
    }
    // After a partial send the rest moves to the front: 11 waiting and 4 sent leaves 7. The ranges
    // may overlap, hence memmove.
    std::memmove(sendBuf_.data(), sendBuf_.data() + sent, static_cast<size_t>(sendLen_ - sent));
    sendLen_ -= static_cast<int>(sent);
    return true;
}

int TCP_Conn::Receive()
{
    // A full buffer ends the connection like a close by the peer; a read of zero bytes could not
    // be told from one.
    if (recvLen_ >= kBufferSize)
        return -1;
    const long got = sock::Receive(socket_, recvBuf_.data() + recvLen_, kBufferSize - recvLen_);
    if (got > 0) {
        recvLen_ += static_cast<int>(got);
        return recvLen_;
    }
    if (got == 0)
        return -1;  // the peer closed the connection
    if (sock::WouldBlock(sock::LastError()))
        return 0;
    Close();
    return -1;
}

void TCP_Conn::Poll()
{
    switch (state) {
    case Idle:
        if (IsIdle())
            return;
        state = Connecting;
        [[fallthrough]];
    case Connecting:
        // A failed attempt also stays in Connecting, so the next Poll tries again with the queued
        // bytes intact.
        if (!Connect())
            return;
        state = Sending;
        [[fallthrough]];
    case Sending:
        if (!Flush()) {
            state = Idle;
            return;
        }
        // Leftover bytes keep the state at Sending for the next Poll.
        if (IsIdle())
            state = Receiving;
        return;
    case Receiving:
        // New bytes never go out on a connection already being read: it is closed, and the next
        // Poll opens another for them.
        if (!IsIdle()) {
            Close();
            state = Idle;
            return;
        }
        if (Receive() == -1) {
            Close();
            state = Idle;
        }
        return;
    case Closing:
        Close();
        state = Idle;
        return;
    }
}
