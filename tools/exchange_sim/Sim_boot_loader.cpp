#include "Sim_boot_loader.h"

#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr ssize_t kShortRequest = 7;
constexpr ssize_t kDataRequest = 31;
constexpr size_t kChunk = 24;

constexpr unsigned char kQuery = 3;
constexpr unsigned char kWriteData = 4;
constexpr unsigned char kRun = 9;

// The rules a loader with `id` follows: anyone may ask who is there, but data
// and Run are taken only by the loader the tool has locked on.
bool Accepts(quint16 id, quint16 to, unsigned char code, ssize_t length)
{
    switch (code) {
    case kQuery:
        return (to == 0 || to == id) && (length == kShortRequest || length == kDataRequest);
    case kWriteData:
        return to == id && length == kDataRequest;
    case kRun:
        return to == id && length == kShortRequest;
    default:
        return false;
    }
}

std::array<unsigned char, 18> MakeReply(quint16 id, const unsigned char* request, quint16 status)
{
    const auto high = static_cast<unsigned char>(id >> 8);
    const auto low = static_cast<unsigned char>(id & 0xFF);
    return {0xA5, 0x5A, high, low, request[4], request[5], request[6], 0, 0, 0, high, low, 0, 0, 0, 0,
            static_cast<unsigned char>(status >> 8), static_cast<unsigned char>(status & 0xFF)};
}

QString Errno(const QString& what)
{
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

SimBootLoader::SimBootLoader(quint16 id, QObject* parent) : QObject(parent), id_(id), random_(1)
{
}

SimBootLoader::~SimBootLoader()
{
    notifier_.reset();
    if (socket_ >= 0)
        ::close(socket_);
}

bool SimBootLoader::Listen(const QString& address, quint16 port, const QString& group, QString* error)
{
    in_addr own{};
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &own) != 1) {
        *error = QStringLiteral("not an IPv4 address: %1").arg(address);
        return false;
    }
    in_addr groupAddress{};
    if (!group.isEmpty()
        && (::inet_pton(AF_INET, group.toLatin1().constData(), &groupAddress) != 1
            || !IN_MULTICAST(ntohl(groupAddress.s_addr)))) {
        *error = QStringLiteral("not a multicast group: %1").arg(group);
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = Errno(QStringLiteral("socket"));
        return false;
    }
    // A benchmark streams thousands of chunks; a burst must not overflow the
    // queue. The forced size needs CAP_NET_ADMIN, the plain one is capped.
    const int buffer = 4 << 20;
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof buffer) != 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr = group.isEmpty() ? own : in_addr{htonl(INADDR_ANY)};
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        *error = Errno(QStringLiteral("cannot listen on %1:%2").arg(group.isEmpty() ? address : QStringLiteral("*"))
                           .arg(port));
        ::close(fd);
        return false;
    }
    if (!group.isEmpty()) {
        // Join where the route to the group leads, which is where a sender
        // on this host puts it by default.
        ip_mreq membership{};
        membership.imr_multiaddr = groupAddress;
        membership.imr_interface.s_addr = htonl(INADDR_ANY);
        if (::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0) {
            *error = Errno(QStringLiteral("cannot join %1").arg(group));
            ::close(fd);
            return false;
        }
        replyFrom_ = own;
    }
    socklen_t length = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    port_ = ntohs(local.sin_port);
    socket_ = fd;
    notifier_ = std::make_unique<QSocketNotifier>(socket_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &SimBootLoader::OnReadable);
    return true;
}

bool SimBootLoader::SetSecondAddress(const QString& address)
{
    return address.isEmpty() || ::inet_pton(AF_INET, address.toLatin1().constData(), &secondFrom_) == 1;
}

void SimBootLoader::SetProgramSize(qint64 size)
{
    programSize_ = size;
    if (size > 0)
        program_.reserve(static_cast<size_t>(size));
}

void SimBootLoader::SetFaults(const SimLoaderFaults& faults)
{
    faults_ = faults;
    random_.seed(faults.seed);
}

void SimBootLoader::SetOn(bool on)
{
    if (on && (!on_ || stopped_)) {
        program_.clear();
        haveLast_ = false;
        lastReply_ = LastReply::Delivered;
        stopped_ = false;
    }
    on_ = on;
}

bool SimBootLoader::ProgramComplete() const
{
    return programSize_ > 0 && !faults_.neverComplete && static_cast<qint64>(program_.size()) >= programSize_;
}

void SimBootLoader::OnReadable()
{
    for (;;) {
        // One byte more than the longest request; MSG_TRUNC still reports
        // the real length, so an oversized datagram is told apart.
        unsigned char request[kDataRequest + 1];
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t got = ::recvfrom(socket_, request, sizeof request, MSG_TRUNC,
                                       reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got < 0)
            return;
        if (got >= kShortRequest && request[0] == 0x5A && request[1] == 0xA5) {
            std::memcpy(lastRequest_.data(), request, lastRequest_.size());
            lastFrom_ = from;
            haveRequest_ = true;
        }
        if (on_ && !stopped_)
            Handle(request, got, from);
    }
}

