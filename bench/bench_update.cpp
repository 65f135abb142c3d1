// A whole `norvane-cli update` against the simulated exchange, against its
// floor: the exchange's own delays (its restart into the loader, its start
// after Run) + programming at the loader's measured pace + the upload.
//
// Run it in a private network namespace (scripts/in-private-netns): the
// simulator listens on loopback only, and so does everything the tool sends.

#include "Bench_support.h"

#include "../tests/firmware/Firmware_fixture.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <cstring>

namespace {

// The two delays are used twice: ExchangeArguments passes them to the simulator, and main adds the
// same values to the floor. A delay changed on one side only would make the ratio meaningless.
struct Options final
{
    int programBytes = 48000;
    int configBytes = 30000;
    int restartMs = 2000;  // the exchange's restart into its loader
    int runMs = 3000;      // from Run until it answers discovery again
    int runs = 3;
    bool lines = true;     // the update's lines with their times
};

// One started simulator: its ports as it printed them.
class Sim final
{
public:
    // Stopping in the destructor ties the process to the scope: main's inner blocks end one
    // simulator before the next one starts, and an early return leaves none running.
    ~Sim() { Stop(); }

    // Returns true once the simulator has printed "ready" after a discovery port other than zero.
    // Until then the ports are not usable, so Settings() is to be called only after this has
    // succeeded.
    bool Start(const QStringList& arguments)
    {
        process_.setProgram(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("norvane-exchange-sim")));
        process_.setArguments(QStringList{QStringLiteral("--discovery-port"), QStringLiteral("0")} + arguments);
        process_.setStandardErrorFile(QProcess::nullDevice());  // the FTP server's log
        process_.start();
        if (!process_.waitForStarted(30000))
            return false;
        // Lines already buffered are looked for first, because waitForReadyRead reports new data
        // only and would sit out its time on a line that has come. The 30 seconds apply to each
        // wait, not to the whole start.
        while (process_.canReadLine() || process_.waitForReadyRead(30000)) {
            while (process_.canReadLine()) {
                const QByteArray line = process_.readLine().trimmed();
                // Takes the number after the word, so "loader 4100" gives 4100; text that is not a
                // number gives 0.
                const auto port = [&line](const char* word) {
                    return static_cast<quint16>(line.mid(qsizetype(std::strlen(word))).toUInt());
                };
                // The ports come one to a line, in any order before "ready". A "restart" line
                // counts only with a single space, so a longer message that begins with the same
                // word cannot overwrite the port. "ftp unavailable" leaves the FTP port at 0.
                if (line.startsWith("discovery "))
                    discovery = port("discovery ");
                else if (line.startsWith("loader "))
                    loader = port("loader ");
                else if (line.startsWith("restart ") && line.count(' ') == 1)
                    restart = port("restart ");
                else if (line.startsWith("ftp ") && line != "ftp unavailable")
                    ftp = port("ftp ");
                else if (line == "ready")
                    return discovery != 0;
            }
        }
        // Reached when a wait brings nothing more, by timeout or because the process ended before
        // "ready".
        return false;
    }

    void Stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        // Asks for an orderly end first and kills only after 5 seconds; the second wait lets the
        // killed process be collected.
        process_.write("quit\n");
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(2000);
        }
    }

    // The tool's settings for this one simulator. The ports change with each start, so main writes
    // the file anew before each run of the tool.
    QByteArray Settings() const
    {
        return "[Net]\nDiscoveryAddress=127.0.0.1\nDiscoveryPort=" + QByteArray::number(discovery)
               + "\nAddress=127.0.0.1\nBootLoaderPort=" + QByteArray::number(loader) + "\nRestartPort="
               + QByteArray::number(restart) + "\n[Ftp]\nPort=" + QByteArray::number(ftp) + "\n";
    }

    // Each stays 0 until its line has been read.
    quint16 discovery = 0;
    quint16 loader = 0;
    quint16 restart = 0;
    quint16 ftp = 0;

private:
    QProcess process_;
};

struct CliRun final
{
    int exitCode = -1;
    double seconds = 0;
    QList<QPair<double, QByteArray>> lines;  // each with the time it came, from the start
    QByteArray all;
};

