#include "Cli_common.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <functional>
#include <vector>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};
std::atomic<bool> interrupted{false};
std::atomic<int> interruptSignal{0};
std::vector<std::function<void()>>& InterruptActions()
{
    static std::vector<std::function<void()>> actions;
    return actions;
}

void OnSignal(int signal)
{
    interruptSignal = signal;
    interrupted = true;
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(signalPipe[1], &byte, 1);
}

} // namespace

namespace {
QString& LastFailureText()
{
    static QString text;
    return text;
}
} // namespace

int Fail(const QString& reason, int code)
{
    LastFailureText() = reason;
    std::fprintf(stderr, "norvane-cli: %s\n", reason.toUtf8().constData());
    return code;
}

QString LastFailure()
{
    return LastFailureText();
}

void ClearLastFailure()
{
    LastFailureText().clear();
}

void PrintLine(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString Printable(const QString& text)
{
    QString safe = text;
    for (QChar& c : safe) {
        if (!c.isPrint() && c != QLatin1Char(' '))
            c = QLatin1Char('?');
    }
    return safe;
}

void QuitOnInterrupt()
{
    if (signalPipe[0] >= 0)
        return;
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char drain[16];
        while (::read(signalPipe[0], drain, sizeof drain) > 0) {
        }
        for (const auto& action : InterruptActions())
            action();
        QCoreApplication::quit();
    });
    struct sigaction action{};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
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
    InterruptActions().push_back(std::move(action));
}
