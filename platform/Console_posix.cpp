/*
 * Turns signals into work on the Qt event loop through a pipe: the handler calls the stored
 * callback and writes one byte, and a notifier on the read end drains the pipe and runs the loop
 * action. The pipe and callback are file-wide because a signal handler gets no context argument.
 */
#include "Console.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStringDecoder>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace Console {

void WriteUtf8()
{
    // Terminals take the bytes as the locale says; nothing to switch.
}

namespace {

int signalPipe[2] = {-1, -1};
void (*notedSignal)(int) = nullptr;

void OnSignal(int signal)
{
    // The write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    notedSignal(signal);
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

// A handler that does nothing rather than SIG_IGN: a started tool gets the
// default back with exec, an ignored signal it would keep.
void OnBrokenPipe(int) {}

} // namespace

bool CatchInterrupts(void (*noted)(int signal), std::function<void()> onLoop)
{
    if (signalPipe[0] >= 0)
        return true;
    // Non-blocking, so a full pipe cannot stall the handler and the drain loop ends once the pipe
    // is empty.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    // Set before the handlers are installed: OnSignal calls it without a null check.
    notedSignal = noted;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [onLoop = std::move(onLoop)] {
        char drain[16];
        // Signals that pile up before the loop gets here share one onLoop call: three waiting
        // bytes, one call.
        while (::read(signalPipe[0], drain, sizeof drain) > 0) {
        }
        onLoop();
    });
    struct sigaction action{};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
    return true;
}

void SurviveBrokenPipe()
{
    struct sigaction pipe{};
    pipe.sa_handler = OnBrokenPipe;
    sigemptyset(&pipe.sa_mask);
    pipe.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &pipe, nullptr);
}

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "SIGINT";
    }
}

QStringList UndecodableArguments(int argc, char** argv)
{
    QStringList undecodable;
    for (int i = 1; i < argc; ++i) {
        // Stateless makes a sequence cut off at the argument's end count as an error instead of
        // waiting for more bytes.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(QByteArrayView(argv[i]));
        if (utf8.hasError())
            undecodable.append(text);
    }
    return undecodable;
}

bool IsTerminal(std::FILE* stream)
{
    return ::isatty(::fileno(stream)) != 0;
}

} // namespace Console
