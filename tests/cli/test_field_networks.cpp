// The PCs technicians carry, each built as network namespaces: a laptop
// whose default route leads to another network than the exchanges' LAN, a
// bench PC with a cable and no gateway, and a PC with no network at all.
// With default discovery and boot-loader settings the exchanges are found and
// a whole update arrives byte for byte. Everything runs in namespaces this
// test makes; where it cannot make them, it skips.
#include "Field_network.h"
#include "Sim_process.h"

#include "../firmware/Firmware_fixture.h"

#include <QCryptographicHash>
#include <QUdpSocket>

namespace {

struct Run final
{
    int exitCode = -1;
    QString out;
    QString err;
};

Run RunCli(const QStringList& arguments, int timeoutMs = 60000)
{
    QProcess cli;
    cli.start(QDir(SimProcess::BinDir()).filePath(QStringLiteral("norvane-cli")), arguments);
    Run run;
    if (!cli.waitForFinished(timeoutMs)) {
        cli.kill();
        cli.waitForFinished();
    }
    run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.out = QString::fromUtf8(cli.readAllStandardOutput());
    run.err = QString::fromUtf8(cli.readAllStandardError());
    return run;
}

enum class Shape { OtherDefaultRoute, NoDefaultRoute, NoNetwork };

// A PC in this process's own fresh namespace; the exchanges' LAN
// (10.77.0.0/24, exchanges at .2 and .3) on lan0 unless there is no
// network; with OtherDefaultRoute also wlan0 (10.88.0.0/24) holding the
// default route to an office network where no exchange is.
class Pc final
{
public:
    bool Build(Shape shape, QString* why)
    {
        if (!FieldNetwork::EnterFresh(why))
            return false;
        if (shape == Shape::NoNetwork)
            return true;
        lan_ = net_.AddNamespace();
        if (lan_ < 0 || !net_.Link(QStringLiteral("lan0"), QStringLiteral("10.77.0.1/24"), lan_, QStringLiteral("ex0"),
                                   {QStringLiteral("10.77.0.2/24"), QStringLiteral("10.77.0.3/24")})
            // The simulated loader joins its group where the route leads.
            || !net_.IpIn(lan_, {QStringLiteral("route"), QStringLiteral("add"), QStringLiteral("default"),
                                 QStringLiteral("dev"), QStringLiteral("ex0")})
            // CENTRALA 1's frames carry the MAC it names, as a real
            // exchange's do (the PC's ARP table is checked against it).
            || !net_.IpIn(lan_, {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("ex0"),
                                 QStringLiteral("address"), QStringLiteral("00:1a:2b:3c:4d:01")})) {
            *why = QStringLiteral("cannot build the exchanges' LAN");
            return false;
        }
        if (shape == Shape::OtherDefaultRoute) {
            office_ = net_.AddNamespace();
            const int office = office_;
            if (office < 0
                || !net_.Link(QStringLiteral("wlan0"), QStringLiteral("10.88.0.1/24"), office, QStringLiteral("ap0"),
                              {QStringLiteral("10.88.0.254/24")})
                || !FieldNetwork::Ip({QStringLiteral("route"), QStringLiteral("add"), QStringLiteral("default"),
                                      QStringLiteral("via"), QStringLiteral("10.88.0.254")})) {
                *why = QStringLiteral("cannot build the office network");
                return false;
            }
        }
        return true;
    }

    // The hardware address the exchanges' frames come from.
    bool SetLanMac(const QString& mac)
    {
        return net_.IpIn(lan_, {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("ex0"),
                                QStringLiteral("address"), mac});
    }

    // The simulator on the LAN with the fixed ports a real exchange uses.
    bool StartExchanges(SimProcess& sim, const FirmwareFixture& fixture, const QString& record,
                        const QStringList& more = {})
    {
        sim.launcher = net_.In(lan_);
        return sim.Start(QStringList{QStringLiteral("--listen"), QStringLiteral("0.0.0.0"), QStringLiteral("--discovery-port"),
                          QStringLiteral("30303"), QStringLiteral("--exchange"),
                          QStringLiteral("CENTRALA 1,00:1A:2B:3C:4D:01,10.77.0.2"), QStringLiteral("--exchange"),
                          QStringLiteral("CENTRALA 2,00:1A:2B:3C:4D:02,10.77.0.3"), QStringLiteral("--loader-address"),
                          QStringLiteral("10.77.0.2"), QStringLiteral("--loader-port"), QStringLiteral("16388"),
                          QStringLiteral("--group"), QStringLiteral("230.10.10.11"), QStringLiteral("--restart-port"),
                          QStringLiteral("80"), QStringLiteral("--ftp-port"), QStringLiteral("21"),
                          QStringLiteral("--back-after"), QStringLiteral("100"), QStringLiteral("--program-size"),
                          QString::number(fixture.program.size()), QStringLiteral("--record"), record}
                         + more);
    }

