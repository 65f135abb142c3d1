#include "Cli_common.h"
#include "Cli_network.h"

#include "Boot_loader_globals.h"
#include "Firmware_image.h"
#include "Programming_session.h"
#include "Service_record.h"
#include "Tick_clock.h"
#include "Transfer_figures.h"
#include "Udp_boot_loader.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

// Label texts use CR LF; a terminal wants plain line ends.
QString Plain(const QString& text)
{
    QString plain = text;
    return plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

int FailFirmware(const FirmwareResult& result)
{
    return Fail(QStringLiteral("%1 (%2)").arg(result.text, result.caption));
}

bool ParseCommand(QCommandLineParser& parser, const CliContext& context, const QString& name, int files,
                  int* status)
{
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("FILE.nvf"), QStringLiteral("The firmware file."));
    if (!parser.parse(context.arguments)) {
        *status = Fail(parser.errorText(), 2);
        return false;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        PrintLine(parser.helpText().replace(QCoreApplication::applicationName(),
                                            QStringLiteral("norvane-cli ") + name));
        *status = 0;
        return false;
    }
    if (parser.positionalArguments().size() != files) {
        *status = Fail(QStringLiteral("%1 needs one firmware file (see norvane-cli %1 --help)").arg(name), 2);
        return false;
    }
    return true;
}

// One line of progress with the live transfer figures: redrawn in place on
// a terminal as often as the figures say, otherwise a new line at most once
// a second.
class ProgressLine final
{
public:
    ProgressLine() : terminal_(::isatty(STDERR_FILENO) != 0) { clock_.start(); }

    void Show(qint64 done, qint64 total, int resends, bool force = false)
    {
        const std::uint32_t now = ticks_.Now();
        if (!started_) {
            figures_.Start(now, total);
            started_ = true;
        }
        figures_.Update(now, done, resends);
        const bool due = figures_.Due(now);
        if (!force && !due)
            return;
        if (!force && !terminal_ && lastDraw_.isValid() && lastDraw_.elapsed() < 1000 && done < total)
            return;
        constexpr int width = 30;
        const int filled = total > 0 ? static_cast<int>(width * done / total) : width;
        const QString line = QStringLiteral("[%1%2] %3")
                                 .arg(QString(filled, QLatin1Char('#')), QString(width - filled, QLatin1Char('.')),
                                      figures_.Text());
        if (line == lastLine_)
            return;  // the last line again, when the end is both due and forced
        lastLine_ = line;
        lastDraw_.start();
        std::fprintf(stderr, terminal_ ? "\r%s\033[K" : "%s\n", line.toUtf8().constData());
        std::fflush(stderr);
        drawn_ = true;
    }

    void End()
    {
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
    QElapsedTimer lastDraw_;
    QString lastLine_;
};

} // namespace

int CommandInfo(const CliContext& context)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows a firmware file's version and sizes and checks it."));
    int status = 0;
    if (!ParseCommand(parser, context, QStringLiteral("info"), 1, &status))
        return status;
    const QString path = parser.positionalArguments().first();
    FirmwareImage image;
    const FirmwareResult result = image.ValidateFirmwareFile(path);
    // Without a whole header there are no values to show.
    if (!result.ok && !result.headerRead)
        return FailFirmware(result);
    PrintLine(QStringLiteral("File:                 %1").arg(path));
    PrintLine(QStringLiteral("Version:              %1").arg(image.VersionText()));
    PrintLine(QStringLiteral("Program part:         %1").arg(FirmwareImage::SizeText(image.programSize)));
    PrintLine(QStringLiteral("Configuration part:   %1").arg(FirmwareImage::SizeText(image.configSize)));
    PrintLine(QStringLiteral("File size:            %1").arg(FirmwareImage::SizeText(
        static_cast<std::uint32_t>(std::min<qint64>(QFileInfo(path).size(), UINT32_MAX)))));
    if (!result.ok)
        return FailFirmware(result);
    PrintLine(QStringLiteral("SHA-256:              %1").arg(image.Sha256Text()));
    PrintLine(QStringLiteral("Well formed:          yes"));
    return 0;
}

