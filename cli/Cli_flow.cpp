/*
 * Runs one update plan to its end on the terminal. RunUpdateFlow creates the sockets, the loader
 * state, the device list and an UpdateFlow over them, connects the flow's signals to printing, and
 * waits in a local event loop until the flow reports that it has finished. Discovery is opened and
 * closed by the stepChanged handler, and a timer polls for Ctrl-C. The code after the loop stops
 * the parts, then turns the outcome into an exit code and the results in FlowRun. ProgressLine
 * draws the transfer on standard error meanwhile.
 */
#include "Cli_flow.h"

#include "Cli_common.h"
#include "Console.h"
#include "Cli_network.h"

#include "Firmware_image.h"
#include "Lista_urzadzen.h"
#include "Tcp_conn.h"
#include "Tick_clock.h"
#include "Transfer_figures.h"
#include "Udp_boot_loader.h"
#include "Update_failure.h"
#include "Update_links.h"
#include "Update_texts.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// One line of progress with the live transfer figures: redrawn in place on
// a terminal as often as the figures say, otherwise a new line at most once
// a second.
class ProgressLine final
{
public:
    ProgressLine() : terminal_(Console::IsTerminal(stderr)) { clock_.start(); }

    // Passes the report to the figures first and decides about drawing afterwards, so reports that
    // are not drawn still count. `force` gets past both time limits, but not past the check for an
    // unchanged line.
    void Show(qint64 done, qint64 total, int resends, bool force = false)
    {
        const std::uint32_t now = ticks_.Now();
        // The first report after construction or Restart() sets the starting point of the figures,
        // so time spent before it does not enter them.
        if (!started_) {
            figures_.Start(now, total);
            started_ = true;
        }
        figures_.Update(now, done, resends);
        const bool due = figures_.Due(now);
        if (!force && !due)
            return;
        // Off a terminal a draw adds a line to a log, so one within 1000 ms of the last is
        // skipped. The first draw and the one that reaches `total` are exempt from this limit.
        if (!force && !terminal_ && lastDraw_.isValid() && lastDraw_.elapsed() < 1000 && done < total)
            return;
        constexpr int width = 30;
        // A total of zero gives a full bar instead of a division by zero. With 1000 of 4000 done,
        // 30 * 1000 / 4000 rounds down to 7 filled cells and leaves 23 dots.
        const int filled = total > 0 ? static_cast<int>(width * done / total) : width;
        const QString line = QStringLiteral("[%1%2] %3")
                                 .arg(QString(filled, QLatin1Char('#')), QString(width - filled, QLatin1Char('.')),
                                      figures_.Text());
        if (line == lastLine_)
            return;  // the last line again, when the end is both due and forced
        lastLine_ = line;
        lastDraw_.start();
        // On a terminal, \r goes back to the start of the line and \033[K clears what a longer
        // line left behind.
        std::fprintf(stderr, terminal_ ? "\r%s\033[K" : "%s\n", line.toUtf8().constData());
        std::fflush(stderr);
        drawn_ = true;
    }

    void End()
    {
        // The redrawn line has no newline yet, so the next message would run into it. Clearing
        // drawn_ makes a second call harmless: RunUpdateFlow calls this after programming and
        // again after its loop.
        if (drawn_ && terminal_)
            std::fputc('\n', stderr);
        drawn_ = false;
    }

    double Seconds() const { return clock_.elapsed() / 1000.0; }
    void Restart()
    {
        clock_.start();
        started_ = false;
    }

private:
    bool terminal_;
    bool drawn_ = false;
    bool started_ = false;
    SystemTickClock ticks_;
    TransferFigures figures_;
    QElapsedTimer clock_;
    // Invalid until something is drawn, which is how Show() knows not to hold the first line back.
    QElapsedTimer lastDraw_;
    QString lastLine_;
};

// Compares enumerators, so it holds only while UpdateFlow::Step declares its steps in the order in
// which the flow takes them.
bool Reaches(const UpdateFlow::Plan& plan, UpdateFlow::Step step)
{
    return plan.first <= step && step <= plan.last;
}

} // namespace

