#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// Runs norvane-exchange-sim on loopback for one test and talks to it over
// its standard input.
class SimProcess final
{
public:
    ~SimProcess() { Stop(); }

    static QString BinDir()
    {
        const QByteArray dir = qgetenv("NORVANE_BIN_DIR");
        return dir.isEmpty() ? QCoreApplication::applicationDirPath() : QString::fromLocal8Bit(dir);
    }

    // Starts it on a free discovery port; false if it did not come up.
    bool Start(const QStringList& arguments)
    {
        const QString sim = QDir(BinDir()).filePath(QStringLiteral("norvane-exchange-sim"));
        const QStringList simArguments = QStringList{QStringLiteral("--discovery-port"), QStringLiteral("0")} + arguments;
        process_.setProgram(launcher.isEmpty() ? sim : launcher.first());
        process_.setArguments(launcher.isEmpty() ? simArguments : launcher.mid(1) + QStringList{sim} + simArguments);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        // Each FTP server is a Python process that can take seconds to come
        // up on a loaded machine; this is only an upper bound.
        constexpr int kStartWaitMs = 30000;
        if (!process_.waitForStarted(kStartWaitMs))
            return false;
        while (process_.waitForReadyRead(kStartWaitMs) || process_.canReadLine()) {
            while (process_.canReadLine()) {
                const QByteArray line = process_.readLine().trimmed();
                if (line.startsWith("discovery "))
                    discoveryPort_ = static_cast<quint16>(line.mid(10).toUInt());
                if (line.startsWith("loader "))
                    loaderPort_ = static_cast<quint16>(line.mid(7).toUInt());
                if (line.startsWith("restart ") && line.count(' ') == 1)
                    restartPort_ = static_cast<quint16>(line.mid(8).toUInt());
                if (line.startsWith("ftp ") && line != "ftp unavailable")
                    ftpPort_ = static_cast<quint16>(line.mid(4).toUInt());
                if (line == "ready")
                    return discoveryPort_ != 0;
            }
        }
        return false;
    }

    // Sends one control line and waits for its acknowledgement.
    bool Command(const QByteArray& line)
    {
        process_.write(line + '\n');
        const QByteArray expected = "ok " + line;
        while (process_.waitForReadyRead(5000) || process_.canReadLine()) {
            while (process_.canReadLine()) {
                if (process_.readLine().trimmed() == expected)
                    return true;
            }
        }
        return false;
    }

    void Stop()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.write("quit\n");
            if (!process_.waitForFinished(2000)) {
                process_.kill();
                process_.waitForFinished(2000);
            }
        }
    }

    // A command that runs the simulator, e.g. in another network namespace.
    QStringList launcher;

    quint16 DiscoveryPort() const { return discoveryPort_; }
    quint16 LoaderPort() const { return loaderPort_; }
    quint16 RestartPort() const { return restartPort_; }
    quint16 FtpPort() const { return ftpPort_; }

    // Sends a control line and returns the lines printed before its "ok".
    QByteArrayList Query(const QByteArray& line)
    {
        process_.write(line + '\n');
        QByteArrayList lines;
        while (process_.waitForReadyRead(5000) || process_.canReadLine()) {
            while (process_.canReadLine()) {
                const QByteArray got = process_.readLine().trimmed();
                if (got == "ok " + line)
                    return lines;
                lines << got;
            }
        }
        return lines;
    }

    // The uploads the simulated exchanges received, one "upload ..." line each.
    QByteArrayList Uploads()
    {
        QByteArrayList uploads = Query("uploads");
        uploads.removeIf([](const QByteArray& line) { return !line.startsWith("upload "); });
        return uploads;
    }

    // One exchange, "CENTRALA 1" at 127.0.0.2, with its loader, restart port and
    // FTP server on free ports, back on the network `backAfterMs` after its
    // Run, its programmed bytes recorded in `recordPath`.
    static QStringList OneExchange(qsizetype programSize, const QString& recordPath, int backAfterMs = 100)
    {
        return {QStringLiteral("--exchange"), QStringLiteral("CENTRALA 1,00:1A:2B:3C:4D:01,127.0.0.2"),
                QStringLiteral("--loader-port"), QStringLiteral("0"),
                QStringLiteral("--restart-port"), QStringLiteral("0"),
                QStringLiteral("--ftp-port"), QStringLiteral("0"),
                QStringLiteral("--back-after"), QString::number(backAfterMs),
                QStringLiteral("--program-size"), QString::number(programSize),
                QStringLiteral("--record"), recordPath};
    }

private:
    QProcess process_;
    quint16 discoveryPort_ = 0;
    quint16 loaderPort_ = 0;
    quint16 restartPort_ = 0;
    quint16 ftpPort_ = 0;
};

// A settings file in a temporary folder.
class SettingsFile final
{
public:
    explicit SettingsFile(const QByteArray& text)
    {
        path_ = dir_.filePath(QStringLiteral("norvane-service.INI"));
        QFile file(path_);
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    }
    QString Path() const { return path_; }

private:
    QTemporaryDir dir_;
    QString path_;
};

// Settings that point discovery at the simulator on loopback.
inline QByteArray LoopbackSettings(quint16 discoveryPort)
{
    return "[Net]\nDiscoveryAddress=127.0.0.1\nDiscoveryPort=" + QByteArray::number(discoveryPort) + "\n";
}
