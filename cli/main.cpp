// norvane-cli: discovery and, later, firmware and voice-message work from a
// terminal, over the same libraries as the window.
#include "Cli_common.h"
#include "Cli_discover.h"
#include "Cli_firmware.h"
#include "Cli_history.h"
#include "Cli_network.h"
#include "Cli_update.h"
#include "Cli_voice.h"
#include "Console.h"
#include "Guide.h"
#include "Places.h"
#include "Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <functional>
#include <map>

namespace {

// A function, not a constant: the translation is installed only in main.
QString Usage()
{
    // A translation has to keep the %1: arg() puts the shared settings places there, and without
    // the marker they would be missing from the help.
    return Cli::tr(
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
        "  update FILE.nvf --exchange A --exchange B ... | --all [--yes] [--stop-on-error]\n"
        "                                   several exchanges, one after the other, then a table\n"
        "  voice IN OUT [--gain N] [--start MS] [--end MS]\n"
        "  voice --out-dir DIR IN... [--gain N] [--start MS] [--end MS]\n"
        "                                   make exchange voice messages (WAV, 8 kHz, 8 bits, mono)\n"
        "  history [--last N]               the last update attempts of the service record\n"
        "\n"
        "Options:\n"
        "  --settings FILE   read this settings file instead of the usual one: norvane-service.INI\n"
        "                    beside norvane-service, else %1\n"
        "  --interface NAME  send discovery and boot-loader queries out of this interface only\n"
        "                    (default: every interface that is up; also [Net] Interface)\n"
        "  -v, --verbose     show which interfaces each query went out on, and why one failed\n"
        "  -h, --help        show this help; COMMAND --help shows a command's options\n"
        "\n"
        "--interface and --verbose may also follow the command.\n")
        .arg(Places::SharedSettingsPlaces());
}

} // namespace

int main(int argc, char* argv[])
{
    // Comes before the first text that can be printed, which may already be an error or help from
    // the option handling below.
    Console::WriteUtf8();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("norvane-cli"));
    // Has to run before the first Cli::tr below, since each text is translated at the moment tr is
    // called.
    InstallTranslations(Program::Cli);
    NoteRawArguments(argc, argv);

    // Without the program name, so that once the tool's own options are taken out the command
    // comes first.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    ToolOptions options;
    // A returned value ends the program with that exit code; no value means carry on with what is
    // left in the arguments.
    if (const auto done = TakeToolOptions(arguments, &options))
        return *done;
    SetVerbose(options.verbose);
    // value_or evaluates its argument in any case, so the usual places are searched even when
    // --settings was given. The result may be empty, which stands for no file and leaves every
    // default in force.
    const QString settingsPath = options.settingsPath.value_or(
        Settings::Locate(Settings::ServicePathIn(QCoreApplication::applicationDirPath())));
    // Only a file the user named has to exist. This comes before the help, so --help with a wrong
    // --settings path still ends with exit code 2.
    if (options.settingsPath && !QFileInfo(settingsPath).isFile())
        return Fail(Cli::tr("settings file not found: %1").arg(settingsPath), 2);
    // Handled before the check for a command, because --help alone is a complete call and ends
    // with 0.
    if (options.help) {
        const QString where = settingsPath.isEmpty()
                                  ? Cli::tr("\nSettings: no settings file found; every setting has its default.\n")
                                  : Cli::tr("\nSettings: %1\n").arg(QDir::toNativeSeparators(settingsPath));
        // The technician's guide, in the language of this help.
        const QString guide = Cli::tr("Guide: %1\n").arg(QDir::toNativeSeparators(
            Guide::Page(Guide::FolderBesideProgram(), Guide::Language())));
        std::fputs((Usage() + where + guide).toUtf8().constData(), stdout);
        return 0;
    }
    // Also guards the arguments.first() calls below, which need a non-empty list.
    if (arguments.isEmpty())
        return Fail(Cli::tr("no command given (see --help)"), 2);

    // Every command takes the context and returns the exit code. The names match exactly, letter
    // case included, and a new command needs an entry here as well as in the Usage text.
    const std::map<QString, std::function<int(const CliContext&)>> commands = {
        {QStringLiteral("discover"), CommandDiscover},
        {QStringLiteral("info"), CommandInfo},
        {QStringLiteral("program"), CommandProgram},
        {QStringLiteral("restart"), CommandRestart},
        {QStringLiteral("upload"), CommandUpload},
        {QStringLiteral("update"), CommandUpdate},
        {QStringLiteral("voice"), CommandVoice},
        {QStringLiteral("history"), CommandHistory},
    };
    const auto command = commands.find(arguments.first());
    if (command == commands.end())
        return Fail(Cli::tr("unknown command %1 (see --help)").arg(arguments.first()), 2);

    // An empty path or an unreadable file is no error here: Load then returns the defaults.
    Settings settings = Settings::Load(settingsPath);
    // The option wins over [Net] Interface; when it is empty, the file's choice stands.
    if (!options.interfaceName.isEmpty())
        settings.interfaceName = options.interfaceName;
    // The command's name is still the first of the arguments handed on.
    const CliContext context{arguments, settings, settingsPath};
    return command->second(context);
}