int CommandProgram(const CliContext& context)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Finds the exchange's boot loader, writes the firmware's program part to it and starts "
                       "the new program. The exchange must already be in its boot loader."));
    const QCommandLineOption chunkTimeout(QStringLiteral("chunk-timeout"),
                                          QStringLiteral("Time-out for one chunk's acknowledgement (default 5000)."),
                                          QStringLiteral("ms"), QString::number(ProgrammingSession::kChunkTimeoutMs));
    const QCommandLineOption waitLoader(QStringLiteral("wait-loader"),
                                        QStringLiteral("How long to look for a boot loader (default 60000)."),
                                        QStringLiteral("ms"), QStringLiteral("60000"));
    const QCommandLineOption runTimeout = RunTimeoutOption();
    parser.addOptions({chunkTimeout, waitLoader, runTimeout});
    int status = 0;
    if (!ParseCommand(parser, context, QStringLiteral("program"), 1, &status))
        return status;
    bool timeoutOk = false;
    bool waitOk = false;
    bool runOk = false;
    const int timeout = parser.value(chunkTimeout).toInt(&timeoutOk);
    const int waitMs = parser.value(waitLoader).toInt(&waitOk);
    const int runMs = parser.value(runTimeout).toInt(&runOk);
    if (!timeoutOk || timeout <= 0 || !waitOk || waitMs < 0 || !runOk || runMs <= 0)
        return Fail(QStringLiteral("--chunk-timeout, --wait-loader and --run-timeout need a number of milliseconds"),
                    2);

    const QString path = parser.positionalArguments().first();
    FirmwareImage image;
    if (const FirmwareResult opened = image.OpenForProgramming(path); !opened.ok)
        return FailFirmware(opened);

    // Which exchange answers the loader is not known here: the record gets no name or address.
    ServiceEntry entry = StartAttempt(image, QString(), QString());
    return FinishAttempt(entry, ProgramLoader(context.settings, image, {timeout, waitMs, runMs, {}}),
                         QStringLiteral("The exchange is starting firmware %1.").arg(image.VersionText()));
}

QCommandLineOption RunTimeoutOption()
{
    return {QStringLiteral("run-timeout"),
            QStringLiteral("How long to wait for the loader to acknowledge the run command (default 5000)."),
            QStringLiteral("ms"), QStringLiteral("5000")};
}

