#include "Discovery_service.h"

#include "Discovery_reply.h"

#include <algorithm>

DiscoveryService::DiscoveryService(UdpBroadcast& socket, ListaUrzadzen& list, const TickClock& clock,
                                   QObject* parent)
    : QObject(parent), socket_(socket), list_(list), clock_(clock)
{
    passTimer_.setSingleShot(true);
    // A coarse timer may fire early; the query interval is a lower bound.
    passTimer_.setTimerType(Qt::PreciseTimer);
    connect(&passTimer_, &QTimer::timeout, this, &DiscoveryService::RunPass);
}

DiscoveryService::~DiscoveryService()
{
    Stop();
}

void DiscoveryService::Start()
{
    if (running_)
        return;
    running_ = true;
    if (socket_.isOpen)
        socket_.Watch([this] { RunPass(); });
    watching_ = socket_.isOpen;
    RequestPass();
}

void DiscoveryService::Stop()
{
    running_ = false;
    if (watching_)
        socket_.Watch({});
    watching_ = false;
    passTimer_.stop();
}

void DiscoveryService::RequestPass()
{
    passTimer_.start(0);
}

void DiscoveryService::SetRestartDeadline(std::uint32_t tick)
{
    restartDeadline_ = tick;
    deadlineArmed_ = true;
    if (running_)
        ScheduleNextPass();
}

void DiscoveryService::RunPass()
{
    // 1. The search notice while the wizard waits for an exchange that is silent.
    if (searchNoticeWanted && searchNoticeWanted() && unansweredQueries > 1) {
        lastReplyIp[0] = 0;
        Q_EMIT statusTextRequested(SearchNoticeText());
    }

    // 2-4. A query pass, or a receive pass.
    // How long a row's place may be silent before it counts as quiet
    // follows the interval queries go out at.
    list_.queryIntervalMs = queryInterval;
    const std::uint32_t now = clock_.Now();
    if (TickSince(now, lastQueryTick) > queryInterval) {
        lastQueryTick = clock_.Now();
        socket_.Send(&kDiscoveryQuery, 1);
        ++unansweredQueries;
        Q_EMIT querySent();
        if (socket_.NoNetwork() != noNetwork_) {
            noNetwork_ = socket_.NoNetwork();
            Q_EMIT noNetworkChanged(noNetwork_);
        }
        // The classic loop ran its next pass a millisecond later; the search
        // notice may now be due.
        if (searchNoticeWanted && running_)
            RequestPass();
    } else {
        // Wrap-safe "now has reached the deadline".
        if (static_cast<std::int32_t>(clock_.Now() - restartDeadline_) >= 0) {
            deadlineArmed_ = false;
            Q_EMIT restartDeadlineReached();
        }
        if (HandleReplies())
            Q_EMIT devicesChanged();
    }

    // 5. Any reply clears the status text.
    if (lastReplyIp[0] != 0)
        Q_EMIT statusTextRequested(QString());

    // 7. Expire the rows that went silent.
    if (list_.ExpireOld())
        Q_EMIT devicesChanged();

    if (running_)
        ScheduleNextPass();
    Q_EMIT passRun();
}

bool DiscoveryService::HandleReplies()
{
    bool any = false;
    char buffer[kDiscoveryReplyMax];
    for (int n = 0; n < kRepliesPerPass; ++n) {
        const int received = socket_.Receive(buffer, sizeof buffer);
        if (received <= 0) {
            if (socket_.LastReceiveWouldBlock())
                break;
            continue;  // an empty, oversized or failed datagram: nothing to use
        }
        // Our own query comes back to a socket bound to the query port, and
        // so does another tool's: a query is not an answer.
        if (received == 1 && buffer[0] == kDiscoveryQuery)
            continue;
        if (!socket_.SenderOnAskedNetwork()) {
            ++droppedReplies;
            Q_EMIT replyDropped(DropReason::OtherNetwork, FormatIPv4(socket_.SenderAddress()),
                                socket_.ArrivalInterfaceName());
            continue;
        }
        const DiscoveryReply reply = ParseDiscoveryReply(buffer, received);
        const QString sender = FormatIPv4(socket_.SenderAddress());
        const ListaUrzadzen::Outcome taken = list_.AddOrUpdate(reply.name, sender, reply.mac, socket_.ArrivalInterface());
        if (taken == ListaUrzadzen::Outcome::ListFull || taken == ListaUrzadzen::Outcome::SenderFull) {
            ++droppedReplies;
            Q_EMIT replyDropped(taken == ListaUrzadzen::Outcome::ListFull ? DropReason::ListFull : DropReason::SenderFull,
                                sender, socket_.ArrivalInterfaceName());
            continue;
        }
        unansweredQueries = 0;
        lastReplyIp = socket_.SenderAddress();
        any = true;
    }
    return any;
}

void DiscoveryService::ScheduleNextPass()
{
    if (passTimer_.isActive() && passTimer_.remainingTime() == 0)
        return;  // a pass is already on its way
    const std::uint32_t now = clock_.Now();
    const std::uint32_t sinceQuery = TickSince(now, lastQueryTick);
    std::uint32_t wait = sinceQuery > queryInterval ? 0 : queryInterval + 1 - sinceQuery;
    if (const auto expiry = list_.NextExpiryIn())
        wait = std::min(wait, *expiry);
    if (deadlineArmed_) {
        const auto left = static_cast<std::int32_t>(restartDeadline_ - now);
        wait = std::min<std::uint32_t>(wait, left > 0 ? static_cast<std::uint32_t>(left) : 0);
    }
    passTimer_.start(static_cast<int>(wait));
}
