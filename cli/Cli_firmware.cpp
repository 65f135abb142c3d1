/*
 * Carries out two commands that take one firmware file, and builds the chunk and run time-out
 * options. CommandInfo validates the file and prints what its header says; CommandProgram opens it
 * for programming and hands it to ProgramLoader. That function turns the time-outs into an
 * UpdateFlow plan that runs from waiting for a loader to starting the program, and gives it to
 * RunUpdateFlow. The exit code and the closing words come back the same way and end in
 * FinishAttempt.
 */
#include "Cli_firmware.h"

#include "Cli_flow.h"
#include "Cli_history.h"

#include "Firmware_image.h"
#include "Service_record.h"
#include "Update_limits.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// How long ProgramLoader waits, and what it adds when the run command's
// acknowledgement does not come.
struct LoaderTimes final
{
    int chunkTimeout = UpdateLimits::kChunkTimeoutMs;
    int waitLoader = UpdateLimits::kLoaderWaitMs;  // for a boot loader to answer
    int runTimeout = UpdateLimits::kRunWaitMs;     // for the run command's acknowledgement
    // Empty for the program command, so its message about an unanswered run command gets nothing
    // added.
    QString runLostHint;
};

// Finds a boot loader (querying for up to `waitLoader`), programs the open
// firmware's program part and starts the new program. Prints progress;
// returns 0, or the exit code after printing the reason.
int ProgramLoader(const Settings& settings, FirmwareImage& image, const LoaderTimes& times,
                  ServiceAttempt* attempt = nullptr, QString* text = nullptr);

// info and program take one firmware file.
void TakesFirmwareFile(CommandLine& line)
{
    line.AddArgument(Cli::tr("FILE.nvf"), Cli::tr("The firmware file."));
    // Both commands rely on this count when they take Arguments().first() after parsing.
    line.Expect(1, Cli::tr("one firmware file"));
}

} // namespace

int CommandInfo(const CliContext& context)
{
    CommandLine line(QStringLiteral("info"), Cli::tr("Shows a firmware file's version and sizes and checks it."));
    TakesFirmwareFile(line);
    // A value from Parse() is the exit code of a command that is already over; without one the
    // command goes on.
    if (const auto done = line.Parse(context.arguments))
        return *done;
    const QString path = line.Arguments().first();
    FirmwareImage image;
    const FirmwareResult result = image.ValidateFirmwareFile(path);
    // Without a whole header there are no values to show.
    if (!result.ok && !result.headerRead)
        return FailFirmware(result);
    PrintLine(Cli::tr("File:                 %1").arg(path));
    PrintLine(Cli::tr("Version:              %1").arg(image.VersionText()));
    PrintLine(Cli::tr("Program part:         %1").arg(FirmwareImage::SizeText(image.programSize)));
    PrintLine(Cli::tr("Configuration part:   %1").arg(FirmwareImage::SizeText(image.configSize)));
    // QFileInfo gives 64 bits and SizeText() is handed 32, so the size is capped first: a 5 GiB
    // file counts as 4294967295 bytes, where a bare cast would wrap it to 1 GiB.
    PrintLine(Cli::tr("File size:            %1").arg(FirmwareImage::SizeText(
        static_cast<std::uint32_t>(std::min<qint64>(QFileInfo(path).size(), UINT32_MAX)))));
    // A file with a readable header but a failed check gets this far: its values are printed, then
    // the reason, and the two lines below are left out.
    if (!result.ok)
        return FailFirmware(result);
    PrintLine(Cli::tr("SHA-256:              %1").arg(image.Sha256Text()));
    PrintLine(Cli::tr("Well formed:          yes"));
    return 0;
}

int CommandProgram(const CliContext& context)
{
    CommandLine line(QStringLiteral("program"),
                     Cli::tr("Finds the exchange's boot loader, writes the firmware's program part to it and "
                             "starts the new program. The exchange must already be in its boot loader."));
    const QCommandLineOption chunkTimeout = ChunkTimeoutOption();
    const QCommandLineOption waitLoader(QStringLiteral("wait-loader"),
                                        Cli::tr("How long to look for a boot loader (default %1).")
                                            .arg(UpdateLimits::kLoaderWaitMs),
                                        QStringLiteral("ms"), QString::number(UpdateLimits::kLoaderWaitMs));
    const QCommandLineOption runTimeout = RunTimeoutOption();
    line.AddOptions({chunkTimeout, waitLoader, runTimeout});
    TakesFirmwareFile(line);
    if (const auto done = line.Parse(context.arguments))
        return *done;
    int timeout = 0;
    int waitMs = 0;
    int runMs = 0;
    // The numbers are checked before the file is opened and the attempt begun, so a bad one ends
    // with exit code 2 and starts no entry in the service record.
    if (!line.Number(chunkTimeout, 1, &timeout) || !line.Number(waitLoader, 0, &waitMs)
        || !line.Number(runTimeout, 1, &runMs))
        return Fail(Cli::tr("--chunk-timeout, --wait-loader and --run-timeout need a number of milliseconds"),
                    2);

    const QString path = line.Arguments().first();
    FirmwareImage image;
    if (const FirmwareResult opened = image.OpenForProgramming(path); !opened.ok)
        return FailFirmware(opened);

    // Which exchange answers the loader is not known here: the record gets no name or address.
    ServiceAttempt attempt = StartAttempt(image, QString(), QString());
    QString text;
    // The braces fill LoaderTimes in the order of its fields. The three numbers are all plain
    // ints, so two of them swapped would still compile.
    const int code = ProgramLoader(context.settings, image, {timeout, waitMs, runMs, {}}, &attempt, &text);
    return FinishAttempt(attempt, code, text);
}

// The default goes in twice from one constant: as a number in the help text, and as the value that
// is read when the option is not given.
QCommandLineOption ChunkTimeoutOption()
{
    return {QStringLiteral("chunk-timeout"),
            Cli::tr("Time-out for one chunk's acknowledgement (default %1).").arg(UpdateLimits::kChunkTimeoutMs),
            QStringLiteral("ms"), QString::number(UpdateLimits::kChunkTimeoutMs)};
}

QCommandLineOption RunTimeoutOption()
{
    return {QStringLiteral("run-timeout"),
            Cli::tr("How long to wait for the loader to acknowledge the run command (default %1).")
                .arg(UpdateLimits::kRunWaitMs),
            QStringLiteral("ms"), QString::number(UpdateLimits::kRunWaitMs)};
}

namespace {

// Starting at WaitingForLoader means that no restart command is sent and no discovery runs; ending
// at Starting means that 0 does not promise that the exchange answers again.
int ProgramLoader(const Settings& settings, FirmwareImage& image, const LoaderTimes& times, ServiceAttempt* attempt,
                  QString* text)
{
    UpdateFlow::Plan plan;
    plan.first = UpdateFlow::Step::WaitingForLoader;
    plan.last = UpdateFlow::Step::Starting;
    plan.loaderWaitMs = times.waitLoader;
    plan.runWaitMs = times.runTimeout;
    FlowRun run;
    run.chunkTimeout = times.chunkTimeout;
    run.runLostHint = times.runLostHint;
    run.attempt = attempt;
    const int code = RunUpdateFlow(settings, image, plan, run);
    // Copied on failure too. It is empty when the boot-loader socket could not be opened, and
    // FinishAttempt then records the exit code in its place.
    if (text != nullptr)
        *text = run.text;
    return code;
}

} // namespace
