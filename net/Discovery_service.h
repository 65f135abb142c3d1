#pragma once

#include "Lista_urzadzen.h"
#include "Tick_clock.h"
#include "Udp_broadcast.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

// Runs discovery: a query every five seconds, every reply into the device
// list, rows expired after ten seconds. Each pass keeps the classic order
// (search notice, query or receive, status text, expiry), but passes run only
// when something happens: the socket has a datagram, the next query is due,
// a row is about to expire, or the restart notice's deadline comes.
class DiscoveryService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DiscoveryService)

public:
    static constexpr std::uint32_t kQueryIntervalMs = 5000;
    // Replies handled in one pass before the window gets to paint; a burst of
    // replies to one query is taken in a few passes, not one per pass.
    static constexpr int kRepliesPerPass = 256;

    DiscoveryService(UdpBroadcast& socket, ListaUrzadzen& list, const TickClock& clock,
                     QObject* parent = nullptr);
    ~DiscoveryService() override;

    // Watches the socket and arms the timers; the first pass runs at once.
    void Start();
    void Stop();

    // One pass, in the classic order. Public so tests can step it.
    void RunPass();
    // Runs a pass from the event loop as soon as possible.
    void RequestPass();

    // The restart notice closes in the first receive pass at or after this tick.
    void SetRestartDeadline(std::uint32_t tick);
    std::uint32_t RestartDeadline() const { return restartDeadline_; }

    // Answers whether the "searching" notice belongs on the status bar now
    // (the update wizard waiting for a restarted exchange).
    std::function<bool()> searchNoticeWanted;

    // Why a reply did not make it into the list.
    enum class DropReason {
        OtherNetwork,  // its sender lies in no network that was asked
        ListFull,      // the list is full and every row still answers
        SenderFull,    // its sender already answers for as many rows as one may
    };
    Q_ENUM(DropReason)

    std::uint32_t queryInterval = kQueryIntervalMs;
    std::uint32_t lastQueryTick = 0;
    std::array<std::uint8_t, 4> lastReplyIp{};
    int unansweredQueries = 10;
    // Replies dropped since the start, for diagnostics.
    int droppedReplies = 0;

Q_SIGNALS:
    void devicesChanged();                     // the grids need a refresh
    void statusTextRequested(const QString& text);
    void restartDeadlineReached();
    void querySent();
    // The latest query found no network to go out on, or found one again.
    void noNetworkChanged(bool noNetwork);
    void passRun();                            // after every pass
    // A reply from `sender` (dotted IPv4) that came in on interface
    // `interfaceName` was not taken.
    void replyDropped(DiscoveryService::DropReason reason, const QString& sender, const QString& interfaceName);

private:
    void ScheduleNextPass();
    bool HandleReplies();

    UdpBroadcast& socket_;
    ListaUrzadzen& list_;
    const TickClock& clock_;
    bool watching_ = false;
    QTimer passTimer_;
    std::uint32_t restartDeadline_ = 0;
    bool deadlineArmed_ = false;
    bool running_ = false;
    bool noNetwork_ = false;

public:
    bool NoNetwork() const { return noNetwork_; }
    const UdpBroadcast& Socket() const { return socket_; }
};

// Shown under the discoverer grid while no network is connected.
inline QString NoNetworkText()
{
    return QCoreApplication::translate("DiscoveryService",
                                       "Brak połączenia z siecią: żadna karta sieciowa nie jest podłączona.");
}

inline QString SearchNoticeText()
{
    return QCoreApplication::translate("DiscoveryService", "Wyszukiwanie centrali w sieci Ethernet");
}
