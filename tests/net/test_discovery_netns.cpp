// Discovery on PCs shaped as technicians' PCs are, built from network
// namespaces. The settings are the defaults a real installation uses
// (broadcast out of every interface, the fixed local port). Everything runs
// in namespaces this test makes; where it cannot make them, it skips.
#include "Discovery_service.h"
#include "Field_network.h"
#include "Settings.h"
#include "Sim_process.h"

#include <QNetworkInterface>
#include <QSignalSpy>
#include <QTest>

namespace {

// The PC and its networks.
class Pc final
{
public:
    // A cable on lan0 (10.77.0.1/24) to an exchange still on its factory
    // address, 10.78.0.5/24, which knows no way to 10.77.0.0/24; the
    // technician has added 10.78.0.1/24 to lan0 to reach it.
    bool BuildFactoryUnit(QString* why)
    {
        if (!FieldNetwork::EnterFresh(why))
            return false;
        lan = net.AddNamespace();
        if (lan < 0
            || !net.Link(QStringLiteral("lan0"), QStringLiteral("10.77.0.1/24"), lan, QStringLiteral("ex0"),
                         {QStringLiteral("10.78.0.5/24")})
            || !FieldNetwork::Ip({QStringLiteral("addr"), QStringLiteral("add"), QStringLiteral("10.78.0.1/24"),
                                  QStringLiteral("dev"), QStringLiteral("lan0")})) {
            *why = QStringLiteral("cannot build the exchange's cable");
            return false;
        }
        return true;
    }

    // A laptop: the exchanges' LAN on lan0 (10.77.0.0/24), and wlan0
    // (10.88.0.0/24) holding the default route to an office network, behind
    // which a stranger sits at 198.51.100.7.
    bool BuildLaptop(QString* why)
    {
        if (!FieldNetwork::EnterFresh(why))
            return false;
        lan = net.AddNamespace();
        office = net.AddNamespace();
        if (lan < 0 || office < 0
            || !net.Link(QStringLiteral("lan0"), QStringLiteral("10.77.0.1/24"), lan, QStringLiteral("ex0"),
                         {QStringLiteral("10.77.0.2/24"), QStringLiteral("10.77.0.9/24")})
            || !net.Link(QStringLiteral("wlan0"), QStringLiteral("10.88.0.1/24"), office, QStringLiteral("ap0"),
                         {QStringLiteral("10.88.0.254/24"), QStringLiteral("10.88.0.20/24"),
                          QStringLiteral("198.51.100.7/32")})
            || !FieldNetwork::Ip({QStringLiteral("route"), QStringLiteral("add"), QStringLiteral("default"),
                                  QStringLiteral("via"), QStringLiteral("10.88.0.254")})) {
            *why = QStringLiteral("cannot build the laptop's networks");
            return false;
        }
        return true;
    }

    // The simulator in namespace `n`, answering discovery on the real port.
    bool StartExchanges(SimProcess& sim, int n, const QStringList& exchanges)
    {
        sim.launcher = net.In(n);
        QStringList arguments{QStringLiteral("--listen"), QStringLiteral("0.0.0.0"), QStringLiteral("--discovery-port"),
                              QStringLiteral("30303"), QStringLiteral("--restart-port"), QStringLiteral("0"),
                              QStringLiteral("--loader-port"), QStringLiteral("0"), QStringLiteral("--ftp-port"),
                              QStringLiteral("0")};
        for (const QString& exchange : exchanges)
            arguments << QStringLiteral("--exchange") << exchange;
        return sim.Start(arguments);
    }

    FieldNetwork net;
    int lan = -1;
    int office = -1;
};

struct Run final
{
    int exitCode = -1;
    QString out;
    QString err;
};

Run RunCli(const QStringList& arguments)
{
    QProcess cli;
    cli.start(QDir(SimProcess::BinDir()).filePath(QStringLiteral("norvane-cli")), arguments);
    Run run;
    if (!cli.waitForFinished(30000)) {
        cli.kill();
        cli.waitForFinished();
    }
    run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.out = QString::fromUtf8(cli.readAllStandardOutput());
    run.err = QString::fromUtf8(cli.readAllStandardError());
    return run;
}

// Discovery as the program sets it up from its default settings.
struct Discovery final
{
    Discovery() : defaults(Settings::Load(QStringLiteral("/nonexistent/norvane-service.INI"))), list(clock),
                  service(udp, list, clock)
    {
        opened = udp.Open(defaults.discoveryPort, defaults.discoveryAddress, defaults.discoveryLocalPort);
        udp.SetInterfaces(defaults.DiscoveryOnEveryInterface(), defaults.interfaceName);
    }

    // Sends one query and takes replies until `done` holds.
    template <typename Done>
    bool AskUntil(Done done)
    {
        clock.Advance(service.queryInterval + 1);
        service.RunPass();
        service.Start();
        const bool got = QTest::qWaitFor(done, 10000);
        service.Stop();
        return got;
    }

    int RowOf(const QString& ip) const
    {
        for (int i = 0; i < list.Count(); ++i) {
            if (list.Ip(i) == ip)
                return i;
        }
        return -1;
    }

    Settings defaults;
    ManualTickClock clock{100000};
    UdpBroadcast udp;
    ListaUrzadzen list;
    DiscoveryService service;
    bool opened = false;
};

} // namespace

