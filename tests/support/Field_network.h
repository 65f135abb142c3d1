#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

#include <fcntl.h>
#include <memory>
#include <sched.h>
#include <unistd.h>
#include <vector>

// Small networks for one test, built from network namespaces and veth pairs.
// The test process itself moves into a fresh, empty namespace: it is "the
// PC", and every program it starts afterwards runs there too. Other
// namespaces (an exchange LAN, an office network) are each held by a
// sleeping child and reached with nsenter. Nothing here can reach a real
// network: every namespace starts empty.
class FieldNetwork final
{
public:
    ~FieldNetwork()
    {
        for (const auto& holder : holders_) {
            holder->kill();
            holder->waitForFinished(2000);
        }
    }

    // Moves this thread into a new, empty network namespace with loopback up
    // and IPv6 off (so no address autoconfiguration sends anything by
    // itself). False with the reason when this machine allows none.
    static bool EnterFresh(QString* why)
    {
        if (::unshare(CLONE_NEWNET) != 0) {
            *why = QStringLiteral("cannot make a network namespace here");
            return false;
        }
        for (const char* path : {"/proc/sys/net/ipv6/conf/all/disable_ipv6", "/proc/sys/net/ipv6/conf/default/disable_ipv6"}) {
            QFile file(QString::fromLatin1(path));
            if (file.open(QIODevice::WriteOnly))
                file.write("1");
        }
        if (!Run({QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"),
                  QStringLiteral("up")})) {
            *why = QStringLiteral("the ip tool does not work here");
            return false;
        }
        return true;
    }

    // A further namespace; its number for In() and Link().
    int AddNamespace()
    {
        auto holder = std::make_unique<QProcess>();
        holder->start(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral("sleep"), QStringLiteral("600")});
        if (!holder->waitForStarted(5000))
            return -1;
        holders_.push_back(std::move(holder));
        const int n = static_cast<int>(holders_.size()) - 1;
        // Wait until the child has its own namespace.
        const QByteArray mine = Namespace("/proc/thread-self/ns/net");
        const QByteArray its = "/proc/" + QByteArray::number(holders_.back()->processId()) + "/ns/net";
        for (int i = 0; i < 250 && Namespace(its) == mine; ++i)
            QTest::qWait(20);
        if (Namespace(its) == mine || Namespace(its).isEmpty())
            return -1;
        return IpIn(n, {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")}) ? n : -1;
    }

    // The command prefix that runs a program in namespace `n`.
    QStringList In(int n) const
    {
        return {QStringLiteral("nsenter"), QStringLiteral("-t"), QString::number(holders_[static_cast<size_t>(n)]->processId()),
                QStringLiteral("-n"), QStringLiteral("--")};
    }

    // A veth pair: `here` in the PC with `hereAddress` (CIDR), `there` in
    // namespace `n` with each of `thereAddresses`; both ends up.
    bool Link(const QString& here, const QString& hereAddress, int n, const QString& there,
              const QStringList& thereAddresses)
    {
        const QString pid = QString::number(holders_[static_cast<size_t>(n)]->processId());
        if (!Ip({QStringLiteral("link"), QStringLiteral("add"), here, QStringLiteral("type"), QStringLiteral("veth"),
                 QStringLiteral("peer"), QStringLiteral("name"), there, QStringLiteral("netns"), pid})
            || !Ip({QStringLiteral("addr"), QStringLiteral("add"), hereAddress, QStringLiteral("dev"), here})
            || !Ip({QStringLiteral("link"), QStringLiteral("set"), here, QStringLiteral("up")}))
            return false;
        for (const QString& address : thereAddresses) {
            if (!IpIn(n, {QStringLiteral("addr"), QStringLiteral("add"), address, QStringLiteral("dev"), there}))
                return false;
        }
        return IpIn(n, {QStringLiteral("link"), QStringLiteral("set"), there, QStringLiteral("up")});
    }

    // Runs `make` with this thread in namespace `n`, then brings it back: a
    // socket made there stays there (a listener on the exchanges' LAN, a
    // stranger on the office network), and the test reads it from here.
    template <typename Make>
    bool Inside(int n, Make make) const
    {
        const QByteArray there = "/proc/" + QByteArray::number(holders_[static_cast<size_t>(n)]->processId()) + "/ns/net";
        const int home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        const int away = ::open(there.constData(), O_RDONLY | O_CLOEXEC);
        bool done = false;
        if (home >= 0 && away >= 0 && ::setns(away, CLONE_NEWNET) == 0) {
            make();
            if (::setns(home, CLONE_NEWNET) != 0)
                qFatal("cannot return to the PC's network namespace");
            done = true;
        }
        for (const int fd : {home, away}) {
            if (fd >= 0)
                ::close(fd);
        }
        return done;
    }

    static bool Ip(const QStringList& arguments) { return Run(QStringList{QStringLiteral("ip")} + arguments); }
    bool IpIn(int n, const QStringList& arguments) const
    {
        return Run(In(n) + QStringList{QStringLiteral("ip")} + arguments);
    }

    // Packets the PC has sent out of `interface` so far.
    static qint64 TxPackets(const QString& interface)
    {
        QFile dev(QStringLiteral("/proc/thread-self/net/dev"));
        if (!dev.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : dev.readAll().split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (!trimmed.startsWith(interface.toLatin1() + ':'))
                continue;
            const QList<QByteArray> fields = trimmed.mid(interface.size() + 1).simplified().split(' ');
            return fields.size() > 9 ? fields[9].toLongLong() : -1;  // receive: 8 fields, then bytes, packets
        }
        return -1;
    }

    static bool Run(const QStringList& command)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(command.first(), command.mid(1));
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    static QByteArray Output(const QStringList& command)
    {
        QProcess p;
        p.start(command.first(), command.mid(1));
        p.waitForFinished(10000);
        return p.readAllStandardOutput();
    }

private:
    // "net:[4026531840]": which namespace a /proc/.../ns/net link names.
    static QByteArray Namespace(const QByteArray& link)
    {
        char target[64] = {};
        const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
        return length > 0 ? QByteArray(target, static_cast<int>(length)) : QByteArray();
    }

    std::vector<std::unique_ptr<QProcess>> holders_;
};