// Runs the tool to its end, stamping each line as it is read. The exit code is -1 if the tool
// crashed or was killed at the time limit.
CliRun RunCli(const QString& settings, const QStringList& arguments, const QString& stateDir)
{
    CliRun run;
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_STATE_HOME"), stateDir);
    // ProgrammedSeconds looks for English words in the output, so the language must not follow the
    // caller's environment.
    environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    cli.setProcessEnvironment(environment);
    // With both channels merged, error text keeps its place and time among the other lines, and
    // shows up in the failure messages.
    cli.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    // Started before the process, so the tool's own start-up counts in the measured seconds.
    clock.start();
    cli.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("norvane-cli")),
              QStringList{QStringLiteral("--settings"), settings} + arguments);
    QByteArray pending;
    // Cuts the output into lines and leaves an unfinished one in pending for the next call. A
    // carriage return also ends a line when no newline is waiting; blank lines are dropped.
    const auto take = [&] {
        pending += cli.readAll();
        qsizetype end = 0;
        while ((end = pending.indexOf('\n')) >= 0 || (end = pending.indexOf('\r')) >= 0) {
            const QByteArray line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (!line.isEmpty()) {
                run.lines.append({clock.nsecsElapsed() / 1e9, line});
                run.all += line + '\n';
            }
        }
    };
    while (cli.state() != QProcess::NotRunning) {
        // The short wait brings the loop round to the time limit of five minutes even when the
        // tool is silent.
        cli.waitForReadyRead(20);
        take();
        if (clock.elapsed() > 300000) {
            cli.kill();
            break;
        }
    }
    cli.waitForFinished(5000);
    run.seconds = clock.nsecsElapsed() / 1e9;
    // Picks up what arrived between the last read and the exit.
    take();
    run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    return run;
}

QStringList ExchangeArguments(const Options& o)
{
    return {QStringLiteral("--exchange"), QStringLiteral("CENTRALA 1,00:1A:2B:3C:4D:01,127.0.0.2"),
            QStringLiteral("--loader-port"), QStringLiteral("0"), QStringLiteral("--restart-port"),
            QStringLiteral("0"), QStringLiteral("--ftp-port"), QStringLiteral("0"),
            QStringLiteral("--program-size"), QString::number(o.programBytes),
            QStringLiteral("--loader-after"), QString::number(o.restartMs),
            QStringLiteral("--back-after"), QString::number(o.runMs)};
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    return FirmwareFixture::Write(path, bytes);
}

// The programming run: from the loader's lock to the end of the run, by the
// times its lines came.
double ProgrammedSeconds(const CliRun& run)
{
    // Negative means no lock seen yet. A repeated lock line restarts the span: locks at 2.0 and
    // 3.5 with "Programmed" at 9.5 give 6.0. Without both lines in order the result is -1, which
    // main treats as a failure.
    double locked = -1;
    for (const auto& [at, line] : run.lines) {
        if (line.contains("answered; programming"))
            locked = at;
        else if (line.startsWith("Programmed ") && locked >= 0)
            return at - locked;
    }
    return -1;
}

} // namespace

