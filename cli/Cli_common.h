#pragma once

#include "Settings.h"
#include "Update_limits.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <optional>

// The tool's own texts are written in English; Cli::tr gives them in the
// user's language (Polish from norvane-cli_pl under a Polish locale).
class Cli final
{
    Q_DECLARE_TR_FUNCTIONS(Cli)
};

// What every command gets: its own arguments and the settings.
struct CliContext final
{
    QStringList arguments;  // the command's arguments, command name first
    Settings settings;
    QString settingsPath;
};

struct FirmwareResult;

// One line on standard error, "norvane-cli: <text>": failures, warnings and
// notes all go out this way.
void PrintNotice(const QString& text);
// A failure: PrintNotice(reason), kept as the latest failure; returns `code`.
int Fail(const QString& reason, int code = 1);
// A firmware file that cannot be used: "<text> (<caption>)", the window's
// message box in one line.
int FailFirmware(const FirmwareResult& result);

// A number with `decimals` places as the tool's language writes it: a
// decimal comma under Polish, a point otherwise.
QString DecimalText(double value, int decimals);

// Prints a line of text as UTF-8 on standard output.
void PrintLine(const QString& text);

// Makes a text that came from the network safe to print: control characters
// could otherwise drive the terminal, so they are shown as escapes ("\x1B").
QString Printable(const QString& text);

// Notes which of the program's arguments are not UTF-8 (main calls it).
void NoteRawArguments(int argc, char** argv);
// True when `argument` came from bytes that are not UTF-8: a name that
// cannot be used, only refused.
bool Undecodable(const QString& argument);

// Ends the event loop on Ctrl-C, SIGTERM or SIGHUP; the command then cleans up on its
// normal path. Returns true once a signal has arrived.
void QuitOnInterrupt();
bool Interrupted();
// The signal that arrived (SIGINT, SIGTERM or SIGHUP), 0 before one has.
int InterruptSignal();
// Also runs `action` from the event loop when a signal arrives.
void OnInterrupt(std::function<void()> action);

// The tool's own options. --interface and --verbose may stand anywhere, also
// after the command; --settings and --help only before it.
struct ToolOptions final
{
    std::optional<QString> settingsPath;
    QString interfaceName;
    bool verbose = false;
    bool help = false;
};
// Takes the tool's options off `arguments`, leaving the command and its own
// arguments. An exit code when the tool ends here (a usage error, printed).
std::optional<int> TakeToolOptions(QStringList& arguments, ToolOptions* options);

// A command's options and arguments. "COMMAND --help" prints the command's
// own page; an unknown option, a missing value or a wrong number of
// arguments is a failure with exit code 2.
class CommandLine final
{
public:
    // `command` as typed ("discover"); `description` heads its help page.
    CommandLine(const QString& command, const QString& description);
    Q_DISABLE_COPY_MOVE(CommandLine)

    void AddOptions(const QList<QCommandLineOption>& options);
    // -h, --help: last in the help page's list unless added earlier.
    void AddHelp();
    void AddArgument(const QString& name, const QString& description = QString());
    // The help's usage line after the command's name, when its arguments
    // take more than one shape (e.g. "[options] IN OUT | [options] --out-dir DIR IN...").
    void SetSynopsis(const QString& synopsis) { synopsis_ = synopsis; }
    // How many arguments the command takes. Another number fails with
    // "<command> needs <what> (see norvane-cli <command> --help)", `what`
    // being the arguments' names unless given, or, for none, "<command>
    // takes no arguments: <the first>".
    void Expect(qsizetype count, const QString& what = QString());

    // Parses the command's arguments (its name first). An exit code when the
    // command ends here: 0 after its help, 2 after a usage error.
    std::optional<int> Parse(const QStringList& arguments);

    bool IsSet(const QCommandLineOption& option) const { return parser_.isSet(option); }
    QString Value(const QCommandLineOption& option) const { return parser_.value(option); }
    QStringList Values(const QCommandLineOption& option) const { return parser_.values(option); }
    QStringList Arguments() const { return parser_.positionalArguments(); }
    // The option's value as a whole number of at least `least`; false when
    // it is none.
    bool Number(const QCommandLineOption& option, int least, int* value) const;

private:
    QString command_;
    QString synopsis_;
    QCommandLineParser parser_;
    bool help_ = false;
    QStringList names_;
    std::optional<qsizetype> expected_;
    QString what_;
};

class FirmwareImage;

// How long ProgramLoader waits, and what it adds when the run command's
// acknowledgement does not come.
struct LoaderTimes final
{
    int chunkTimeout = UpdateLimits::kChunkTimeoutMs;
    int waitLoader = UpdateLimits::kLoaderWaitMs;  // for a boot loader to answer
    int runTimeout = UpdateLimits::kRunWaitMs;     // for the run command's acknowledgement
    QString runLostHint;
};

// Finds a boot loader (querying for up to `waitLoader`), programs the open
// firmware's program part and starts the new program. Prints progress;
// returns 0, or the exit code after printing the reason.
class ServiceAttempt;
int ProgramLoader(const Settings& settings, FirmwareImage& image, const LoaderTimes& times,
                  ServiceAttempt* attempt = nullptr, QString* text = nullptr);
// --chunk-timeout and --run-timeout, shared by program and update.
QCommandLineOption ChunkTimeoutOption();
QCommandLineOption RunTimeoutOption();

// An attempt with the open firmware in the user's service record, started now.
ServiceAttempt StartAttempt(const FirmwareImage& image, const QString& name, const QString& ip, const QString& mac = {});
// Ends `attempt`, when the road has not ended it already, with the exit
// code and the words the command ended with; a record that cannot be
// written is a warning on standard error, never a failed command. Returns
// `code`.
int FinishAttempt(ServiceAttempt& attempt, int code, const QString& text);

int CommandDiscover(const CliContext& context);
int CommandRestart(const CliContext& context);
int CommandUpload(const CliContext& context);
int CommandUpdate(const CliContext& context);
int CommandInfo(const CliContext& context);
int CommandProgram(const CliContext& context);
int CommandVoice(const CliContext& context);
int CommandHistory(const CliContext& context);
