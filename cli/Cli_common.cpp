/*
 * Holds what the commands share: printing, the reaction to interrupts, and two stages of
 * command-line parsing. TakeToolOptions first strips the tool's own options from the argument
 * list, and a CommandLine then parses what remains for one command; both return an exit code when
 * the program should end and nullopt when it should go on. Notices go to standard error and
 * results to standard output, so piped results stay free of them. Interrupt state lives in two
 * atomics, while registered actions run later, just before the event loop is told to quit.
 */
#include "Cli_common.h"

#include "Console.h"

#include "Firmware_image.h"
#include "Translations.h"
#include "Visible_text.h"

#include <QCoreApplication>

#include <atomic>
#include <functional>
#include <vector>

namespace {

std::atomic<bool> interrupted{false};
std::atomic<int> interruptSignal{0};
std::vector<std::function<void()>>& InterruptActions()
{
    static std::vector<std::function<void()>> actions;
    return actions;
}

void NoteInterrupt(int signal)
{
    // The number goes in before the flag, so code that sees Interrupted() return true does not
    // read the initial 0 from InterruptSignal().
    interruptSignal = signal;
    interrupted = true;
}

} // namespace

void PrintNotice(const QString& text)
{
    std::fprintf(stderr, "norvane-cli: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
}

int Fail(const QString& reason, int code)
{
    PrintNotice(reason);
    return code;
}

int FailFirmware(const FirmwareResult& result)
{
    // One arg() call fills in both texts, so a "%2" inside the first is not taken for a
    // placeholder.
    return Fail(QStringLiteral("%1 (%2)").arg(result.text, result.caption));
}



void PrintLine(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    // Piped output is usually block-buffered; without the flush a reader would get the lines late.
    std::fflush(stdout);
}

QString DecimalText(double value, int decimals)
{
    // The language InstallTranslations chose: a decimal comma in Polish, a
    // plain point without grouping otherwise.
    const QLocale chosen = ChosenLocale();
    return (chosen.language() == QLocale::Polish ? chosen : QLocale::c()).toString(value, 'f', decimals);
}

QString Printable(const QString& text)
{
    return VisibleText(text);
}

namespace {

QStringList& UndecodableList()
{
    static QStringList list;
    return list;
}

} // namespace

void NoteRawArguments(int argc, char** argv)
{
    UndecodableList() = Console::UndecodableArguments(argc, argv);
}

bool Undecodable(const QString& argument)
{
    return UndecodableList().contains(argument);
}

void QuitOnInterrupt()
{
    Console::CatchInterrupts(NoteInterrupt, [] {
        // Runs in registration order. An action must not call OnInterrupt, since growing the
        // vector would invalidate this loop.
        for (const auto& action : InterruptActions())
            action();
        QCoreApplication::quit();
    });
}

bool Interrupted()
{
    return interrupted;
}

int InterruptSignal()
{
    return interruptSignal;
}

void OnInterrupt(std::function<void()> action)
{
    // Actions are never removed, so whatever one captures has to stay valid as long as the event
    // loop can deliver an interrupt.
    InterruptActions().push_back(std::move(action));
}

std::optional<int> TakeToolOptions(QStringList& arguments, ToolOptions* options)
{
    // The network options, wherever they stand before a lone "--": what
    // follows it are names, however they begin.
    for (qsizetype i = 0; i < arguments.size();) {
        // This reference does not survive the removals below, so values are copied out first.
        // After a removal i stays put, because the next argument has moved into its place.
        const QString& a = arguments[i];
        if (a == QLatin1String("--"))
            break;
        if (a == QLatin1String("--verbose") || a == QLatin1String("-v")) {
            options->verbose = true;
            arguments.removeAt(i);
        } else if (a == QLatin1String("--interface")) {
            if (i + 1 >= arguments.size())
                return Fail(Cli::tr("--interface needs an interface name"), 2);
            options->interfaceName = arguments[i + 1];
            arguments.remove(i, 2);
        } else if (a.startsWith(QLatin1String("--interface="))) {
            // 12 is the length of "--interface=", so "--interface=eth0" yields "eth0".
            options->interfaceName = a.mid(12);
            arguments.removeAt(i);
        } else {
            ++i;
        }
    }
    // Reads leading options only: "--settings a.ini discover --wait 500" leaves "discover --wait
    // 500" for the command's own parser.
    while (!arguments.isEmpty() && arguments.first().startsWith(QLatin1Char('-'))) {
        const QString option = arguments.takeFirst();
        if (option == QLatin1String("-h") || option == QLatin1String("--help"))
            options->help = true;
        else if (option == QLatin1String("--settings") && arguments.isEmpty())
            return Fail(Cli::tr("--settings needs a file name"), 2);
        else if (option == QLatin1String("--settings"))
            options->settingsPath = arguments.takeFirst();
        else if (option.startsWith(QLatin1String("--settings=")))
            options->settingsPath = option.mid(11);
        else
            return Fail(Cli::tr("unknown option %1 (see --help)").arg(option), 2);
    }
    return std::nullopt;
}

CommandLine::CommandLine(const QString& command, const QString& description) : command_(command)
{
    parser_.setApplicationDescription(description);
}

void CommandLine::AddOptions(const QList<QCommandLineOption>& options)
{
    parser_.addOptions(options);
}

void CommandLine::AddHelp()
{
    // Qt's own help option keeps its English text under Polish.
    if (!help_)
        parser_.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, Cli::tr("Shows this help.")));
    help_ = true;
}

