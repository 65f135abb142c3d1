// With the settings a real installation uses, the discovery query is one
// byte, 0x44, sent to 255.255.255.255:30303. Broadcasting is only allowed
// here inside the private network namespace that scripts/test creates (it
// gives the broadcast a route through a veth pair that ends in the same
// namespace); anywhere else the test skips.
#include "Discovery_service.h"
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
        if (qgetenv("NORVANE_PRIVATE_NETNS") != "1")
            QSKIP("needs the private network namespace of scripts/test");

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