int RunUpdateFlow(const Settings& settings, FirmwareImage& image, const UpdateFlow::Plan& plan, FlowRun& run)
{
    using Step = UpdateFlow::Step;
    using Failure = UpdateFlow::Failure;
    // Declared ahead of the flow that is given them, so they are destroyed after it.
    SystemTickClock clock;
    TCP_Conn tcp;
    UdpBootLoader socket;
    BootLoaderState state;
    ListaUrzadzen list(clock);
    UpdateFlow flow({tcp, socket, state, image, list, clock, run.attempt});
    ProgrammingSession& session = flow.Session();
    session.chunkTimeout = run.chunkTimeout;

    // The links get the same socket and state as the flow, and the callback brings a loader's
    // reply to this flow's session.
    UpdateLinks links(socket, state, &session, [&session] { session.OnBootLoaderReply(); });
    const bool programs = Reaches(plan, Step::WaitingForLoader);
    // A plan without the loader step leaves the boot-loader port alone. When opening fails, the
    // reason is printed but run.text stays empty.
    if (programs) {
        if (const QString error = OpenBootLoaderSocket(settings, links); !error.isEmpty())
            return Fail(error);
    }

    // Discovery runs only while the flow looks, into the flow's own device
    // list: while the restarted exchange's loader is looked for (it must have
    // stopped answering first) and while the exchange is found again.
    constexpr int discoveryIntervalMs = CliLookIntervalMs;
    // `plan` is const, so the quiet time goes into a copy. With a query every 500 ms it comes to
    // 750 ms; a value below 500 could take the pause between two answers for silence.
    UpdateFlow::Plan road = plan;
    // Gone: a query and a half without an answer from it.
    road.loaderQuietMs = discoveryIntervalMs * 3 / 2;
    // Watching makes sense only after a restart and with a known exchange, since it is that
    // exchange's silence the flow waits for.
    const bool watchesExchange = plan.first == Step::Restarting && plan.exchange.IsValid();
    std::unique_ptr<CliDiscovery> discovery;
    QString discoveryError;
    // Does nothing while discovery is already running. If the socket cannot be opened, the text is
    // kept for the end of the run and the flow is stopped: with NotFoundAgain when the new program
    // has already been started, otherwise with Stopped.
    auto startDiscovery = [&] {
        if (discovery)
            return;
        // Held in a local until the socket is open, so a non-null `discovery` is one that was
        // opened.
        auto opened = std::make_unique<CliDiscovery>(settings, list, clock);
        if (const QString error = opened->Open(discoveryIntervalMs); !error.isEmpty()) {
            discoveryError = error;
            flow.Stop(flow.CurrentStep() == Step::FindingAgain ? Failure::NotFoundAgain : Failure::Stopped);
            return;
        }
        discovery = std::move(opened);
        // Connected before Start(), so that a missing network reported during the start is heard
        // too.
        QObject::connect(&discovery->service, &DiscoveryService::noNetworkChanged, &flow, [&](bool none) {
            if (none)
                flow.Stop(flow.CurrentStep() == Step::FindingAgain ? Failure::NotFoundAgain : Failure::NoNetwork);
        });
        discovery->service.Start();
    };

    ProgressLine progress;
    QStringList lastReport;
    QObject::connect(&flow, &UpdateFlow::loaderQuerySent, [&] {
        // Queries repeat, so a report is printed only when it differs from the last one; the
        // assignment inside the call remembers it.
        if (socket.LastSendReport() != lastReport)
            PrintSendReport(Cli::tr("boot-loader query"), lastReport = socket.LastSendReport());
    });
    QObject::connect(&flow, &UpdateFlow::stepChanged, [&](Step step) {
        // After a restart discovery runs during WaitingForLoader, is closed at the next step that
        // does not look, and is opened afresh for FindingAgain.
        const bool looks = step == Step::FindingAgain || (watchesExchange && step == Step::WaitingForLoader);
        if (!looks && discovery) {
            discovery->service.Stop();
            discovery.reset();
        }
        switch (step) {
        case Step::Checking:
            PrintLine(Cli::tr("Checking that the exchange answers at %1 ...").arg(plan.exchange.ip));
            break;
        case Step::WaitingForLoader:
            // Reaching this step is what shows that the restart command went out. A plan that ends
            // at Restarting does not come here and gets the same words from the success case
            // below.
            if (plan.first == Step::Restarting)
                PrintLine(Cli::tr("Restart command sent to %1.").arg(plan.exchange.ip));
            if (watchesExchange)
                startDiscovery();
            PrintLine(Cli::tr("Firmware %1: program part %2, looking for a boot loader at %3:%4 ...")
                          .arg(image.VersionText(), FirmwareImage::SizeText(image.programSize),
                               settings.bootLoaderAddress)
                          .arg(settings.bootLoaderPort));
            break;
        case Step::FindingAgain:
            PrintLine(Cli::tr("The exchange is starting firmware %1.").arg(image.VersionText()));
            PrintLine(Cli::tr("Waiting for the exchange to answer again ..."));
            startDiscovery();
            break;
        case Step::Uploading:
            // An upload-only plan has not looked for the exchange, so the address comes from the
            // plan; otherwise it is the one where the exchange answered again.
            PrintLine(Cli::tr("Uploading the configuration interface (%1) to %2 ...")
                          .arg(FirmwareImage::SizeText(image.configSize),
                               plan.first == Step::Uploading ? plan.exchange.ip : flow.FoundIp()));
            break;
        default:
            break;
        }
    });
    QObject::connect(&flow, &UpdateFlow::strangerAnswered, [&](const QString& ip, const QByteArray& mac) {
        if (Verbose())
            PrintLine(Cli::tr("another device answers under the exchange's name: %1 (MAC %2); it is not the "
                              "exchange that restarted and gets nothing")
                          .arg(ip, Printable(QString::fromLatin1(mac))));
    });
    QObject::connect(&flow, &UpdateFlow::restartSent, [&] {
        if (!flow.UnconfirmedNote().isEmpty())
            PrintNotice(Cli::tr("warning: restarting without confirmation, as --restart-unconfirmed asks: %1")
                            .arg(Printable(CheckFindingText(flow.LastCheck()))));
    });
    QObject::connect(&flow, &UpdateFlow::uploadFinished, [&] {
        if (flow.Upload().wentPassive)
            PrintNotice(Cli::tr("note: the exchange's data connection in active FTP mode never arrived (a firewall "
                                "on this PC?); the configuration went in passive mode. [Ftp] Passive=1 starts so."));
    });
    QObject::connect(&flow, &UpdateFlow::recordNotWritten, [](const QString& error) {
        PrintNotice(Cli::tr("warning: the service record was not written: %1").arg(error));
    });
    QObject::connect(&flow, &UpdateFlow::loaderLocked, [&] {
        PrintLine(Cli::tr("Boot loader %1 answered; programming ...")
                      .arg(QString::asprintf("%02X%02X", state.loaderId[0], state.loaderId[1])));
        // Time spent looking for a loader is left out of the seconds and the figures, which count
        // from this answer.
        progress.Restart();
    });
    QObject::connect(&flow, &UpdateFlow::progressChanged,
                     [&](qint64 position, qint64 maximum) { progress.Show(position, maximum, session.resendCount); });
    QObject::connect(&flow, &UpdateFlow::programmingEnded, [&] {
        // Only a session that ran to its end within the Programming step gets the closing bar and
        // line; after a stop halfway there is nothing to sum up.
        if (flow.CurrentStep() != Step::Programming || !session.Finished())
            return;
        // Forced, because the last reports may have fallen between two draws and the bar would
        // stop short of the end.
        progress.Show(session.progressPosition, session.progressMaximum, session.resendCount, true);
        progress.End();
        // A failed session prints nothing here; its reason comes from the flow's outcome after the
        // loop.
        if (session.Succeeded())
            PrintLine(Cli::tr("Programmed %1 bytes in %2 s (%3 re-sent); starting the new program ...")
                          .arg(session.progressMaximum)
                          .arg(DecimalText(progress.Seconds(), 1))
                          .arg(session.resendCount));
    });

    QuitOnInterrupt();
    if (programs)
        links.Start();
    QEventLoop loop;
    // Go() may finish the flow before the loop runs, and quit() has no effect on a loop that is
    // not running. Without this flag exec() would then wait for a signal that has already come.
    bool ended = false;
    QObject::connect(&flow, &UpdateFlow::finished, &loop, [&] {
        ended = true;
        loop.quit();
    });
    QTimer interrupts;  // Ctrl-C ends the flow on its normal path
    QObject::connect(&interrupts, &QTimer::timeout, [&] {
        if (Interrupted())
            flow.Stop();
    });
    interrupts.start(100);
    // Takes `road`, the copy that holds the quiet time, and not `plan`.
    flow.Go(road);
    if (!ended)
        loop.exec();
    // The loop can end in the middle of a transfer, after Ctrl-C for example. Timers and links are
    // stopped and the progress line closed before the result is printed.
    interrupts.stop();
    links.Stop();
    session.Timer().stop();
    progress.End();
    if (discovery)
        discovery->service.Stop();
    // Set before the outcome is judged, so the caller gets it after a failure as well.
    run.foundIp = flow.FoundIp();

    // Stores the words for the caller's record and prints the same ones.
    const auto failed = [&run](const QString& text, int code = 1) {
        run.text = text;
        return Fail(text, code);
    };
    // Asked before the outcome, so Ctrl-C decides the result even if the flow finished at that
    // moment. 130 is 128 plus 2, the number of SIGINT, as shells report it.
    if (Interrupted())
        return failed(Cli::tr("interrupted"), 130);
    const UpdateOutcome outcome = flow.Outcome();
    switch (outcome.failure) {
    case Failure::None:
        if (plan.last == Step::Restarting)
            run.text = Cli::tr("Restart command sent to %1.").arg(plan.exchange.ip);
        else if (plan.last == Step::Starting)
            run.text = Cli::tr("The exchange is starting firmware %1.").arg(image.VersionText());
        else
            run.text = UploadEndingText(outcome.uploadEnding);
        PrintLine(run.text);
        return 0;
    // What only the terminal knows adds to these: the address, the port,
    // the interface.
    case Failure::RestartNotTaken:
        return failed(Cli::tr("the exchange at %1:%2 did not take the restart command")
                          .arg(outcome.exchangeIp)
                          .arg(outcome.restartPort));
    case Failure::NoNetwork:
        return failed(NoNetworkText(settings));
    case Failure::NoLoader:
        return failed(Cli::tr("no boot loader answered at %1:%2; is the exchange in its boot loader? %3")
                          .arg(settings.bootLoaderAddress)
                          .arg(settings.bootLoaderPort)
                          .arg(BootLoaderPortHint(socket)));
    case Failure::ExchangeStillAnswers:
        return failed(Cli::tr("boot loader %1 answered while the exchange at %2 still answered discovery; it was "
                              "not taken and nothing was sent to it (did the exchange take the restart command?)")
                          .arg(outcome.heldBackLoader, outcome.exchangeIp));
    case Failure::LoadersContend:
        return failed(Cli::tr("two different boot loaders answered: %1 and %2; no program was sent to either. "
                              "Disconnect the other device and start the update again.")
                          .arg(outcome.contendingLoaders.value(0), outcome.contendingLoaders.value(1)));
    case Failure::RunUnanswered:
        return failed(UpdateOutcomeText(outcome) + run.runLostHint);
    case Failure::Unconfirmed: {
        const TargetCheck::Verdict verdict = outcome.check.verdict;
        QString text = Printable(UpdateOutcomeText(outcome));
        // These two verdicts alone get the hint about --restart-unconfirmed; after another one the
        // text stands by itself.
        if (verdict == TargetCheck::Verdict::NoAnswer || verdict == TargetCheck::Verdict::NeighbourDisagrees)
            text += Cli::tr(" If you know that the device at %1 is the exchange, run the update again with "
                            "--restart-unconfirmed.")
                        .arg(outcome.exchangeIp);
        return failed(text);
    }
    case Failure::Conflict:
    case Failure::UploadUnconfirmed:
    case Failure::LoaderOtherDevice:
        return failed(Printable(UpdateOutcomeText(outcome)));
    case Failure::LoaderUnconfirmed:
        return failed(Printable(UpdateOutcomeText(outcome))
                      + Cli::tr(" If you know that it is the exchange's boot loader, run the update again with "
                                "--restart-unconfirmed."));
    case Failure::NotFoundAgain:
        // Called only to print the cause, with its code ignored; run.text then holds the outcome's
        // words and not the discovery error.
        if (!discoveryError.isEmpty())
            Fail(discoveryError);
        return failed(UpdateOutcomeText(outcome));
    // Stopped by a discovery socket that would not open, the run fails with that text; any other
    // stop leaves the switch and ends as an interrupt.
    case Failure::Stopped:
        if (!discoveryError.isEmpty())
            return failed(discoveryError);
        break;
    default:
        return failed(UpdateOutcomeText(outcome));
    }
    return failed(Cli::tr("interrupted"), 130);
}
