// With the settings a real installation uses, the discovery query is one
// byte, 0x44, sent to 255.255.255.255:30303 from the fixed local port 30303,
// out of every interface that can broadcast (not only where the default route
// leads), once from each of its IPv4 addresses and never twice. The PC and
// its two networks are namespaces of this test's own, each network with a
// listener in it; where none can be made the test skips.
#include "Discovery_service.h"
#include "Field_network.h"
#include "Settings.h"

#include <QHostAddress>
#include <QTest>
#include <QUdpSocket>

#include <memory>

namespace {

// Every datagram that reached `listener` so far, as "source:port bytes".
QStringList Heard(QUdpSocket& listener)
{
    QStringList heard;
    while (listener.hasPendingDatagrams()) {
        QByteArray datagram(static_cast<int>(std::max<qint64>(listener.pendingDatagramSize(), 1)), '\0');
        QHostAddress from;
        quint16 port = 0;
        const qint64 size = listener.readDatagram(datagram.data(), datagram.size(), &from, &port);
        heard << QStringLiteral("%1:%2 %3").arg(from.toString()).arg(port).arg(QString::fromLatin1(datagram.left(size).toHex()));
    }
    heard.sort();
    return heard;
}

} // namespace

class TestBroadcastNetns final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultQueryGoesOutOncePerAddress()
    {
        QString why;
        if (!FieldNetwork::EnterFresh(&why))
            QSKIP(qPrintable(why));
        FieldNetwork net;
        const int routed = net.AddNamespace();
        const int other = net.AddNamespace();
        // nv0 holds the default route; nv2 does not, and has two addresses.
        if (routed < 0 || other < 0
            || !net.Link(QStringLiteral("nv0"), QStringLiteral("10.203.0.1/24"), routed, QStringLiteral("nv1"),
                         {QStringLiteral("10.203.0.2/24")})
            || !FieldNetwork::Ip({QStringLiteral("route"), QStringLiteral("add"), QStringLiteral("default"),
                                  QStringLiteral("dev"), QStringLiteral("nv0")})
            || !net.Link(QStringLiteral("nv2"), QStringLiteral("10.204.0.1/24"), other, QStringLiteral("nv3"),
                         {QStringLiteral("10.204.0.2/24")})
            || !FieldNetwork::Ip({QStringLiteral("addr"), QStringLiteral("add"), QStringLiteral("10.205.0.1/24"),
                                  QStringLiteral("dev"), QStringLiteral("nv2")}))
            QSKIP("cannot build the two networks");

        const Settings defaults = Settings::Load(QStringLiteral("/nonexistent/norvane-service.INI"));
        QCOMPARE(defaults.discoveryAddress, QStringLiteral("255.255.255.255"));
        QCOMPARE(defaults.discoveryPort, 30303);
        QCOMPARE(defaults.discoveryLocalPort, 30303);
        QVERIFY(defaults.DiscoveryOnEveryInterface());

        QUdpSocket onRouted;
        QUdpSocket onOther;
        bool bound = false;
        QVERIFY(net.Inside(routed, [&] { bound = onRouted.bind(QHostAddress::AnyIPv4, defaults.discoveryPort); }));
        QVERIFY(bound);
        QVERIFY(net.Inside(other, [&] { bound = onOther.bind(QHostAddress::AnyIPv4, defaults.discoveryPort); }));
        QVERIFY(bound);

        // As the program opens it.
        ManualTickClock clock(100000);
        UdpBroadcast udp;
        QVERIFY(udp.Open(defaults.discoveryPort, defaults.discoveryAddress, defaults.discoveryLocalPort));
        udp.SetInterfaces(defaults.DiscoveryOnEveryInterface(), defaults.interfaceName);
        QCOMPARE(udp.LocalPort(), 30303);
        QVERIFY(!udp.LocalPortFellBack());
        ListaUrzadzen list(clock);
        DiscoveryService discovery(udp, list, clock);

        // Two query passes, and a receive pass between them that sends nothing.
        const QStringList once{QStringLiteral("10.203.0.1:30303 44")};
        const QStringList twice{QStringLiteral("10.204.0.1:30303 44"), QStringLiteral("10.205.0.1:30303 44")};
        for (int pass = 1; pass <= 2; ++pass) {
            discovery.RunPass();
            discovery.RunPass();
            QCOMPARE(udp.LastSendReport(),
                     (QStringList{QStringLiteral("nv0 10.203.0.1/24: sent"), QStringLiteral("nv2 10.204.0.1/24: sent"),
                                  QStringLiteral("nv2 10.205.0.1/24: sent")}));
            QTRY_COMPARE(onOther.hasPendingDatagrams() && onRouted.hasPendingDatagrams(), true);
            QTest::qWait(200);  // a second copy would be here by now
            QCOMPARE(Heard(onRouted), once);
            QCOMPARE(Heard(onOther), twice);
            clock.Advance(discovery.queryInterval + 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestBroadcastNetns)
#include "test_broadcast_netns.moc"
