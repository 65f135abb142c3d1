#pragma once

#include <cstdio>
#include <functional>

// Catches Ctrl-C and a request to end (SIGTERM; on Windows also Ctrl-Break
// and the console window closing). `noted` runs at once, wherever the
// interrupt lands, with the signal number the exit code uses (SIGINT or
// SIGTERM): it may only store atomics. `onLoop` then runs from the event
// loop of the main thread. Set up once, with a QCoreApplication running;
// false when the catching cannot be set up.
bool CatchInterrupts(void (*noted)(int signal), std::function<void()> onLoop);

// True when `stream` is a terminal (a console window on Windows).
bool IsTerminal(std::FILE* stream);
