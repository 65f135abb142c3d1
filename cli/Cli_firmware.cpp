#include "Cli_common.h"
#include "Cli_flow.h"

#include "Firmware_image.h"
#include "Service_record.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

namespace {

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

int ProgramLoader(const Settings& settings, FirmwareImage& image, const LoaderTimes& times)
{
    UpdateFlow::Plan plan;
    plan.first = UpdateFlow::Step::WaitingForLoader;
    plan.last = UpdateFlow::Step::Starting;
    plan.loaderWaitMs = times.waitLoader;
    plan.runWaitMs = times.runTimeout;
    FlowRun run;
    run.chunkTimeout = times.chunkTimeout;
    run.runLostHint = times.runLostHint;
    return RunUpdateFlow(settings, image, plan, run);
}