// Failures end with exit code 0 too; the outcome is in the printed TARGET MISSED.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        // Steps i over the value it takes, so the loop does not read it as an option. An option at
        // the very end keeps its default.
        const auto number = [&](int* value) {
            if (i + 1 < args.size())
                *value = args[++i].toInt();
        };
        if (args[i] == QStringLiteral("--program"))
            number(&o.programBytes);
        else if (args[i] == QStringLiteral("--config"))
            number(&o.configBytes);
        else if (args[i] == QStringLiteral("--restart-ms"))
            number(&o.restartMs);
        else if (args[i] == QStringLiteral("--run-ms"))
            number(&o.runMs);
        else if (args[i] == QStringLiteral("--runs"))
            number(&o.runs);
        else if (args[i] == QStringLiteral("--quiet"))
            o.lines = false;
        else {
            std::fprintf(stderr,
                         "usage: bench_update [--program BYTES] [--config BYTES] [--restart-ms MS] [--run-ms MS] "
                         "[--runs N] [--quiet]\n");
            return 0;
        }
    }

    QTemporaryDir dir;
    FirmwareFixture fixture;
    fixture.program = FirmwareFixture::Random(o.programBytes, 29);
    fixture.config = FirmwareFixture::Random(o.configBytes, 30);
    const QString firmware = dir.filePath(QStringLiteral("fw.nvf"));
    if (!WriteFile(firmware, fixture.Bytes())) {
        std::printf("cannot write the firmware file\nTARGET MISSED\n");
        return 0;
    }
    const QString settings = dir.filePath(QStringLiteral("norvane-service.INI"));
    const QString state = dir.filePath(QStringLiteral("state"));
    QDir().mkpath(state);

    std::printf("update of %d + %d bytes; the exchange restarts in %d ms and starts in %d ms; %d runs\n",
                o.programBytes, o.configBytes, o.restartMs, o.runMs, o.runs);
    std::vector<double> wholes, floors, ratios;
    for (int run = 0; run < o.runs; ++run) {
        // The floor's parts: the program part written to a loader that is
        // already up, and the upload alone, each on a fresh simulator.
        double programSeconds = -1;
        {
            Sim sim;
            if (!sim.Start(ExchangeArguments(o) + QStringList{QStringLiteral("--loader")})
                || !WriteFile(settings, sim.Settings())) {
                std::printf("the simulator did not start\nTARGET MISSED\n");
                return 0;
            }
            // Only the span between two of its lines is used, which leaves out the tool's start-up
            // and its search for the loader.
            const CliRun programmed = RunCli(settings, {QStringLiteral("program"), firmware}, state);
            programSeconds = ProgrammedSeconds(programmed);
            if (programmed.exitCode != 0 || programSeconds < 0) {
                std::printf("program failed:\n%s\nTARGET MISSED\n", programmed.all.constData());
                return 0;
            }
        }
        double uploadSeconds = -1;
        {
            Sim sim;
            if (!sim.Start(ExchangeArguments(o)) || !WriteFile(settings, sim.Settings())) {
                std::printf("the simulator did not start\nTARGET MISSED\n");
                return 0;
            }
            const CliRun uploaded =
                RunCli(settings, {QStringLiteral("upload"), firmware, QStringLiteral("127.0.0.2")}, state);
            if (uploaded.exitCode != 0) {
                std::printf("upload failed:\n%s\nTARGET MISSED\n", uploaded.all.constData());
                return 0;
            }
            // The upload counts whole, from process start to exit.
            uploadSeconds = uploaded.seconds;
        }
        Sim sim;
        if (!sim.Start(ExchangeArguments(o)) || !WriteFile(settings, sim.Settings())) {
            std::printf("the simulator did not start\nTARGET MISSED\n");
            return 0;
        }
        const CliRun update = RunCli(
            settings, {QStringLiteral("update"), firmware, QStringLiteral("--exchange"), QStringLiteral("CENTRALA 1")},
            state);
        if (update.exitCode != 0) {
            std::printf("update failed:\n%s\nTARGET MISSED\n", update.all.constData());
            return 0;
        }
        // With the default delays, 6 s of programming and 1 s of upload, the floor is 5 + 6 + 1 =
        // 12 s; an update of 12.6 s then gives a ratio of 1.05.
        const double floor = (o.restartMs + o.runMs) / 1000.0 + programSeconds + uploadSeconds;
        std::printf("run %d: update %.2f s; floor %.2f s (delays %.2f + programming %.2f + upload %.2f); "
                    "ratio %.3f\n",
                    run + 1, update.seconds, floor, (o.restartMs + o.runMs) / 1000.0, programSeconds, uploadSeconds,
                    update.seconds / floor);
        if (o.lines && run == 0) {
            for (const auto& [at, line] : update.lines)
                std::printf("  %6.2f  %s\n", at, line.constData());
        }
        wholes.push_back(update.seconds);
        floors.push_back(floor);
        ratios.push_back(update.seconds / floor);
    }
    // The median of the runs' own ratios, each against the floor measured beside it, so it need
    // not equal the two printed medians divided.
    const double ratio = bench::Median(ratios);
    std::printf("median: update %.2f s, floor %.2f s, ratio %.3f (target at most 1.10)\n", bench::Median(wholes),
                bench::Median(floors), ratio);
    if (ratio > 1.10)
        std::printf("TARGET MISSED\n");
    return 0;
}
