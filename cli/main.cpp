// norvane-cli: discovery and, later, firmware and voice-message work from a
// terminal, over the same libraries as the window.
#include "Cli_common.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <functional>
#include <map>

namespace {

const char* const kUsage =
    "Usage: norvane-cli [--settings FILE] COMMAND [options]\n"
    "\n"
    "Service tool for the Norvane exchange, from a terminal.\n"
    "\n"
    "Commands:\n"
    "  discover [--watch] [--wait MS]   list the exchanges answering on the network\n"
    "  info FILE.nvf                    show a firmware file's version, sizes and SHA-256, and check it\n"
    "  program FILE.nvf [--chunk-timeout MS] [--wait-loader MS] [--run-timeout MS]\n"
    "                                   write the firmware to an exchange in its boot loader\n"
    "  restart IP                       restart the exchange at IP into its boot loader\n"
    "  upload FILE.nvf IP               upload the configuration interface to the exchange at IP\n"
    "  update FILE.nvf --exchange NAME  the whole update: restart, program, run, find again, upload\n"
    "  voice IN OUT [--gain N] [--start MS] [--end MS]\n"
    "                                   make an exchange voice message (WAV, 8 kHz, 8 bits, mono)\n"
    "\n"
    "Options:\n"
    "  --settings FILE   read this settings file instead of the one beside norvane-service\n"
    "  -h, --help        show this help; COMMAND --help shows a command's options\n";

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("norvane-cli"));

    QStringList arguments = QCoreApplication::arguments().mid(1);
    QString settingsPath = Settings::ServicePathIn(QCoreApplication::applicationDirPath());
    bool explicitSettings = false;
    while (!arguments.isEmpty() && arguments.first().startsWith(QLatin1Char('-'))) {
        const QString option = arguments.takeFirst();
        if (option == QLatin1String("-h") || option == QLatin1String("--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (option == QLatin1String("--settings") && !arguments.isEmpty()) {
            settingsPath = arguments.takeFirst();
            explicitSettings = true;
        } else if (option.startsWith(QLatin1String("--settings="))) {
            settingsPath = option.mid(11);
            explicitSettings = true;
        } else {
            return Fail(QStringLiteral("unknown option %1 (see --help)").arg(option), 2);
        }
    }
    if (arguments.isEmpty())
        return Fail(QStringLiteral("no command given (see --help)"), 2);
    if (explicitSettings && !QFileInfo(settingsPath).isFile())
        return Fail(QStringLiteral("settings file not found: %1").arg(settingsPath), 2);

    const std::map<QString, std::function<int(const CliContext&)>> commands = {
        {QStringLiteral("discover"), CommandDiscover},
        {QStringLiteral("info"), CommandInfo},
        {QStringLiteral("program"), CommandProgram},
        {QStringLiteral("restart"), CommandRestart},
        {QStringLiteral("upload"), CommandUpload},
        {QStringLiteral("update"), CommandUpdate},
        {QStringLiteral("voice"), CommandVoice},
    };
    const auto command = commands.find(arguments.first());
    if (command == commands.end())
        return Fail(QStringLiteral("unknown command %1 (see --help)").arg(arguments.first()), 2);

    const CliContext context{arguments, Settings::Load(settingsPath), settingsPath};
    return command->second(context);
}