int ProgramLoader(const Settings& settings, FirmwareImage& image, const LoaderTimes& times, const QString& restartedIp)
{
    const int timeout = times.chunkTimeout;
    const int waitMs = times.waitLoader;
    UdpBootLoader socket;
    if (const QString error = OpenBootLoaderSocket(settings, socket); !error.isEmpty())
        return Fail(error);
    if (!restartedIp.isEmpty())
        socket.PreferInterfaceFor(restartedIp);
    SystemTickClock clock;
    BootLoaderState state;
    ProgrammingSession session(socket, state, image, clock);
    session.chunkTimeout = timeout;
    BootLoaderReceiver receiver(socket, state, &session, [&session] { session.OnBootLoaderReply(); });
    QuitOnInterrupt();

    enum class Stage { Searching, Programming, Running, Done };
    Stage stage = Stage::Searching;
    int result = 1;
    QString failure;
    ProgressLine progress;
    auto finish = [&](int code, const QString& reason) {
        stage = Stage::Done;
        result = code;
        failure = reason;
        QCoreApplication::quit();
    };

    PrintLine(QStringLiteral("Firmware %1: program part %2, looking for a boot loader at %3:%4 ...")
                  .arg(image.VersionText(), FirmwareImage::SizeText(image.programSize), settings.bootLoaderAddress)
                  .arg(settings.bootLoaderPort));

    QTimer repeat;  // queries while no loader answers, then the run command until it is acknowledged
    QObject::connect(&repeat, &QTimer::timeout, [&] {
        if (stage == Stage::Searching)
            session.SendQuery();
        else if (stage == Stage::Running)
            session.SendRun();
    });
    QElapsedTimer searching;
    searching.start();
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [&] {
        if (stage == Stage::Searching)
            finish(1, QStringLiteral("no boot loader answered at %1:%2; is the exchange in its boot loader? %3")
                          .arg(settings.bootLoaderAddress)
                          .arg(settings.bootLoaderPort)
                          .arg(BootLoaderPortHint(socket)));
        else if (stage == Stage::Running)
            // The command may have arrived and only its answer got lost.
            finish(1, QStringLiteral("the program was written, but the loader did not acknowledge the run command; "
                                     "the exchange may already be running the new firmware")
                          + times.runLostHint);
    });

    QObject::connect(&session, &ProgrammingSession::progressChanged,
                     [&](qint64 position, qint64 maximum) { progress.Show(position, maximum, session.resendCount); });
    auto checkFinished = [&] {
        if (stage != Stage::Programming || !session.Finished())
            return;
        progress.Show(session.progressPosition, session.progressMaximum, session.resendCount, true);
        progress.End();
        if (!session.Succeeded()) {
            finish(1, Plain(session.labelProgramming).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified());
            return;
        }
        PrintLine(QStringLiteral("Programmed %1 bytes in %2 s (%3 re-sent); starting the new program ...")
                      .arg(session.progressMaximum)
                      .arg(progress.Seconds(), 0, 'f', 1)
                      .arg(session.resendCount));
        stage = Stage::Running;
        session.SendRun();
        repeat.start(std::min(1000, times.runTimeout));
        giveUp.start(times.runTimeout);
    };
    QObject::connect(&session, &ProgrammingSession::pageRefreshNeeded, [&] {
        if (stage == Stage::Searching && state.LoaderLocked()) {
            PrintLine(QStringLiteral("Boot loader %1 answered; programming ...")
                          .arg(QString::asprintf("%02X%02X", state.loaderId[0], state.loaderId[1])));
            stage = Stage::Programming;
            repeat.stop();
            giveUp.stop();
            // Start once the reply handler has returned: it still answers the
            // locking reply with a query, and a run started inside it would
            // have its first chunk's answer overtaken by that query.
            QTimer::singleShot(0, [&] {
                progress.Restart();
                session.BeginRun();
                checkFinished();  // an empty program part is finished at once
            });
            return;
        }
        checkFinished();
    });
    QObject::connect(&session, &ProgrammingSession::runAcknowledged, [&] {
        if (stage == Stage::Running)
            finish(0, QString());
    });

    // The first query's way out, and again whenever it changes.
    QStringList lastReport;
    QObject::connect(&repeat, &QTimer::timeout, [&] {
        if (socket.LastSendReport() != lastReport)
            PrintSendReport(QStringLiteral("boot-loader query"), lastReport = socket.LastSendReport());
    });
    receiver.Start();
    session.SendQuery();
    PrintSendReport(QStringLiteral("boot-loader query"), lastReport = socket.LastSendReport());
    if (socket.NoNetwork()) {
        receiver.Stop();
        return Fail(NoNetworkText(settings));
    }
    repeat.start(static_cast<int>(ProgrammingSession::kQueryRepeatMs));
    giveUp.start(waitMs);
    QCoreApplication::exec();
    receiver.Stop();
    session.Timer().stop();
    progress.End();

    if (stage != Stage::Done)
        return Fail(QStringLiteral("interrupted"), 130);
    if (result != 0)
        return Fail(failure, result);
    PrintLine(QStringLiteral("The exchange is starting firmware %1.").arg(image.VersionText()));
    return 0;
}
