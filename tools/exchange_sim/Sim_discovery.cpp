/*
 * Answers one-byte discovery queries over UDP on behalf of a list of simulated exchanges. Listen
 * binds the main socket and, when that is tied to one address, further sockets on the exchanges'
 * own addresses; from then on the Qt event loop calls OnReadable. OnReadable filters the query,
 * works out whether it was meant for one address, remembers the asker and hands both to Answer, at
 * once or after a delay. Answer sends through the main socket, whichever socket the query came in
 * on.
 */
#include "Sim_discovery.h"

#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

// Keeps a reference to the caller's vector, which must outlive this object; a change to an
// exchange shows in the next answer.
SimDiscovery::SimDiscovery(std::vector<SimExchange>& exchanges, QObject* parent)
    : QObject(parent), exchanges_(exchanges)
{
}

SimDiscovery::~SimDiscovery()
{
    // Each notifier goes before its descriptor is closed, so that Qt never watches a closed one.
    notifier_.reset();
    if (socket_ >= 0)
        ::close(socket_);
    for (Unicast& u : unicast_) {
        u.notifier.reset();
        ::close(u.socket);
    }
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
    // Where each query was sent: a broadcast, or one exchange's own address.
    ::setsockopt(socket_, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
    // With port 0 the system chooses, so the real port is read back; the sockets below must bind
    // to the same one.
    socklen_t length = sizeof local;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &length);
    port_ = ntohs(local.sin_port);
    notifier_ = std::make_unique<QSocketNotifier>(socket_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { OnReadable(socket_, in_addr{}); });
    // On the wildcard address the main socket already receives what is sent to the exchanges'
    // addresses, and IP_PKTINFO tells them apart.
    if (local.sin_addr.s_addr == INADDR_ANY)
        return true;
    for (const SimExchange& exchange : exchanges_) {
        if (unicast_.size() >= kUnicastSockets)
            break;
        const in_addr own = exchange.address;
        if (own.s_addr == 0 || own.s_addr == local.sin_addr.s_addr
            || std::any_of(unicast_.begin(), unicast_.end(), [own](const Unicast& u) { return u.address.s_addr == own.s_addr; }))
            continue;
        const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(port_);
        at.sin_addr = own;
        if (s < 0)
            continue;
        // Not fatal: this address merely goes without a socket of its own.
        if (::bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
            ::close(s);
            continue;
        }
        Unicast& u = unicast_.emplace_back();
        u.socket = s;
        u.address = own;
        u.notifier = std::make_unique<QSocketNotifier>(s, QSocketNotifier::Read);
        // Descriptor and address are captured by value, as a reference to u would dangle once
        // unicast_ grows.
        connect(u.notifier.get(), &QSocketNotifier::activated, this, [this, s, own] { OnReadable(s, own); });
    }
    return true;
}

void SimDiscovery::OnReadable(int socket, in_addr own)
{
    // Takes all waiting datagrams in one go; the non-blocking socket ends the loop with an error
    // once it is empty.
    for (;;) {
        char query[512];
        sockaddr_in from{};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
        iovec io{query, sizeof query};
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t got = ::recvmsg(socket, &message, 0);
        if (got < 0)
            return;
        // A real exchange answers only the one-byte query.
        if (got != 1 || query[0] != 'D')
            continue;
        // A socket on an exchange's address knows the target already, so the search is skipped. On
        // the main socket it stays 0, meaning everyone, unless the destination is an exchange's
        // address.
        in_addr only = own;
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr && only.s_addr == 0;
             header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level != IPPROTO_IP || header->cmsg_type != IP_PKTINFO)
                continue;
            in_pktinfo info{};
            std::memcpy(&info, CMSG_DATA(header), sizeof info);
            for (const SimExchange& exchange : exchanges_) {
                if (exchange.address.s_addr != 0 && exchange.address.s_addr == info.ipi_addr.s_addr)
                    only = info.ipi_addr;
            }
        }
        ++queriesSeen;
        Q_EMIT queryReceived();
        lastAsker_ = from;
        lastOnly_ = only;
        asked_ = true;
        // The timer carries its own copies, because a later query may overwrite lastAsker_ and
        // lastOnly_ before it fires.
        if (answerDelayMs > 0)
            QTimer::singleShot(answerDelayMs, this, [this, from, only] { Answer(from, only); });
        else
            Answer(from, only);
    }
}

// Repeats at once, without answerDelayMs. True means a query was known, not that a reply went out:
// Answer still applies the current state.
bool SimDiscovery::AnswerAgain()
{
    if (!asked_)
        return false;
    Answer(lastAsker_, lastOnly_);
    return true;
}

void SimDiscovery::Answer(const sockaddr_in& to, in_addr only)
{
    // Checked when sending, so a delayed reply is dropped if the unit went silent in the meantime.
    if (!answering)
        return;
    sockaddr_in from = to;
    const socklen_t fromLength = sizeof from;
    for (const SimExchange& exchange : exchanges_) {
        if (!exchange.answering || exchange.running != SimExchange::Running::Program)
            continue;
        if (only.s_addr != 0 && exchange.address.s_addr != only.s_addr)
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
            // Sets the source address of this one datagram; without it the replies would not leave
            // from their exchanges' addresses.
            info.ipi_spec_dst = exchange.address;
            std::memcpy(CMSG_DATA(header), &info, sizeof info);
        }
        ::sendmsg(socket_, &message, 0);
    }
}
