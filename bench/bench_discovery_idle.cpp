// How often the tool wakes up, and how much CPU it takes, while it sits on the
// discoverer page with ten exchanges answering. The baseline is a loop that
// polls every millisecond, the way an idle handler that sleeps would.
//
//   bench_discovery_idle [--seconds N]

#include "Bench_support.h"

#include "Globals.h"
#include "Page_control.h"
#include "Unitmain.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

constexpr int kExchanges = 10;
constexpr double kTargetWakeUps = 20.0;
// Percent of one core, summed over the process's threads, so 1.0 allows 0.2 s of CPU time in a 20
// s run.
constexpr double kTargetCpuPercent = 1.0;

// Blocks the caller in a nested event loop, so the window's timers, sockets and paints keep being
// served while the time passes.
void RunEventLoopFor(int ms)
{
    QEventLoop loop;
    // A coarse timer may end the measurement up to 5 % early.
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Sleeps on the calling thread without an event loop. The deadline counts from the start
// snapshot's own time stamp, the same instant Between() measures from.
bench::Usage MeasureSleepLoop(std::chrono::milliseconds length)
{
    const bench::ProcessCounters start = bench::ProcessCounters::Read();
    const auto end = start.when + length;
    while (std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return bench::Between(start, bench::ProcessCounters::Read());
}

} // namespace

int main(int argc, char* argv[])
{
    // Has to come before QApplication, whose constructor picks the platform plugin.
    bench::UseOffscreenByDefault();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("bench_discovery_idle"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Length of the measurement."),
                                           QStringLiteral("n"), QStringLiteral("20"));
    parser.addOption(secondsOption);
    parser.process(app);
    bool ok = false;
    const double seconds = parser.value(secondsOption).toDouble(&ok);
    // Text that is no number leaves ok false. Bad usage exits with 2, a failed set-up with 1.
    if (!ok || seconds <= 0) {
        std::fprintf(stderr, "bench_discovery_idle: bad --seconds %s\n", qPrintable(parser.value(secondsOption)));
        return 2;
    }

    bench::Simulator sim;
    if (!sim.Start({QStringLiteral("--count"), QString::number(kExchanges)})) {
        std::fprintf(stderr, "bench_discovery_idle: the simulator did not start\n");
        return 1;
    }
    // Lives to the end of main, because its destructor removes the temporary folder holding the
    // file the window is given.
    const bench::LoopbackSettings settings(sim.Port());

    bench::Usage tool;
    int rowsSeen = 0;
    {
        SystemTickClock clock;
        Globals globals(clock);
        if (!globals.udpBroadcast.Open(sim.Port(), QStringLiteral("127.0.0.1"))) {
            std::fprintf(stderr, "bench_discovery_idle: cannot open the discovery socket\n");
            return 1;
        }
        {
            // The inner scope destroys the window before the socket closes and before globals,
            // which it holds by reference, goes away.
            TFormMain form(globals, settings.Path());
            form.show();
            form.PageControl->setCurrentWidget(form.TabSheetDiscoverer);
            // The first query, its replies and the first paints are not idling.
            RunEventLoopFor(1000);

            // The counters come from /proc/self, so the simulator's work, done in a child process,
            // stays out of the figures.
            const bench::ProcessCounters start = bench::ProcessCounters::Read();
            RunEventLoopFor(static_cast<int>(seconds * 1000));
            tool = bench::Between(start, bench::ProcessCounters::Read());
            rowsSeen = globals.listaUrzadzen.Count();
        }
        globals.udpBroadcast.Close();
    }

    // Runs once the window is gone, so its timers add nothing. Two seconds suffice because rates
    // are compared: 9 wake-ups/s against 900 gives 0.0100.
    const bench::Usage baseline = MeasureSleepLoop(std::chrono::seconds(2));

    std::printf("idle: %d exchanges, %.1f s: %.1f wake-ups/s, %.2f %% CPU\n", rowsSeen, tool.seconds,
                tool.wakeUpsPerSecond, tool.cpuPercent);
    std::printf("baseline (1 ms sleep loop): %.0f wake-ups/s, %.2f %% CPU\n", baseline.wakeUpsPerSecond,
                baseline.cpuPercent);
    const double ratio = baseline.wakeUpsPerSecond > 0 ? tool.wakeUpsPerSecond / baseline.wakeUpsPerSecond : 0;
    std::printf("ratio wake-ups tool/baseline: %.4f (target: under %.0f wake-ups/s and under %.0f %% CPU)\n", ratio,
                kTargetWakeUps, kTargetCpuPercent);
    if (tool.threadsEnded > 0)
        std::printf("note: %d threads ended while measuring; their last wake-ups are not counted\n",
                    tool.threadsEnded);
    // With fewer exchanges answering, the load was lighter than intended; the figures are still
    // printed and judged.
    if (rowsSeen != kExchanges)
        std::printf("warning: the grid showed %d of %d exchanges\n", rowsSeen, kExchanges);
    // Reaching either limit exactly already counts as a miss. The exit code stays 0, so a calling
    // script has to look for this text.
    if (tool.wakeUpsPerSecond >= kTargetWakeUps || tool.cpuPercent >= kTargetCpuPercent)
        std::printf("TARGET MISSED\n");
    std::fflush(stdout);
    return 0;
}
