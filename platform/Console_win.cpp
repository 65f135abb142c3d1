#include "Console.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <csignal>
#include <cstdlib>

#include <io.h>
#include <windows.h>

namespace Console {
namespace {

UINT codePageBefore = 0;

} // namespace

void WriteUtf8()
{
    codePageBefore = ::GetConsoleOutputCP();
    // 0: no console (output to a pipe or a file takes the bytes as they are).
    if (codePageBefore == 0 || codePageBefore == CP_UTF8)
        return;
    ::SetConsoleOutputCP(CP_UTF8);
    // The console outlives us: leave it as we found it.
    std::atexit([] { ::SetConsoleOutputCP(codePageBefore); });
}

namespace {

void (*notedSignal)(int) = nullptr;
std::function<void()>* loopAction = nullptr;

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI OnConsoleEvent(DWORD event)
{
    int signal = 0;
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        signal = SIGINT;
        break;
    case CTRL_CLOSE_EVENT:
        signal = SIGTERM;
        break;
    default:
        return FALSE;
    }
    notedSignal(signal);
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, [] { (*loopAction)(); }, Qt::QueuedConnection);
    if (event == CTRL_CLOSE_EVENT) {
        // The system ends the process as soon as this returns: wait here
        // while the command cleans up; its return from main ends us, or
        // the system does after its few seconds of grace.
        ::Sleep(INFINITE);
    }
    return TRUE;
}

} // namespace

bool CatchInterrupts(void (*noted)(int signal), std::function<void()> onLoop)
{
    if (loopAction)
        return true;
    notedSignal = noted;
    loopAction = new std::function<void()>(std::move(onLoop));
    return ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != 0;
}

void SurviveBrokenPipe()
{
    // No such signal here: a write to a closed pipe only fails.
}

const char* SignalName(int signal)
{
    return signal == SIGTERM ? "SIGTERM" : "SIGINT";
}

QStringList UndecodableArguments(int, char**)
{
    return {};
}

bool IsTerminal(std::FILE* stream)
{
    return ::_isatty(::_fileno(stream)) != 0;
}

} // namespace Console
