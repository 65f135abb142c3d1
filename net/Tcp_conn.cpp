#include "Tcp_conn.h"

#include <QByteArray>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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
    if (socket_ >= 0) {
        ::shutdown(socket_, SHUT_RDWR);
        ::close(socket_);
        socket_ = -1;
    }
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
        pollfd p{socket_, POLLOUT, 0};
        if (::poll(&p, 1, 0) == 0)
            return false;  // still connecting; look again at the next Poll
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &length);
        connectPending_ = false;
        if (error != 0) {
            Close();
            return false;
        }
        return true;
    }

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    // A host ending in a digit is a dotted address; anything else is a name.
    if (!host_.isEmpty() && host_.back().isDigit())
        hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    const QByteArray service = QByteArray::number(port_);
    if (::getaddrinfo(host_.toLatin1().constData(), service.constData(), &hints, &found) != 0 || found == nullptr)
        return false;
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket_ < 0) {
        ::freeaddrinfo(found);
        return false;
    }
    const int result = ::connect(socket_, found->ai_addr, found->ai_addrlen);
    ::freeaddrinfo(found);
    if (result == 0)
        return true;
    if (errno == EINPROGRESS) {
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
    const ssize_t sent = ::send(socket_, sendBuf_.data(), static_cast<size_t>(sendLen_), MSG_NOSIGNAL);
    if (sent < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return true;
        Close();
        sendLen_ = 0;
        return false;
    }
    std::memmove(sendBuf_.data(), sendBuf_.data() + sent, static_cast<size_t>(sendLen_ - sent));
    sendLen_ -= static_cast<int>(sent);
    return true;
}

int TCP_Conn::Receive()
{
    if (recvLen_ >= kBufferSize)
        return -1;
    const ssize_t got = ::recv(socket_, recvBuf_.data() + recvLen_, static_cast<size_t>(kBufferSize - recvLen_),
                               MSG_DONTWAIT);
    if (got > 0) {
        recvLen_ += static_cast<int>(got);
        return recvLen_;
    }
    if (got == 0)
        return -1;  // the peer closed the connection
    if (errno == EAGAIN || errno == EWOULDBLOCK)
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
        if (!Connect())
            return;
        state = Sending;
        [[fallthrough]];
    case Sending:
        if (!Flush()) {
            state = Idle;
            return;
        }
        if (IsIdle())
            state = Receiving;
        return;
    case Receiving:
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