    // A device on the office network (10.88.0.254) that answers discovery
    // under `name` with `mac`, `answerDelayMs` after each query, and takes
    // a restart command (staying as it is) and FTP like an exchange.
    bool StartStranger(SimProcess& sim, const QString& name, const QString& mac = QStringLiteral("00:1A:2B:3C:4D:99"),
                       int answerDelayMs = 0)
    {
        sim.launcher = net_.In(office_);
        return sim.Start({QStringLiteral("--listen"), QStringLiteral("0.0.0.0"), QStringLiteral("--discovery-port"),
                          QStringLiteral("30303"), QStringLiteral("--exchange"),
                          name + QLatin1Char(',') + mac + QStringLiteral(",10.88.0.254"), QStringLiteral("--answer-delay"),
                          QString::number(answerDelayMs), QStringLiteral("--restart-port"), QStringLiteral("80"),
                          QStringLiteral("--no-restart"), QStringLiteral("--loader-port"), QStringLiteral("0"),
                          QStringLiteral("--ftp-port"), QStringLiteral("21")});
    }

    // A host of its own on the exchanges' LAN (10.77.0.9, its frames from
    // 02:00:00:00:00:77) whose boot loader answers every query at once,
    // from the start, under loader id 1111.
    bool StartLanLoader(SimProcess& sim, qint64 programSize)
    {
        const int n = net_.AddNamespace();
        if (n < 0)
            return false;
        const QString pid = net_.In(n).at(2);
        if (!net_.IpIn(lan_, {QStringLiteral("link"), QStringLiteral("add"), QStringLiteral("st0"), QStringLiteral("link"),
                              QStringLiteral("ex0"), QStringLiteral("type"), QStringLiteral("macvlan"),
                              QStringLiteral("mode"), QStringLiteral("bridge")})
            || !net_.IpIn(lan_, {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("st0"),
                                 QStringLiteral("netns"), pid})
            || !net_.IpIn(n, {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("st0"),
                              QStringLiteral("address"), QStringLiteral("02:00:00:00:00:77")})
            || !net_.IpIn(n, {QStringLiteral("addr"), QStringLiteral("add"), QStringLiteral("10.77.0.9/24"),
                              QStringLiteral("dev"), QStringLiteral("st0")})
            || !net_.IpIn(n, {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("st0"), QStringLiteral("up")})
            || !net_.IpIn(n, {QStringLiteral("route"), QStringLiteral("add"), QStringLiteral("default"),
                              QStringLiteral("dev"), QStringLiteral("st0")}))
            return false;
        sim.launcher = net_.In(n);
        return sim.Start({QStringLiteral("--listen"), QStringLiteral("10.77.0.9"), QStringLiteral("--discovery-port"),
                          QStringLiteral("30399"), QStringLiteral("--exchange"),
                          QStringLiteral("OBCY,02:00:00:00:00:77,10.77.0.9"), QStringLiteral("--loader"),
                          QStringLiteral("--loader-address"), QStringLiteral("10.77.0.9"), QStringLiteral("--loader-port"),
                          QStringLiteral("16388"), QStringLiteral("--group"), QStringLiteral("230.10.10.11"),
                          QStringLiteral("--loader-id"), QStringLiteral("1111"), QStringLiteral("--program-size"),
                          QString::number(programSize)});
    }

private:
    FieldNetwork net_;
    int lan_ = -1;
    int office_ = -1;
};

bool Has(const QString& text, const QString& part)
{
    return text.contains(part);
}

} // namespace

class TestFieldNetworks final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    // Default settings: the file only exists so that no other is read.
    SettingsFile settings_{QByteArray()};

    QString Firmware(const FirmwareFixture& fixture)
    {
        const QString path = dir_.filePath(QStringLiteral("fw.nvf"));
        return FirmwareFixture::Write(path, fixture.Bytes()) ? path : QString();
    }

