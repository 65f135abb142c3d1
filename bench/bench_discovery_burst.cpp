// How long a thousand exchanges answering one query take to reach the
// discoverer grid on screen. The baseline is a reader that takes one reply
// per millisecond, the pace of a loop that sleeps between datagrams.
//
//   bench_discovery_burst

#include "Bench_support.h"

#include "Globals.h"
#include "Page_control.h"
#include "Unitmain.h"

#include <QApplication>
#include <QEventLoop>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kExchanges = 1000;
constexpr int kRuns = 5;
constexpr double kTargetMs = 200.0;
constexpr int kGiveUpMs = 10000;

double MsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Notes the first paint of the grid once the rows are all there.
class PaintWatch final : public QObject
{
public:
    bool armed = false;
    bool painted = false;
    QEventLoop* waiting = nullptr;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (armed && event->type() == QEvent::Paint) {
            painted = true;
            if (waiting)
                waiting->quit();  // takes effect once this paint is done
        }
        return QObject::eventFilter(watched, event);
    }
};

// One query into a fresh window; milliseconds from the query until the grid
// holds every exchange and has been painted, or nothing on a timeout.
std::optional<double> RunOnce(quint16 port, const QString& settingsPath, int* rowsShown, double* msToRows)
{
    // Far enough from zero that the first pass is a query pass.
    ManualTickClock clock(100000);
    Globals globals(clock);
    // The burst measures drawing a thousand rows, past the list's usual bound.
    globals.listaUrzadzen.maxRows = kExchanges;
    if (!globals.udpBroadcast.Open(port, QStringLiteral("127.0.0.1")))
        return std::nullopt;

    std::optional<double> result;
    {
        TFormMain form(globals, settingsPath);
        PaintWatch watch;
        form.DrawGridDiscoverer->viewport()->installEventFilter(&watch);

        std::optional<Clock::time_point> queryAt;
        Clock::time_point fullAt;
        bool full = false;
        QEventLoop loop;
        QObject::connect(&form.Discovery(), &DiscoveryService::querySent, &loop, [&] {
            if (!queryAt)
                queryAt = Clock::now();
        });
        // Connected after the window's own handler, so the model is refreshed.
        QObject::connect(&form.Discovery(), &DiscoveryService::devicesChanged, &loop, [&] {
            if (!full && form.GridModel().rowCount() >= kExchanges) {
                full = true;
                fullAt = Clock::now();
                watch.armed = true;
                loop.quit();
            }
        });
        QTimer::singleShot(kGiveUpMs, &loop, &QEventLoop::quit);

        // The query goes out before the window's first paint, so that paint
        // counts too, as it does when the tool starts among many exchanges.
        form.show();
        form.PageControl->setCurrentWidget(form.TabSheetDiscoverer);
        loop.exec();

        if (full) {
            QCoreApplication::processEvents();
            if (!watch.painted) {
                QEventLoop wait;
                watch.waiting = &wait;
                QTimer::singleShot(kGiveUpMs, &wait, &QEventLoop::quit);
                wait.exec();
                watch.waiting = nullptr;
            }
            if (watch.painted && queryAt) {
                const Clock::time_point paintedAt = Clock::now();
                *msToRows = MsBetween(*queryAt, fullAt);
                result = MsBetween(*queryAt, paintedAt);
            }
        }
        *rowsShown = form.GridModel().rowCount();
        form.DrawGridDiscoverer->viewport()->removeEventFilter(&watch);
    }
    globals.udpBroadcast.Close();
    return result;
}

// The same socket as the tool's, read one datagram per pass with a
// millisecond's sleep between passes. Milliseconds until every exchange
// answered, or nothing; `received` tells how many did.
std::optional<double> NaiveReader(quint16 port, int* received)
{
    *received = 0;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0)
        return std::nullopt;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    // Room for the whole burst: the default buffer holds about 250 replies,
    // and this reader is meant to be slow, not lossy.
    const int room = 4 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    const Clock::time_point start = Clock::now();
    const char query = 'D';
    if (::sendto(fd, &query, 1, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 1) {
        ::close(fd);
        return std::nullopt;
    }
    std::optional<double> result;
    while (MsBetween(start, Clock::now()) < kGiveUpMs) {
        char buffer[64];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_TRUNC | MSG_DONTWAIT);
        if (got > 0 && got <= static_cast<ssize_t>(sizeof buffer) && ++*received == kExchanges) {
            result = MsBetween(start, Clock::now());
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::close(fd);
    return result;
}

} // namespace

int main(int argc, char* argv[])
{
    bench::UseOffscreenByDefault();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("bench_discovery_burst"));

    bench::Simulator sim;
    if (!sim.Start({QStringLiteral("--count"), QString::number(kExchanges)})) {
        std::fprintf(stderr, "bench_discovery_burst: the simulator did not start\n");
        return 1;
    }
    const bench::LoopbackSettings settings(sim.Port());

    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i) {
        int rows = 0;
        double msToRows = 0;
        if (const auto ms = RunOnce(sim.Port(), settings.Path(), &rows, &msToRows)) {
            runs.push_back(*ms);
            std::printf("run %d: rows in the model after %.1f ms, painted after %.1f ms\n", i + 1, msToRows, *ms);
        } else {
            std::printf("run %d: gave up after %d ms with %d rows in the grid\n", i + 1, kGiveUpMs, rows);
        }
        std::fflush(stdout);
    }

    int received = 0;
    const auto baseline = NaiveReader(sim.Port(), &received);
    if (!baseline)
        std::printf("baseline: gave up after %d ms with %d of %d replies\n", kGiveUpMs, received, kExchanges);

    if (runs.size() == static_cast<size_t>(kRuns) && baseline) {
        const double median = bench::Median(runs);
        std::printf("burst: %d exchanges in the grid in %.1f ms (median of %d); baseline one-reply-per-ms reader: "
                    "%.1f ms; ratio X/Y = %.3f (target: under %.0f ms)\n",
                    kExchanges, median, kRuns, *baseline, median / *baseline, kTargetMs);
        if (median >= kTargetMs)
            std::printf("TARGET MISSED\n");
    } else {
        std::printf("burst: incomplete (%zu of %d runs filled the grid)\nTARGET MISSED\n", runs.size(), kRuns);
    }
    std::fflush(stdout);
    return 0;
}
