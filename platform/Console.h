#pragma once

#include <QStringList>

#include <cstdio>
#include <functional>

// The terminal the command-line programs write to.
namespace Console {

// The command-line programs write their texts in UTF-8. A Windows console
// shows bytes in its own code page, so there the console is switched to
// UTF-8 for as long as the program runs; elsewhere nothing changes.
void WriteUtf8();

// Catches Ctrl-C and a request to end (SIGTERM, and SIGHUP when the terminal
// goes away; on Windows also Ctrl-Break and the console window closing).
// `noted` runs at once, wherever the interrupt lands, with the signal number
// the exit code uses (SIGINT, SIGTERM or SIGHUP): it may only store atomics.
// `onLoop` then runs from the event loop of the main thread. Set up once,
// with a QCoreApplication running; false when the catching cannot be set up.
bool CatchInterrupts(void (*noted)(int signal), std::function<void()> onLoop);

// A reader of our output that went away (SIGPIPE) ends nothing from now on:
// the write fails and the work goes on; the tools we start still get the
// usual default.
void SurviveBrokenPipe();

// The name of a signal CatchInterrupts reports ("SIGINT", "SIGTERM",
// "SIGHUP").
const char* SignalName(int signal);

// The arguments whose bytes are not UTF-8, as Qt gives them (the bad bytes
// replaced): names that no file can be opened or made under. Empty on
// Windows, whose command line is UTF-16.
QStringList UndecodableArguments(int argc, char** argv);

// True when `stream` is a terminal (a console window on Windows).
bool IsTerminal(std::FILE* stream);

} // namespace Console
