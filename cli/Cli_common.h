#pragma once

#include "Settings.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>

// What every command gets: its own arguments and the settings.
struct CliContext final
{
    QStringList arguments;  // the command's arguments, command name first
    Settings settings;
    QString settingsPath;
};

// A failure: one line on standard error, "norvane-cli: <reason>".
int Fail(const QString& reason, int code = 1);
// The reason of the latest Fail(), for the service record and the fleet table.
QString LastFailure();
void ClearLastFailure();

// Prints a line of text as UTF-8 on standard output.
void PrintLine(const QString& text);

// Makes a text that came from the network safe to print: control characters
// could otherwise drive the terminal.
QString Printable(const QString& text);

// Ends the event loop on Ctrl-C or SIGTERM; the command then cleans up on its
// normal path. Returns true once a signal has arrived.
void QuitOnInterrupt();
bool Interrupted();
// The signal that arrived (SIGINT or SIGTERM), 0 before one has.
int InterruptSignal();
// Also runs `action` from the event loop when a signal arrives.
void OnInterrupt(std::function<void()> action);

class FirmwareImage;
class QCommandLineOption;

// How long ProgramLoader waits, and what it adds when the run command's
// acknowledgement does not come.
struct LoaderTimes final
{
    int chunkTimeout = 5000;
    int waitLoader = 60000;  // for a boot loader to answer
    int runTimeout = 5000;   // for the run command's acknowledgement
    QString runLostHint;
};

// Finds a boot loader (querying for up to `waitLoader`), programs the open
// firmware's program part and starts the new program. Prints progress;
// returns 0, or the exit code after printing the reason.
int ProgramLoader(const Settings& settings, FirmwareImage& image, const LoaderTimes& times);
// --run-timeout, shared by program and update.
QCommandLineOption RunTimeoutOption();

struct ServiceEntry;
// Appends one update attempt to the service record; a record that cannot be
// written is a warning on standard error, never a failed command.
void RecordAttempt(const ServiceEntry& entry);
// An entry for an attempt with the open firmware, started now.
ServiceEntry StartAttempt(const FirmwareImage& image, const QString& name, const QString& ip, const QString& mac = {});
// Completes `entry` from a command's exit code (the text: `okText`, or the
// latest failure) and records it.
int FinishAttempt(ServiceEntry& entry, int code, const QString& okText);

int CommandDiscover(const CliContext& context);
int CommandRestart(const CliContext& context);
int CommandUpload(const CliContext& context);
int CommandUpdate(const CliContext& context);
int CommandInfo(const CliContext& context);
int CommandProgram(const CliContext& context);
int CommandVoice(const CliContext& context);
int CommandHistory(const CliContext& context);
