// With the settings a real installation uses, the discovery query is one
// byte, 0x44, sent to 255.255.255.255:30303. Broadcasting happens only inside
// a network namespace of this test's own (a veth pair whose two ends are both
// in it gives the broadcast a route); where none can be made the test skips.
#include "Discovery_service.h"
#include "Field_network.h"
#include "Settings.h"

#include <QHostAddress>
#include <QTest>
#include <QUdpSocket>

class TestBroadcastNetns final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultQueryIsBroadcast()
    {
        QString why;
        if (!FieldNetwork::EnterFresh(&why))
            QSKIP(qPrintable(why));
        QVERIFY(FieldNetwork::Ip({QStringLiteral("link"), QStringLiteral("add"), QStringLiteral("nv0"), QStringLiteral("type"),
                                  QStringLiteral("veth"), QStringLiteral("peer"), QStringLiteral("name"), QStringLiteral("nv1")}));
        for (const auto& [name, address] : {std::pair{"nv0", "10.203.0.1/24"}, std::pair{"nv1", "10.203.0.2/24"}}) {
            QVERIFY(FieldNetwork::Ip({QStringLiteral("addr"), QStringLiteral("add"), QLatin1String(address),
                                      QStringLiteral("dev"), QLatin1String(name)}));
            QVERIFY(FieldNetwork::Ip({QStringLiteral("link"), QStringLiteral("set"), QLatin1String(name), QStringLiteral("up")}));
        }
        QVERIFY(FieldNetwork::Ip({QStringLiteral("route"), QStringLiteral("add"), QStringLiteral("default"),
                                  QStringLiteral("dev"), QStringLiteral("nv0")}));

        const Settings defaults = Settings::Load(QStringLiteral("/nonexistent/norvane-service.INI"));
        QCOMPARE(defaults.discoveryAddress, QStringLiteral("255.255.255.255"));
        QCOMPARE(defaults.discoveryPort, 30303);

        QUdpSocket listener;
        QVERIFY2(listener.bind(QHostAddress::AnyIPv4, defaults.discoveryPort), qPrintable(listener.errorString()));

        ManualTickClock clock(100000);
        UdpBroadcast udp;
        QVERIFY(udp.Open(defaults.discoveryPort, defaults.discoveryAddress));
        ListaUrzadzen list(clock);
        DiscoveryService discovery(udp, list, clock);
        discovery.RunPass();

        QVERIFY2(listener.waitForReadyRead(3000), "the broadcast query did not arrive");
        const qint64 size = listener.pendingDatagramSize();
        QByteArray datagram(static_cast<int>(std::max<qint64>(size, 1)), '\0');
        QHostAddress from;
        listener.readDatagram(datagram.data(), datagram.size(), &from);
        QCOMPARE(size, 1);
        QCOMPARE(datagram, QByteArray("D"));
        // Only the one query was sent.
        QTest::qWait(100);
        int extra = 0;
        while (listener.hasPendingDatagrams()) {
            QByteArray more(static_cast<int>(std::max<qint64>(listener.pendingDatagramSize(), 1)), '\0');
            listener.readDatagram(more.data(), more.size());
            extra += more == "D" ? 1 : 0;
        }
        // The namespace may loop the broadcast back once more through the
        // veth peer; anything beyond one copy per path would be a second query.
        QVERIFY2(extra <= 1, "more than one query was sent");
    }
};

QTEST_GUILESS_MAIN(TestBroadcastNetns)
#include "test_broadcast_netns.moc"
