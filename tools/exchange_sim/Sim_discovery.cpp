#include "Sim_discovery.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

SimDiscovery::SimDiscovery(std::vector<SimExchange>& exchanges, QObject* parent)
    : QObject(parent), exchanges_(exchanges)
{
}

SimDiscovery::~SimDiscovery()
{
    notifier_.reset();
    if (socket_ >= 0)
        ::close(socket_);
}

bool SimDiscovery::Listen(const QString& address, quint16 port, QString* error)
{
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket_ < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const int on = 1;
    ::setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(socket_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    // Large bursts of replies must not be dropped by a small send buffer.
    const int buffer = 4 << 20;
    ::setsockopt(socket_, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &local.sin_addr) != 1) {
        *error = QStringLiteral("not an IPv4 address: %1").arg(address);
        return false;
    }
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        *error = QStringLiteral("cannot listen on %1:%2: %3")
                     .arg(address)
                     .arg(port)
                     .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    socklen_t length = sizeof local;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &length);
    port_ = ntohs(local.sin_port);
    notifier_ = std::make_unique<QSocketNotifier>(socket_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &SimDiscovery::OnReadable);
    return true;
}

void SimDiscovery::OnReadable()
{
    for (;;) {
        char query[512];
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t got = ::recvfrom(socket_, query, sizeof query, 0, reinterpret_cast<sockaddr*>(&from),
                                       &fromLength);
        if (got < 0)
            return;
        // A real exchange answers only the one-byte query.
        if (got != 1 || query[0] != 'D')
            continue;
        ++queriesSeen;
        Q_EMIT queryReceived();
        lastAsker_ = from;
        asked_ = true;
        Answer(from);
    }
}

bool SimDiscovery::AnswerAgain()
{
    if (!asked_)
        return false;
    Answer(lastAsker_);
    return true;
}

void SimDiscovery::Answer(const sockaddr_in& to)
{
    if (!answering)
        return;
    sockaddr_in from = to;
    const socklen_t fromLength = sizeof from;
    for (const SimExchange& exchange : exchanges_) {
        if (!exchange.answering || exchange.running != SimExchange::Running::Program)
            continue;
        const QByteArray reply = exchange.DiscoveryReply();
        iovec io{const_cast<char*>(reply.constData()), static_cast<size_t>(reply.size())};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = fromLength;
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        if (exchange.address.s_addr != 0) {
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            cmsghdr* header = CMSG_FIRSTHDR(&message);
            header->cmsg_level = IPPROTO_IP;
            header->cmsg_type = IP_PKTINFO;
            header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
            in_pktinfo info{};
            info.ipi_spec_dst = exchange.address;
            std::memcpy(CMSG_DATA(header), &info, sizeof info);
        }
        ::sendmsg(socket_, &message, 0);
    }
}
