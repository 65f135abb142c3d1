#include "Sim_ftp.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

SimFtp::SimFtp(QObject* parent) : QObject(parent)
{
}

SimFtp::~SimFtp()
{
    Stop();
}

SimFtp::Started SimFtp::Start(const SimFtpSetup& setup, QString* error)
{
    if (setup.dir.isEmpty()) {
        temporary_ = std::make_unique<QTemporaryDir>();
        if (!temporary_->isValid()) {
            *error = QStringLiteral("cannot make a temporary folder: %1").arg(temporary_->errorString());
            return Started::Failed;
        }
        dir_ = temporary_->path();
    } else {
        if (!QDir().mkpath(setup.dir)) {
            *error = QStringLiteral("cannot make %1").arg(setup.dir);
            return Started::Failed;
        }
        dir_ = QDir(setup.dir).absolutePath();
    }

    // The python3 on PATH may be a private one without pyftpdlib; the
    // system's has it when the package is installed.
    QStringList pythons;
    if (!setup.python.isEmpty()) {
        pythons << setup.python;
    } else {
        QStringList seen;
        for (const QString& name : {QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")}) {
            const QString path = QStandardPaths::findExecutable(name);
            const QString real = QFileInfo(path).canonicalFilePath();
            if (!path.isEmpty() && !seen.contains(real)) {
                seen << real;
                pythons << path;
            }
        }
    }
    *error = QStringLiteral("no python3");
    for (const QString& python : pythons) {
        switch (TryStart(python, setup, error)) {
        case Attempt::Serving:
            return Started::Serving;
        case Attempt::Failed:
            return Started::Failed;
        case Attempt::NoPython:
            break;
        }
    }
    return Started::Unavailable;
}

SimFtp::Attempt SimFtp::TryStart(const QString& python, const SimFtpSetup& setup, QString* error)
{
    // Another password than the tool's makes every login fail; without -w
    // the user may read but not store.
    const QString password = setup.refuseLogin ? setup.password + QStringLiteral("-not") : setup.password;
    // pyftpdlib's own main either way; without active mode its handler
    // answers every PORT as a firewall between us and the client makes it.
    QStringList arguments{QStringLiteral("-m"), QStringLiteral("pyftpdlib")};
    if (setup.noActive)
        arguments = QStringList{QStringLiteral("-c"), QStringLiteral(R"(import runpy, sys
try:
    from pyftpdlib.handlers import FTPHandler
except ImportError:
    sys.exit("No module named pyftpdlib")
FTPHandler._make_eport = lambda self, ip, port: self.respond("425 Cannot open data connection.")
sys.argv[0] = 'pyftpdlib'
runpy.run_module('pyftpdlib', run_name='__main__', alter_sys=True)
)")};
    arguments << QStringList{QStringLiteral("-i"), setup.address,
                             QStringLiteral("-p"), QString::number(setup.port),
                             QStringLiteral("-d"), dir_,
                             QStringLiteral("-u"), setup.user,
                             QStringLiteral("-P"), password};
    if (!setup.failTransfer)
        arguments << QStringLiteral("-w");

    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    const pid_t parent = ::getpid();
    process->setChildProcessModifier([parent] {
        // Killed outright, we take it along; gone before this line, it goes
        // at once.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
    });
    process->start(python, arguments);
    if (!process->waitForStarted(5000)) {
        *error = QStringLiteral("%1: %2").arg(python, process->errorString());
        return Attempt::NoPython;
    }

    // pyftpdlib says where it listens once it does; with port 0 that is the
    // only way to learn the port.
    const QRegularExpression started(QStringLiteral("starting FTP server on \\S+:(\\d+)"));
    const QDeadlineTimer deadline(20000);
    QByteArray output;
    quint16 port = 0;
    while (port == 0) {
        const bool more = process->waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        output += process->readAll();
        const QRegularExpressionMatch match = started.match(QString::fromLocal8Bit(output));
        if (match.hasMatch())
            port = match.captured(1).toUShort();
        else if (!more)
            break;
    }
    const auto fail = [&](const QString& why) {
        process->kill();
        process->waitForFinished(2000);
        *error = QStringLiteral("%1 -m pyftpdlib: %2").arg(python, why);
    };
    if (port == 0) {
        const bool exited = process->state() == QProcess::NotRunning;
        fail(output.trimmed().isEmpty() ? QStringLiteral("did not start") : QString::fromLocal8Bit(output.trimmed()));
        // A Python without the module says so in one line; a traceback, or
        // no word in time, is pyftpdlib's own failure, e.g. a port in use.
        return exited && !output.contains("Traceback") ? Attempt::NoPython : Attempt::Failed;
    }

    QTcpSocket probe;
    probe.connectToHost(QHostAddress(setup.address), port);
    if (!probe.waitForConnected(5000)) {
        fail(QStringLiteral("port %1 takes no connection: %2").arg(port).arg(probe.errorString()));
        return Attempt::Failed;
    }
    probe.disconnectFromHost();

    // Its log stays readable beside ours, and a full pipe would stall it.
    connect(process.get(), &QProcess::readyRead, this, [this] {
        const QByteArray log = process_->readAll();
        std::fwrite(log.constData(), 1, static_cast<size_t>(log.size()), stderr);
        std::fflush(stderr);
    });
    connect(process.get(), &QProcess::finished, this, [] {
        std::fprintf(stderr, "norvane-exchange-sim: the FTP server ended\n");
    });
    std::fwrite(output.constData(), 1, static_cast<size_t>(output.size()), stderr);
    process_ = std::move(process);
    port_ = port;
    return Attempt::Serving;
}

void SimFtp::Stop()
{
    if (!process_ || process_->state() == QProcess::NotRunning)
        return;
    disconnect(process_.get(), nullptr, this, nullptr);
    process_->kill();
    process_->waitForFinished(2000);
}

QStringList SimFtp::Uploads() const
{
    if (dir_.isEmpty())
        return {};
    const QDir root(dir_);
    QStringList names;
    QDirIterator files(dir_, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        names << root.relativeFilePath(files.next());
    names.sort();
    QStringList lines;
    for (const QString& name : names) {
        QFile file(root.filePath(name));
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
            continue;
        lines << QStringLiteral("upload %1 %2 %3")
                     .arg(name)
                     .arg(file.size())
                     .arg(QString::fromLatin1(hash.result().toHex()));
    }
    return lines;
}
