#include "Discovery_service.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

#include <poll.h>

namespace {

// An exchange on loopback: sees the queries and answers them.
struct FakeExchange final
{
    explicit FakeExchange(const char* address = "127.0.0.1")
    {
        socket.bind(QHostAddress(QLatin1String(address)), 0);
    }

    quint16 Port() const { return socket.localPort(); }

    // Waits for the next query and returns its bytes.
    QByteArray NextQuery()
    {
        if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(2000))
            return {};
        QByteArray data(static_cast<int>(socket.pendingDatagramSize()), '\0');
        socket.readDatagram(data.data(), data.size(), &peer, &peerPort);
        return data;
    }

    void Reply(const QByteArray& datagram) { socket.writeDatagram(datagram, peer, peerPort); }

    QUdpSocket socket;
    QHostAddress peer;
    quint16 peerPort = 0;
};

bool WaitReadable(const UdpBroadcast& udp)
{
    pollfd p{udp.Descriptor(), POLLIN, 0};
    return ::poll(&p, 1, 2000) == 1;
}

QByteArray ExchangeReply(const QByteArray& name, const QByteArray& mac = "00:1A:2B:3C:4D:5E")
{
    return name.leftJustified(15, ' ') + "\r\n" + mac;
}

} // namespace

class TestDiscoveryService final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void queryIsOneByteEveryInterval()
    {
        FakeExchange exchange;
        ManualTickClock clock(100000);
        UdpBroadcast udp;
        QVERIFY(udp.Open(exchange.Port(), QStringLiteral("127.0.0.1")));
        ListaUrzadzen list(clock);
        DiscoveryService discovery(udp, list, clock);
        QSignalSpy queries(&discovery, &DiscoveryService::querySent);

        discovery.RunPass();
        QCOMPARE(exchange.NextQuery(), QByteArray("D"));
        QCOMPARE(discovery.unansweredQueries, 11);
        QCOMPARE(discovery.lastQueryTick, 100000u);

        clock.Advance(5000);
        discovery.RunPass();
        QCOMPARE(queries.count(), 1);  // 5000 ms is not yet more than the interval
        clock.Advance(1);
        discovery.RunPass();
        QCOMPARE(queries.count(), 2);
        QCOMPARE(exchange.NextQuery(), QByteArray("D"));
    }

    void noQueryWhileTickIsYoung()
    {
        FakeExchange exchange;
        ManualTickClock clock(5000);
        UdpBroadcast udp;
        QVERIFY(udp.Open(exchange.Port(), QStringLiteral("127.0.0.1")));
        ListaUrzadzen list(clock);
        DiscoveryService discovery(udp, list, clock);
        QSignalSpy queries(&discovery, &DiscoveryService::querySent);
        discovery.RunPass();
        QCOMPARE(queries.count(), 0);
        clock.Set(5001);
        discovery.RunPass();
        QCOMPARE(queries.count(), 1);
    }

    void repliesFillTheList()
    {
        FakeExchange exchange("127.0.0.5");
        ManualTickClock clock(100000);
        UdpBroadcast udp;
        QVERIFY(udp.Open(exchange.Port(), QStringLiteral("127.0.0.5")));
        ListaUrzadzen list(clock);
        DiscoveryService discovery(udp, list, clock);
        QSignalSpy changes(&discovery, &DiscoveryService::devicesChanged);
        discovery.RunPass();
        QCOMPARE(exchange.NextQuery(), QByteArray("D"));

        exchange.Reply(ExchangeReply("B"));
        exchange.Reply(QByteArray(65, 'X'));                           // too long: dropped whole
        exchange.Reply(QByteArray());                                   // empty: nothing
        exchange.Reply(ExchangeReply("A", "00:00:00:00:00:0A"));
        exchange.Reply(ExchangeReply(QByteArray(15, 'L'), QByteArray(47, 'M')));  // exactly 64 bytes
        exchange.Reply(QByteArray(500, 'Y'));                          // far too long
        exchange.Reply(ExchangeReply("C") + '\0' + QByteArray(20, 'Z'));
        QVERIFY(WaitReadable(udp));
        discovery.RunPass();

        QCOMPARE(list.Count(), 4);
        QCOMPARE(list.Name(0), QByteArray("A              "));
        QCOMPARE(list.Mac(0), QByteArray("00:00:00:00:00:0A"));
        QCOMPARE(list.Ip(0), QStringLiteral("127.0.0.5"));
        QCOMPARE(list.Name(1), QByteArray("B              "));
        QCOMPARE(list.Name(2), QByteArray("C              "));
        QCOMPARE(list.Mac(2), QByteArray("00:1A:2B:3C:4D:5E"));
        QCOMPARE(list.Name(3), QByteArray(15, 'L'));
        QCOMPARE(list.Mac(3), QByteArray(17, 'M'));
        QCOMPARE(discovery.unansweredQueries, 0);
        QCOMPARE(discovery.lastReplyIp, (std::array<std::uint8_t, 4>{127, 0, 0, 5}));
        QVERIFY(changes.count() >= 1);
    }

    void statusBarNotice_data()
    {
        QTest::addColumn<bool>("onSearchPage");
        QTest::newRow("searching for the exchange") << true;
        QTest::newRow("any other page") << false;
    }

    void statusBarNotice()
    {
        QFETCH(bool, onSearchPage);
        FakeExchange exchange;
        ManualTickClock clock(100000);
        UdpBroadcast udp;
        QVERIFY(udp.Open(exchange.Port(), QStringLiteral("127.0.0.1")));
        ListaUrzadzen list(clock);
        DiscoveryService discovery(udp, list, clock);
        discovery.searchNoticeWanted = [&] { return onSearchPage; };
        QStringList texts;
        connect(&discovery, &DiscoveryService::statusTextRequested, this,
                [&](const QString& text) { texts << text; });
        auto notices = [&] { return texts.count(kSearchNoticeText); };

        // Nothing has answered since start: the notice is due at once.
        discovery.RunPass();
        QCOMPARE(notices(), onSearchPage ? 1 : 0);
        QCOMPARE(exchange.NextQuery(), QByteArray("D"));

        // A reply clears the bar in its pass (the notice, written before the
        // reply was read, is overwritten) and in every pass after.
        exchange.Reply(ExchangeReply("A"));
        QVERIFY(WaitReadable(udp));
        texts.clear();
        discovery.RunPass();
        QCOMPARE(texts.last(), QString());
        texts.clear();
        discovery.RunPass();
        QCOMPARE(texts, QStringList{QString()});

        // First unanswered query: still quiet.
        texts.clear();
        clock.Advance(5001);
        discovery.RunPass();
        discovery.RunPass();
        QCOMPARE(notices(), 0);
        // From the second unanswered query on, the notice returns.
        clock.Advance(5001);
        discovery.RunPass();
        QCOMPARE(notices(), 0);
        discovery.RunPass();
        QCOMPARE(notices(), onSearchPage ? 1 : 0);
        QCOMPARE(discovery.lastReplyIp[0], onSearchPage ? 0 : 127);
    }

    void restartDeadline_data()
    {
        QTest::addColumn<quint32>("start");
        QTest::newRow("plain") << 100000u;
        QTest::newRow("across the wrap") << 0xFFFFF000u;
    }

    void restartDeadline()
    {
        QFETCH(quint32, start);
        ManualTickClock clock(start);
        UdpBroadcast udp;
        QVERIFY(udp.Open(9, QStringLiteral("127.0.0.1")));
        ListaUrzadzen list(clock);
        DiscoveryService discovery(udp, list, clock);
        discovery.lastQueryTick = start;  // no query passes in the way
        discovery.queryInterval = 0xFFFFFFF0u;
        discovery.SetRestartDeadline(start + 10000);
        QSignalSpy closes(&discovery, &DiscoveryService::restartDeadlineReached);
        clock.Advance(9999);
        discovery.RunPass();
        QCOMPARE(closes.count(), 0);
        clock.Advance(1);
        discovery.RunPass();
        QCOMPARE(closes.count(), 1);
    }

    void silentExchangeExpires()
    {
        FakeExchange exchange;
        ManualTickClock clock(100000);
        UdpBroadcast udp;
        QVERIFY(udp.Open(exchange.Port(), QStringLiteral("127.0.0.1")));
        ListaUrzadzen list(clock);
        DiscoveryService discovery(udp, list, clock);
        discovery.RunPass();
        exchange.NextQuery();
        exchange.Reply(ExchangeReply("A"));
        QVERIFY(WaitReadable(udp));
        discovery.RunPass();
        QCOMPARE(list.Count(), 1);
        QSignalSpy changes(&discovery, &DiscoveryService::devicesChanged);
        clock.Advance(10001);  // a query pass; it expires the row too
        discovery.RunPass();
        QCOMPARE(list.Count(), 0);
        QCOMPARE(changes.count(), 1);
    }

    // Started for real, the service needs no one to step it: the socket and
    // its timer drive the passes.
    void runsByItself()
    {
        FakeExchange exchange;
        ManualTickClock clock(100000);
        UdpBroadcast udp;
        QVERIFY(udp.Open(exchange.Port(), QStringLiteral("127.0.0.1")));
        ListaUrzadzen list(clock);
        DiscoveryService discovery(udp, list, clock);
        discovery.Start();
        QTRY_VERIFY(exchange.socket.hasPendingDatagrams());
        QCOMPARE(exchange.NextQuery(), QByteArray("D"));
        for (int i = 0; i < 200; ++i)
            exchange.Reply(ExchangeReply("N" + QByteArray::number(i)));
        QTRY_COMPARE(list.Count(), 200);
        discovery.Stop();
    }
};

QTEST_GUILESS_MAIN(TestDiscoveryService)
#include "test_discovery_service.moc"
