#pragma once

// Pieces the benchmarks share: the simulator as a child process, a loopback
// settings file, the process counters read from /proc, and the median.

#include <QCoreApplication>
#include <QHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <unistd.h>

namespace bench {

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A "VmRSS:"-style field of /proc/self/status, in KiB; -1 when missing.
inline qint64 StatusKib(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Widgets need a platform; the benchmarks never open a real display.
inline void UseOffscreenByDefault()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// norvane-exchange-sim from the shared bin folder, on a free loopback port.
class Simulator final
{
public:
    ~Simulator() { Stop(); }

    bool Start(const QStringList& arguments)
    {
        process_.setProgram(QDir(QCoreApplication::applicationDirPath())
                                .filePath(QStringLiteral("norvane-exchange-sim")));
        process_.setArguments(QStringList{QStringLiteral("--discovery-port"), QStringLiteral("0")} + arguments);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        if (!process_.waitForStarted(5000))
            return false;
        while (process_.canReadLine() || process_.waitForReadyRead(5000)) {
            while (process_.canReadLine()) {
                const QByteArray line = process_.readLine().trimmed();
                if (line.startsWith("discovery "))
                    port_ = static_cast<quint16>(line.mid(10).toUInt());
                if (line == "ready")
                    return port_ != 0;
            }
        }
        return false;
    }

    void Stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.write("quit\n");
        if (!process_.waitForFinished(2000)) {
            process_.kill();
            process_.waitForFinished(2000);
        }
    }

    quint16 Port() const { return port_; }

private:
    QProcess process_;
    quint16 port_ = 0;
};

// A settings file that points discovery at the simulator, never at the
// broadcast address.
class LoopbackSettings final
{
public:
    explicit LoopbackSettings(quint16 discoveryPort)
    {
        path_ = dir_.filePath(QStringLiteral("norvane-service.INI"));
        QFile file(path_);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("[Net]\nDiscoveryAddress=127.0.0.1\nDiscoveryPort=" + QByteArray::number(discoveryPort)
                       + "\n");
        }
    }
    QString Path() const { return path_; }

private:
    QTemporaryDir dir_;
    QString path_;
};

// Context switches of every thread and CPU time of the whole process.
struct ProcessCounters final
{
    QHash<QString, std::uint64_t> switches;  // voluntary + involuntary, by thread id
    std::uint64_t cpuTicks = 0;              // utime + stime, in clock ticks
    std::chrono::steady_clock::time_point when;

    static ProcessCounters Read()
    {
        ProcessCounters c;
        const QStringList tasks = QDir(QStringLiteral("/proc/self/task"))
                                      .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& task : tasks) {
            QFile status(QStringLiteral("/proc/self/task/%1/status").arg(task));
            if (!status.open(QIODevice::ReadOnly))
                continue;  // the thread ended meanwhile
            std::uint64_t& switches = c.switches[task];
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                    switches += line.mid(line.indexOf(':') + 1).trimmed().toULongLong();
            }
        }
        QFile stat(QStringLiteral("/proc/self/stat"));
        if (stat.open(QIODevice::ReadOnly)) {
            // The command name may hold blanks and parentheses; the fields
            // after its last ')' start with the state (field 3).
            const QByteArray text = stat.readAll();
            const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 12)
                c.cpuTicks = fields[11].toULongLong() + fields[12].toULongLong();  // fields 14 and 15
        }
        c.when = std::chrono::steady_clock::now();
        return c;
    }
};

struct Usage final
{
    double seconds = 0;
    double wakeUpsPerSecond = 0;
    double cpuPercent = 0;
    int threadsEnded = 0;  // their switches within the interval are missing
};

inline Usage Between(const ProcessCounters& start, const ProcessCounters& end)
{
    Usage u;
    u.seconds = std::chrono::duration<double>(end.when - start.when).count();
    if (u.seconds <= 0)
        return u;
    // Per thread, so a thread that ends (Qt's pool threads do after 30 s
    // idle) does not take its whole history out of the sum; a thread that
    // starts counts from zero.
    std::uint64_t switches = 0;
    for (auto it = end.switches.cbegin(); it != end.switches.cend(); ++it) {
        const std::uint64_t before = start.switches.value(it.key(), 0);
        switches += it.value() >= before ? it.value() - before : 0;
    }
    for (auto it = start.switches.cbegin(); it != start.switches.cend(); ++it)
        u.threadsEnded += end.switches.contains(it.key()) ? 0 : 1;
    u.wakeUpsPerSecond = double(switches) / u.seconds;
    const double cpuSeconds = double(end.cpuTicks - start.cpuTicks) / double(::sysconf(_SC_CLK_TCK));
    u.cpuPercent = 100.0 * cpuSeconds / u.seconds;
    return u;
}

// Plain SoX, the baseline both voice benchmarks measure against: whether it
// ran to a clean end.
inline bool Sox(const QStringList& arguments)
{
    QProcess sox;
    sox.setStandardOutputFile(QProcess::nullDevice());
    sox.setStandardErrorFile(QProcess::nullDevice());
    sox.start(QStringLiteral("sox"), arguments);
    return sox.waitForFinished(600000) && sox.exitStatus() == QProcess::NormalExit && sox.exitCode() == 0;
}

} // namespace bench