class TestDiscoveryNetns final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A second address on lan0: the query goes out once from each address,
    // and the exchange on the second subnet (which could not answer the
    // first address) is found.
    void everyAddressIsAsked()
    {
        Pc pc;
        QString why;
        if (!pc.BuildFactoryUnit(&why))
            QSKIP(qPrintable(why));
        SimProcess unit;
        QVERIFY(pc.StartExchanges(unit, pc.lan, {QStringLiteral("CENTRALA 2,00:1A:2B:3C:4D:02,10.78.0.5")}));
        Discovery d;
        QVERIFY(d.opened);
        QVERIFY(d.AskUntil([&] { return d.RowOf(QStringLiteral("10.78.0.5")) >= 0; }));
        QCOMPARE(d.udp.LastSendReport(), (QStringList{QStringLiteral("lan0 10.77.0.1/24: sent"),
                                                      QStringLiteral("lan0 10.78.0.1/24: sent")}));
        QCOMPARE(d.list.Name(d.RowOf(QStringLiteral("10.78.0.5"))), QByteArray("CENTRALA 2     "));
    }

    // A laptop whose office network carries a stranger answering under the
    // exchange's name from an address that network does not hold: its
    // replies are dropped (and --verbose says so), while an office device on
    // that network is taken. A second device on the exchanges' LAN under the
    // same name gets a row of its own, and the exchange's row keeps its MAC
    // and address. Named in the settings, the stranger's address counts.
    void onlyTheNetworksAskedAreHeard()
    {
        Pc pc;
        QString why;
        if (!pc.BuildLaptop(&why))
            QSKIP(qPrintable(why));
        SimProcess lan;
        QVERIFY(pc.StartExchanges(lan, pc.lan, {QStringLiteral("CENTRALA 1,00:1A:2B:3C:4D:01,10.77.0.2"),
                                                QStringLiteral("CENTRALA 1,02:00:00:00:00:09,10.77.0.9")}));
        SimProcess office;
        QVERIFY(pc.StartExchanges(office, pc.office, {QStringLiteral("CENTRALA 1,02:00:00:00:00:66,198.51.100.7"),
                                                      QStringLiteral("CENTRALA 3,00:1A:2B:3C:4D:03,10.88.0.20")}));
        {
            Discovery d;
            QVERIFY(d.opened);
            QSignalSpy dropped(&d.service, &DiscoveryService::replyDropped);
            QVERIFY(d.AskUntil([&] { return d.list.Count() >= 3 && !dropped.isEmpty(); }));
            QTest::qWait(200);  // anything late would show now
            QCOMPARE(d.list.Count(), 3);
            QCOMPARE(d.RowOf(QStringLiteral("198.51.100.7")), -1);
            QCOMPARE(dropped.first().at(0).value<DiscoveryService::DropReason>(), DiscoveryService::DropReason::OtherNetwork);
            QCOMPARE(dropped.first().at(1).toString(), QStringLiteral("198.51.100.7"));
            QCOMPARE(dropped.first().at(2).toString(), QStringLiteral("wlan0"));
            QCOMPARE(d.service.droppedReplies, dropped.count());

            const int lan0 = QNetworkInterface::interfaceIndexFromName(QStringLiteral("lan0"));
            const int exchange = d.RowOf(QStringLiteral("10.77.0.2"));
            const int second = d.RowOf(QStringLiteral("10.77.0.9"));
            const int officeDevice = d.RowOf(QStringLiteral("10.88.0.20"));
            QCOMPARE(exchange, 0);  // the same name, sorted by MAC
            QCOMPARE(second, 1);
            QCOMPARE(d.list.Mac(exchange), QByteArray("00:1A:2B:3C:4D:01"));
            QCOMPARE(d.list.Mac(second), QByteArray("02:00:00:00:00:09"));
            QVERIFY(d.list.Conflict(exchange) && d.list.Conflict(second));
            QCOMPARE(d.list.InterfaceIndex(exchange), lan0);
            QCOMPARE(d.list.InterfaceIndex(officeDevice), QNetworkInterface::interfaceIndexFromName(QStringLiteral("wlan0")));
            QVERIFY(!d.list.Conflict(officeDevice));
        }

        SettingsFile defaults{QByteArray()};
        const Run found = RunCli({QStringLiteral("--settings"), defaults.Path(), QStringLiteral("discover"),
                                  QStringLiteral("--wait"), QStringLiteral("1500"), QStringLiteral("--verbose")});
        QVERIFY2(found.exitCode == 0 && found.out.contains(QStringLiteral("10.88.0.20"))
                     && !found.out.contains(QStringLiteral("198.51.100.7")),
                 qPrintable(found.out + found.err));
        QVERIFY2(found.err.contains(QStringLiteral("discovery reply: from 198.51.100.7 on wlan0 dropped")),
                 qPrintable(found.err));

        SettingsFile named("[Net]\nDiscoveryAddress=198.51.100.7\n");
        const Run asked = RunCli({QStringLiteral("--settings"), named.Path(), QStringLiteral("discover"),
                                  QStringLiteral("--wait"), QStringLiteral("1500"), QStringLiteral("--csv")});
        QVERIFY2(asked.exitCode == 0 && asked.out.contains(QStringLiteral("198.51.100.7")), qPrintable(asked.out + asked.err));
    }
};

QTEST_GUILESS_MAIN(TestDiscoveryNetns)
#include "test_discovery_netns.moc"