void CommandLine::AddArgument(const QString& name, const QString& description)
{
    parser_.addPositionalArgument(name, description);
    names_ << name;
}

void CommandLine::Expect(qsizetype count, const QString& what)
{
    expected_ = count;
    // The names are joined now, so AddArgument calls have to come before an Expect that gives no
    // text.
    what_ = what.isEmpty() ? names_.join(QLatin1Char(' ')) : what;
}

std::optional<int> CommandLine::Parse(const QStringList& arguments)
{
    AddHelp();
    // Unlike process(), parse() does not end the program on an error, so the exit code stays with
    // the caller.
    if (!parser_.parse(arguments))
        return Fail(parser_.errorText(), 2);
    if (parser_.isSet(QStringLiteral("help"))) {
        // The usage line names the command the way it is typed, not by the
        // path the program was started from.
        QString help = parser_.helpText();
        const qsizetype usageEnd = help.indexOf(QLatin1Char('\n'));
        const QString program = QCoreApplication::arguments().constFirst();
        // Searching backwards from the first line break keeps the match in the usage line, even if
        // the description repeats the program's path.
        const qsizetype at = help.lastIndexOf(program, usageEnd);
        if (at >= 0) {
            const QString name = QStringLiteral("norvane-cli ") + command_;
            help.replace(at, program.size(), name);
            if (!synopsis_.isEmpty()) {
                const qsizetype from = at + name.size();
                help.replace(from, help.indexOf(QLatin1Char('\n'), from) - from, QLatin1Char(' ') + synopsis_);
            }
        }
        PrintLine(help);
        return 0;
    }
    const QStringList given = parser_.positionalArguments();
    // Without an Expect call expected_ is empty and unequal to 0, so any number of arguments
    // passes.
    if (expected_ == 0 && !given.isEmpty())
        return Fail(Cli::tr("%1 takes no arguments: %2").arg(command_, given.first()), 2);
    if (expected_ && given.size() != *expected_)
        return Fail(Cli::tr("%1 needs %2 (see norvane-cli %1 --help)").arg(command_, what_), 2);
    return std::nullopt;
}

bool CommandLine::Number(const QCommandLineOption& option, int least, int* value) const
{
    bool ok = false;
    *value = parser_.value(option).toInt(&ok);
    // toInt gives 0 for text that is no number or overflows, so *value is overwritten even when
    // the answer is false.
    return ok && *value >= least;
}