void SimBootLoader::Handle(const unsigned char* request, ssize_t length, const sockaddr_in& from)
{
    if (length < kShortRequest || request[0] != 0x5A || request[1] != 0xA5)
        return;
    const auto to = static_cast<quint16>(request[2] << 8 | request[3]);
    const unsigned char code = request[6];
    const bool first = Accepts(id_, to, code, length);
    const bool second = secondId_ != 0 && Accepts(secondId_, to, code, length);
    if ((!first && !second) || Chance(faults_.dropRequests))
        return;
    if (first && code == kRun && lostRuns_ < faults_.loseRuns) {
        ++lostRuns_;
        return;
    }

    if (first) {
        quint16 status = 0;
        bool received = false;
        const qint64 chunksBefore = chunks_;
        if (code == kQuery)
            ++queries_;
        else if (code == kRun)
            ++runs_;
        else
            status = WriteData(request, &received);
        if (code != kRun || !faults_.loseRunReply)
            SendWithFaults(MakeReply(id_, request, status), from, code == kWriteData);
        // Only after the reply: neither the file nor stdout may hold up the tool.
        if (received)
            Q_EMIT programReceived();
        if (code == kRun)
            Q_EMIT runReceived();
        // Fires once: after a restart of the loader it goes on answering.
        if (chunks_ != chunksBefore && chunks_ == faults_.stopAfterChunks)
            stopped_ = true;
    }
    if (second) {
        const quint16 status = code == kWriteData && faults_.notInLoaderMode ? NotInLoaderMode : 0;
        SendFrom(MakeReply(secondId_, request, status), from, secondFrom_.s_addr != 0 ? secondFrom_ : replyFrom_);
    }
}

quint16 SimBootLoader::WriteData(const unsigned char* request, bool* received)
{
    const unsigned char* data = request + 7;
    const bool sameData = haveLast_ && std::memcmp(data, lastData_.data(), kChunk) == 0;
    // The network may hand the same datagram over twice; answer it again
    // without taking the data again.
    if (sameData && std::memcmp(request + 4, lastSequence_, 2) == 0)
        return lastStatus_;
    std::memcpy(lastSequence_, request + 4, 2);
    ++lastSerial_;

    const size_t before = program_.size();
    const bool late = faults_.resendAfterMs > 0 && sinceLastChunk_.isValid()
                      && sinceLastChunk_.elapsed() >= faults_.resendAfterMs;
    const bool resend = sameData && (lastReply_ != LastReply::Delivered || late);
    sinceLastChunk_.start();
    if (resend) {
        // The tool never saw our answer and sent the chunk again: it replaces
        // the copy already taken.
        ++resends_;
        program_.resize(lastStart_);
    } else {
        ++chunks_;
        lastStart_ = program_.size();
        std::memcpy(lastData_.data(), data, kChunk);
        haveLast_ = true;
    }

    quint16 status = 0;
    if (faults_.notInLoaderMode) {
        status = NotInLoaderMode;
    } else if (!resend && chunks_ == faults_.errorOnChunk) {
        status = faults_.errorStatus;  // a rejected record is not kept
    } else {
        // The last chunk is padded; only the program size says how much of
        // it is program.
        const size_t take =
            programSize_ > 0 ? std::min(kChunk, static_cast<size_t>(programSize_) - program_.size()) : kChunk;
        program_.insert(program_.end(), data, data + take);
        if (ProgramComplete())
            status = Complete;
        *received = programSize_ > 0 && static_cast<qint64>(before) < programSize_
                    && static_cast<qint64>(program_.size()) >= programSize_;
    }
    lastStatus_ = status;
    return status;
}

bool SimBootLoader::AckRun()
{
    if (!haveRequest_ || socket_ < 0)
        return false;
    std::array<unsigned char, 7> request = lastRequest_;
    request[6] = kRun;
    Send(MakeReply(id_, request.data(), 0), lastFrom_);
    return true;
}

void SimBootLoader::SendWithFaults(const Reply& reply, const sockaddr_in& to, bool chunk)
{
    if (Chance(faults_.dropReplies)) {
        if (chunk)
            lastReply_ = LastReply::Dropped;
        return;
    }
    const bool twice = Chance(faults_.duplicateReplies);
    if (Chance(faults_.lateReplies)) {
        if (chunk)
            lastReply_ = LastReply::Late;
        const quint64 serial = lastSerial_;
        QTimer::singleShot(faults_.lateMs, this, [this, reply, to, twice, chunk, serial] {
            Send(reply, to);
            if (twice)
                Send(reply, to);
            // Once out, the tool may have taken it and moved on: equal data
            // from now on is a new chunk (blank stretches repeat).
            if (chunk && serial == lastSerial_ && lastReply_ == LastReply::Late)
                lastReply_ = LastReply::Delivered;
        });
        return;
    }
    Send(reply, to);
    if (twice)
        Send(reply, to);
    if (chunk)
        lastReply_ = LastReply::Delivered;
}

void SimBootLoader::Send(const Reply& reply, const sockaddr_in& to)
{
    SendFrom(reply, to, replyFrom_);
}

void SimBootLoader::SendFrom(const Reply& reply, const sockaddr_in& to, in_addr from)
{
    if (from.s_addr == htonl(INADDR_ANY)) {
        ::sendto(socket_, reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        return;
    }
    // Bound to any address for the group: the reply must still come from
    // the loader's own address, the one the tool locks on.
    iovec io{const_cast<unsigned char*>(reply.data()), reply.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = const_cast<sockaddr_in*>(&to);
    message.msg_namelen = sizeof to;
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_spec_dst = from;
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
    ::sendmsg(socket_, &message, 0);
}

bool SimBootLoader::Chance(double probability)
{
    if (probability <= 0)
        return false;
    // Compared on the raw 32-bit draw: same seed, same run, on any library.
    return static_cast<double>(random_()) < probability * 4294967296.0;
}
