// Discovery on PCs shaped as technicians' PCs are, built from network
// namespaces. The settings are the defaults a real installation uses
// (broadcast out of every interface, the fixed local port). Everything runs
// in namespaces this test makes; where it cannot make them, it skips.
#include "Discovery_service.h"
#include "Field_network.h"
#include "Settings.h"
#include "Sim_process.h"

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
};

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
};

QTEST_GUILESS_MAIN(TestDiscoveryNetns)
#include "test_discovery_netns.moc"
