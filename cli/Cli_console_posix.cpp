/*
 * Carries signals into the Qt event loop through a pipe: the handler notes the signal and writes a
 * byte, and a socket notifier drains the pipe and calls the callback there.
 */
#include "Cli_console.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};
void (*notedSignal)(int) = nullptr;

void OnSignal(int signal)
{
    notedSignal(signal);
    const char byte = 1;
    // A full pipe may refuse the byte without harm, as the unread ones already wake the notifier.
    [[maybe_unused]] const ssize_t ignored = ::write(signalPipe[1], &byte, 1);
}

} // namespace

bool CatchInterrupts(void (*noted)(int signal), std::function<void()> onLoop)
{
    // A second call keeps the first callbacks.
    if (signalPipe[0] >= 0)
        return true;
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    // Set before sigaction, as the handler calls it unchecked.
    notedSignal = noted;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [onLoop = std::move(onLoop)] {
        char drain[16];
        while (::read(signalPipe[0], drain, sizeof drain) > 0) {
        }
        onLoop();
    });
    struct sigaction action{};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    return true;
}

bool IsTerminal(std::FILE* stream)
{
    return ::isatty(::fileno(stream)) != 0;
}