private Q_SLOTS:
    void findAndUpdate_data()
    {
        QTest::addColumn<int>("shape");
        QTest::newRow("default route on the other interface") << int(Shape::OtherDefaultRoute);
        QTest::newRow("no default route") << int(Shape::NoDefaultRoute);
    }

    void findAndUpdate()
    {
        QFETCH(int, shape);
        Pc pc;
        QString why;
        if (!pc.Build(Shape(shape), &why))
            QSKIP(qPrintable(why));
        FirmwareFixture fixture;
        fixture.program = FirmwareFixture::Random(24 * 20 + 7, 31);
        fixture.config = FirmwareFixture::Random(3000, 32);
        const QString firmware = Firmware(fixture);
        const QString record = dir_.filePath(QStringLiteral("record-%1.bin").arg(shape));
        SimProcess sim;
        QVERIFY(pc.StartExchanges(sim, fixture, record));

        const Run found = RunCli({QStringLiteral("--settings"), settings_.Path(), QStringLiteral("discover"),
                                  QStringLiteral("--wait"), QStringLiteral("1500"), QStringLiteral("--verbose")});
        QVERIFY2(found.exitCode == 0, qPrintable(found.out + found.err));
        QVERIFY2(Has(found.out, QStringLiteral("CENTRALA 1")) && Has(found.out, QStringLiteral("10.77.0.2"))
                     && Has(found.out, QStringLiteral("CENTRALA 2")) && Has(found.out, QStringLiteral("10.77.0.3")),
                 qPrintable(found.out));
        QVERIFY2(Has(found.err, QStringLiteral("discovery query: lan0 10.77.0.1/24: sent")), qPrintable(found.err));

        const Run update = RunCli({QStringLiteral("--settings"), settings_.Path(), QStringLiteral("update"), firmware,
                                   QStringLiteral("--exchange"), QStringLiteral("CENTRALA 1")});
        QVERIFY2(update.exitCode == 0, qPrintable(update.out + update.err));
        const QByteArrayList uploads = sim.Uploads();
        QCOMPARE(uploads.size(), 1);
        QVERIFY(uploads[0].endsWith(" 3000 " + QCryptographicHash::hash(fixture.config, QCryptographicHash::Sha256).toHex()));
        QVERIFY(sim.Command("save"));
        QFile program(record);
        QVERIFY(program.open(QIODevice::ReadOnly));
        QVERIFY(program.readAll() == fixture.program);
    }

    void strangerOnTheOfficeNetwork_data()
    {
        QTest::addColumn<bool>("fromTheStart");
        QTest::addColumn<bool>("copiesMac");
        QTest::newRow("answers from the start") << true << false;
        QTest::newRow("answers while the exchange restarts") << false << false;
        QTest::newRow("copies name and MAC, answers right after the exchange") << true << true;
        QTest::newRow("copies name and MAC, speaks up while the exchange restarts") << false << true;
    }

    // A laptop whose office network carries a device claiming the
    // exchange's name (and perhaps its MAC, answering each query 5 ms after
    // it): the update either stops before restarting anything (two devices
    // answer under the name), stops before the upload naming both places,
    // or updates the real exchange byte for byte; the stranger never gets
    // the restart command, the configuration or the FTP login.
    void strangerOnTheOfficeNetwork()
    {
        QFETCH(bool, fromTheStart);
        QFETCH(bool, copiesMac);
        Pc pc;
        QString why;
        if (!pc.Build(Shape::OtherDefaultRoute, &why))
            QSKIP(qPrintable(why));
        FirmwareFixture fixture;
        fixture.program = FirmwareFixture::Random(24 * 20 + 7, 35);
        fixture.config = FirmwareFixture::Random(2000, 36);
        const QString firmware = Firmware(fixture);
        const QString record = dir_.filePath(QStringLiteral("stranger-%1-%2.bin").arg(fromTheStart).arg(copiesMac));
        SimProcess sim;
        QVERIFY(pc.StartExchanges(sim, fixture, record));
        SimProcess stranger;
        QVERIFY(copiesMac ? pc.StartStranger(stranger, QStringLiteral("CENTRALA 1"), QStringLiteral("00:1A:2B:3C:4D:01"), 5)
                          : pc.StartStranger(stranger, QStringLiteral("CENTRALA 1")));
        if (!fromTheStart)
            QVERIFY(stranger.Command("silent"));

        QProcess cli;
        cli.start(QDir(SimProcess::BinDir()).filePath(QStringLiteral("norvane-cli")),
                  {QStringLiteral("--settings"), settings_.Path(), QStringLiteral("--verbose"), QStringLiteral("update"),
                   firmware, QStringLiteral("--exchange"), QStringLiteral("CENTRALA 1"), QStringLiteral("--wait"),
                   QStringLiteral("5000")});
        QString out;
        if (!fromTheStart) {
            // Programmed: the exchange is about to restart; now the stranger speaks up.
            while (!out.contains(QStringLiteral("Programmed ")) && cli.waitForReadyRead(30000))
                out += QString::fromUtf8(cli.readAllStandardOutput());
            QVERIFY2(out.contains(QStringLiteral("Programmed ")), qPrintable(out));
            QVERIFY(stranger.Command("answer"));
        }
        QVERIFY(cli.waitForFinished(60000));
        out += QString::fromUtf8(cli.readAllStandardOutput());
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        QVERIFY(stranger.Uploads().isEmpty());
        QByteArrayList strangerConnections = stranger.Query("connections");
        strangerConnections.removeIf([](const QByteArray& line) { return !line.startsWith("connection "); });
        QVERIFY(strangerConnections.isEmpty());
        const QString mac = copiesMac ? QStringLiteral("00:1A:2B:3C:4D:01") : QStringLiteral("00:1A:2B:3C:4D:99");
        if (fromTheStart) {
            QCOMPARE(cli.exitCode(), 1);
            QVERIFY2(err.contains(QStringLiteral("several devices answer under the name \"CENTRALA 1\"")),
                     qPrintable(err));
            QVERIFY2(err.contains(QStringLiteral("10.88.0.254 (MAC %1, interface wlan0)").arg(mac))
                         && err.contains(QStringLiteral("10.77.0.2 (MAC 00:1A:2B:3C:4D:01, interface lan0)")),
                     qPrintable(err));
            QByteArrayList connections = sim.Query("connections");
            connections.removeIf([](const QByteArray& line) { return !line.startsWith("connection "); });
            QVERIFY(connections.isEmpty());  // nothing restarted
        } else if (copiesMac) {
            // Programmed byte for byte; then the name and MAC answer from two
            // places and neither gets the configuration.
            QCOMPARE(cli.exitCode(), 1);
            QVERIFY2(err.contains(QStringLiteral("10.88.0.254 (MAC 00:1A:2B:3C:4D:01, interface wlan0)"))
                         && err.contains(QStringLiteral("10.77.0.2 (MAC 00:1A:2B:3C:4D:01, interface lan0)")),
                     qPrintable(err));
            QVERIFY(sim.Uploads().isEmpty());
            QVERIFY(sim.Command("save"));
            QFile program(record);
            QVERIFY(program.open(QIODevice::ReadOnly));
            QVERIFY(program.readAll() == fixture.program);
        } else {
            QVERIFY2(cli.exitCode() == 0, qPrintable(out + err));
            QVERIFY2(out.contains(QStringLiteral("another device answers under the exchange's name: 10.88.0.254")),
                     qPrintable(out));
            const QByteArrayList uploads = sim.Uploads();
            QCOMPARE(uploads.size(), 1);
            QVERIFY(uploads[0].endsWith(
                " 2000 " + QCryptographicHash::hash(fixture.config, QCryptographicHash::Sha256).toHex()));
            QVERIFY(sim.Command("save"));
            QFile program(record);
            QVERIFY(program.open(QIODevice::ReadOnly));
            QVERIFY(program.readAll() == fixture.program);
        }
    }

    // The exchange names another MAC than its frames come from, so this
    // PC's ARP table gives its address another MAC: nothing is restarted, and the message names both MACs;
    // the technician's --restart-unconfirmed goes on and the update arrives.
    void arpTableDisagrees()
    {
        Pc pc;
        QString why;
        if (!pc.Build(Shape::NoDefaultRoute, &why))
            QSKIP(qPrintable(why));
        FirmwareFixture fixture;
        fixture.program = FirmwareFixture::Random(24 * 10 + 3, 37);
        fixture.config = FirmwareFixture::Random(1000, 38);
        const QString firmware = Firmware(fixture);
        const QString record = dir_.filePath(QStringLiteral("arp.bin"));
        SimProcess sim;
        QVERIFY(pc.StartExchanges(sim, fixture, record));
        // Its answers name 00:1A:2B:3C:4D:01, its frames come from another.
        QVERIFY(pc.SetLanMac(QStringLiteral("02:00:00:00:00:99")));
        const QStringList update{QStringLiteral("--settings"), settings_.Path(), QStringLiteral("update"), firmware,
                                 QStringLiteral("--exchange"), QStringLiteral("CENTRALA 1")};
        const Run refused = RunCli(update);
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("MAC as 00:1A:2B:3C:4D:01"))
                     && refused.err.contains(QStringLiteral("device with MAC 02:00:00:00:00:99"))
                     && refused.err.contains(QStringLiteral("--restart-unconfirmed")),
                 qPrintable(refused.err));
        QByteArrayList connections = sim.Query("connections");
        connections.removeIf([](const QByteArray& line) { return !line.startsWith("connection "); });
        QVERIFY(connections.isEmpty());

        const Run taken = RunCli(update + QStringList{QStringLiteral("--restart-unconfirmed")});
        QVERIFY2(taken.exitCode == 0, qPrintable(taken.out + taken.err));
        QVERIFY2(taken.err.contains(QStringLiteral("warning: restarting without confirmation")), qPrintable(taken.err));
        QCOMPARE(sim.Uploads().size(), 1);
        QVERIFY(sim.Command("save"));
        QFile program(record);
        QVERIFY(program.open(QIODevice::ReadOnly));
        QVERIFY(program.readAll() == fixture.program);
    }

    // Programmed, and before Run is taken, the exchange's address moves to a
    // device with another hardware address that answers with the exchange's
    // name and MAC text (this PC's ARP table says so): the exchange found
    // again gets neither the configuration nor the FTP login, and the
    // message names both MACs.
    void arpTableDisagreesAfterTheRestart()
    {
        Pc pc;
        QString why;
        if (!pc.Build(Shape::NoDefaultRoute, &why))
            QSKIP(qPrintable(why));
        FirmwareFixture fixture;
        fixture.program = FirmwareFixture::Random(24 * 10 + 3, 39);
        fixture.config = FirmwareFixture::Random(1000, 40);
        const QString firmware = Firmware(fixture);
        SimProcess sim;
        // The first Run is lost: the address moves before the repeat.
        QVERIFY(pc.StartExchanges(sim, fixture, dir_.filePath(QStringLiteral("arp-after.bin")),
                                  {QStringLiteral("--lose-runs"), QStringLiteral("1")}));
        QProcess cli;
        cli.start(QDir(SimProcess::BinDir()).filePath(QStringLiteral("norvane-cli")),
                  {QStringLiteral("--settings"), settings_.Path(), QStringLiteral("update"), firmware,
                   QStringLiteral("--exchange"), QStringLiteral("CENTRALA 1")});
        QString out;
        while (!out.contains(QStringLiteral("Programmed ")) && cli.waitForReadyRead(30000))
            out += QString::fromUtf8(cli.readAllStandardOutput());
        QVERIFY2(out.contains(QStringLiteral("Programmed ")), qPrintable(out));
        QVERIFY(pc.SetLanMac(QStringLiteral("02:00:00:00:00:99")));
        QVERIFY(FieldNetwork::Ip({QStringLiteral("neigh"), QStringLiteral("replace"), QStringLiteral("10.77.0.2"),
                                  QStringLiteral("lladdr"), QStringLiteral("02:00:00:00:00:99"), QStringLiteral("dev"),
                                  QStringLiteral("lan0"), QStringLiteral("nud"), QStringLiteral("permanent")}));
        QVERIFY(cli.waitForFinished(60000));
        out += QString::fromUtf8(cli.readAllStandardOutput());
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        QVERIFY2(cli.exitCode() == 1, qPrintable(out + err));
        QVERIFY2(err.contains(QStringLiteral("MAC as 00:1A:2B:3C:4D:01"))
                     && err.contains(QStringLiteral("device with MAC 02:00:00:00:00:99")),
                 qPrintable(err));
        QVERIFY2(!out.contains(QStringLiteral("Uploading")), qPrintable(out));
        QVERIFY(sim.Uploads().isEmpty());
    }

    // On a laptop-shaped PC, a host on the exchanges' LAN answers the
    // boot-loader queries at once and alone for longer than the settling
    // time; the restarted exchange's loader comes up only later. This PC's
    // ARP table gives the stranger's address another MAC than the
    // exchange's: it gets no program byte and no Run, and the real loader
    // is programmed.
    void fastStrangerLoaderOnTheLan()
    {
        Pc pc;
        QString why;
        if (!pc.Build(Shape::OtherDefaultRoute, &why))
            QSKIP(qPrintable(why));
        FirmwareFixture fixture;
        fixture.program = FirmwareFixture::Random(24 * 10 + 5, 41);
        fixture.config = FirmwareFixture::Random(1000, 42);
        const QString firmware = Firmware(fixture);
        const QString record = dir_.filePath(QStringLiteral("slow-loader.bin"));
        SimProcess stranger;
        if (!pc.StartLanLoader(stranger, fixture.program.size()))
            QSKIP("cannot put a second host on the exchanges' LAN here");
        SimProcess sim;
        // Gone after 1.5 discovery intervals, then 1.5 s of settling: the
        // real loader comes well after both.
        QVERIFY(pc.StartExchanges(sim, fixture, record, {QStringLiteral("--loader-after"), QStringLiteral("12000")}));
        const Run update = RunCli({QStringLiteral("--settings"), settings_.Path(), QStringLiteral("update"), firmware,
                                   QStringLiteral("--exchange"), QStringLiteral("CENTRALA 1")},
                                  120000);
        QVERIFY2(update.exitCode == 0, qPrintable(update.out + update.err));
        const QByteArray strangerStats = stranger.Query("stats").join();
        QVERIFY2(strangerStats.contains("chunks=0 ") && strangerStats.contains("runs=0"), strangerStats.constData());
        QCOMPARE(sim.Uploads().size(), 1);
        QVERIFY(sim.Command("save"));
        QFile program(record);
        QVERIFY(program.open(QIODevice::ReadOnly));
        QVERIFY(program.readAll() == fixture.program);
    }

    // --interface sends on that interface only: nothing leaves through
    // wlan0, although the default route leads there (and an unpinned run,
    // the control, does send there).
    void pinnedInterfaceSendsNothingElsewhere()
    {
        Pc pc;
        QString why;
        if (!pc.Build(Shape::OtherDefaultRoute, &why))
            QSKIP(qPrintable(why));
        FirmwareFixture fixture;
        fixture.program = FirmwareFixture::Random(24 * 5, 33);
        const QString firmware = Firmware(fixture);
        SimProcess sim;
        QVERIFY(pc.StartExchanges(sim, fixture, dir_.filePath(QStringLiteral("pinned.bin"))));
        QVERIFY(sim.Command("loader-on"));

        const qint64 before = FieldNetwork::TxPackets(QStringLiteral("wlan0"));
        QVERIFY(before >= 0);
        const Run found = RunCli({QStringLiteral("--settings"), settings_.Path(), QStringLiteral("--interface"),
                                  QStringLiteral("lan0"), QStringLiteral("discover"), QStringLiteral("--wait"),
                                  QStringLiteral("1000")});
        QVERIFY2(found.exitCode == 0 && Has(found.out, QStringLiteral("CENTRALA 1")), qPrintable(found.out + found.err));
        const Run programmed = RunCli({QStringLiteral("--settings"), settings_.Path(), QStringLiteral("program"),
                                       firmware, QStringLiteral("--interface"), QStringLiteral("lan0")});
        QVERIFY2(programmed.exitCode == 0, qPrintable(programmed.out + programmed.err));
        QCOMPARE(FieldNetwork::TxPackets(QStringLiteral("wlan0")), before);

        const Run control = RunCli({QStringLiteral("--settings"), settings_.Path(), QStringLiteral("discover"),
                                    QStringLiteral("--wait"), QStringLiteral("300")});
        QCOMPARE(control.exitCode, 0);
        QVERIFY(FieldNetwork::TxPackets(QStringLiteral("wlan0")) > before);
    }

    // Before a loader answers, queries go out of every interface; after, the
    // loader is talked to only through the one its answer came in on: the
    // two hundred chunks do not show up on wlan0.
    void lockedLoaderIsTalkedToWhereItAnswered()
    {
        Pc pc;
        QString why;
        if (!pc.Build(Shape::OtherDefaultRoute, &why))
            QSKIP(qPrintable(why));
        FirmwareFixture fixture;
        fixture.program = FirmwareFixture::Random(24 * 200, 34);
        SimProcess sim;
        QVERIFY(pc.StartExchanges(sim, fixture, dir_.filePath(QStringLiteral("locked.bin"))));
        QVERIFY(sim.Command("loader-on"));
        const qint64 before = FieldNetwork::TxPackets(QStringLiteral("wlan0"));
        const Run programmed = RunCli({QStringLiteral("--settings"), settings_.Path(), QStringLiteral("program"),
                                       Firmware(fixture), QStringLiteral("--verbose")});
        QVERIFY2(programmed.exitCode == 0, qPrintable(programmed.out + programmed.err));
        QVERIFY2(Has(programmed.err, QStringLiteral("boot-loader query: wlan0 10.88.0.1/24: sent")), qPrintable(programmed.err));
        const qint64 onWlan = FieldNetwork::TxPackets(QStringLiteral("wlan0")) - before;
        QVERIFY2(onWlan > 0 && onWlan < 20, qPrintable(QString::number(onWlan)));
    }

    // DiscoveryAddress set in the settings: one datagram the way the routing
    // table says, as before; with no default route that is nowhere, and the
    // verbose output says why. (This is the bench PC the default now serves.)
    void explicitAddressSendsAsBefore()
    {
        Pc pc;
        QString why;
        if (!pc.Build(Shape::NoDefaultRoute, &why))
            QSKIP(qPrintable(why));
        FirmwareFixture fixture;
        fixture.program = "abc";
        SimProcess sim;
        QVERIFY(pc.StartExchanges(sim, fixture, dir_.filePath(QStringLiteral("explicit.bin"))));
        SettingsFile explicitAddress("[Net]\nDiscoveryAddress=255.255.255.255\n");
        const Run found = RunCli({QStringLiteral("--settings"), explicitAddress.Path(), QStringLiteral("discover"),
                                  QStringLiteral("--wait"), QStringLiteral("500"), QStringLiteral("-v")});
        QCOMPARE(found.exitCode, 0);
        QVERIFY2(!Has(found.out, QStringLiteral("CENTRALA")), qPrintable(found.out));
        QVERIFY2(Has(found.err, QStringLiteral("discovery query: network is unreachable")), qPrintable(found.err));
        QVERIFY2(Has(found.err, QStringLiteral("no exchange answered; answers come back to UDP port 30303")),
                 qPrintable(found.err));
    }

    // A second copy of the tool holds the fixed port: the answers come to
    // another one, and the user is told.
    void takenPortFallsBack()
    {
        Pc pc;
        QString why;
        if (!pc.Build(Shape::NoDefaultRoute, &why))
            QSKIP(qPrintable(why));
        FirmwareFixture fixture;
        fixture.program = "abc";
        SimProcess sim;
        QVERIFY(pc.StartExchanges(sim, fixture, dir_.filePath(QStringLiteral("taken.bin"))));
        QUdpSocket otherCopy;
        QVERIFY(otherCopy.bind(QHostAddress::AnyIPv4, 30303));
        const Run found = RunCli({QStringLiteral("--settings"), settings_.Path(), QStringLiteral("discover"),
                                  QStringLiteral("--wait"), QStringLiteral("1000")});
        QVERIFY2(found.exitCode == 0 && Has(found.out, QStringLiteral("CENTRALA 2")), qPrintable(found.out + found.err));
        QVERIFY2(Has(found.err, QStringLiteral("UDP port 30303 is taken")), qPrintable(found.err));
    }

    void noNetworkAtAll_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::newRow("discover") << QStringList{QStringLiteral("discover"), QStringLiteral("--wait"), QStringLiteral("300")};
        QTest::newRow("program") << QStringList{QStringLiteral("program"), QStringLiteral("FIRMWARE")};
    }

    void noNetworkAtAll()
    {
        QFETCH(QStringList, command);
        Pc pc;
        QString why;
        if (!pc.Build(Shape::NoNetwork, &why))
            QSKIP(qPrintable(why));
        FirmwareFixture fixture;
        fixture.program = "abc";
        command.replaceInStrings(QStringLiteral("FIRMWARE"), Firmware(fixture));
        const Run run = RunCli(QStringList{QStringLiteral("--settings"), settings_.Path()} + command, 10000);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(Has(run.err, QStringLiteral("no network connected")), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestFieldNetworks)
#include "test_field_networks.moc"
