/*
 * Drives the discovery service against a fake exchange on loopback, with a clock that moves only
 * when a test moves it. Most tests follow one path: a pass sends the query, the exchange reads it
 * and so learns where to answer, its reply waits in the service's socket, and the next pass reads
 * it into the list. Time limits are checked to the millisecond by advancing the clock between
 * passes. The last test starts the service for real and lets the event loop run the passes.
 */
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
    // Port 0 lets the system pick a free port, which Port() then reports, so test runs do not
    // compete for a fixed one.
    explicit FakeExchange(const char* address = "127.0.0.1")
    {
        socket.bind(QHostAddress(QLatin1String(address)), 0);
    }

    quint16 Port() const { return socket.localPort(); }

    // Waits for the next query and returns its bytes.
    QByteArray NextQuery()
    {
        // A query that has already arrived is taken at once; otherwise the wait is at most two
        // seconds, and silence gives an empty array, which fails the caller's comparison with "D".
        if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(2000))
            return {};
        QByteArray data(static_cast<int>(socket.pendingDatagramSize()), '\0');
        socket.readDatagram(data.data(), data.size(), &peer, &peerPort);
        return data;
    }

    // Answers go to the sender NextQuery() stored last, so a test must take a query before it
    // replies.
    void Reply(const QByteArray& datagram) { socket.writeDatagram(datagram, peer, peerPort); }

    QUdpSocket socket;
    QHostAddress peer;
    quint16 peerPort = 0;
};

// Waits up to two seconds for a datagram without reading it, so it is still there for the next
// RunPass(). False means that nothing came.
bool WaitReadable(const UdpBroadcast& udp)
{
    pollfd p{udp.Descriptor(), POLLIN, 0};
    return ::poll(&p, 1, 2000) == 1;
}

// Discovery on its own clock, asking a fake exchange on loopback.
struct Rig final
{
    // Members are built in the order they are declared: the exchange is bound before the body asks
    // for its port, and the clock exists before the list and the service that share it. A port
    // other than 0 sends the queries there instead of to the exchange.
    explicit Rig(std::uint32_t start = 100000, const char* address = "127.0.0.1", quint16 port = 0)
        : exchange(address), clock(start), list(clock), discovery(udp, list, clock)
    {
        opened = udp.Open(port != 0 ? port : exchange.Port(), QLatin1String(address));
    }

    FakeExchange exchange;
    ManualTickClock clock;
    UdpBroadcast udp;
    ListaUrzadzen list;
    DiscoveryService discovery;
    bool opened = false;
};

QByteArrayList Names(const ListaUrzadzen& list)
{
    QByteArrayList names;
    for (int i = 0; i < list.Count(); ++i)
        names << list.Name(i);
    return names;
}

// Builds a reply as an exchange sends it: the name filled with blanks to 15 bytes, CR LF, then the
// MAC, 15 + 2 + 17 = 34 bytes with the default one.
QByteArray ExchangeReply(const QByteArray& name, const QByteArray& mac = "00:1A:2B:3C:4D:5E")
{
    return name.leftJustified(15, ' ') + "\r\n" + mac;
}

} // namespace

// Each test that needs a service builds its own Rig, so no clock, row or socket carries over to
// the next.
class TestDiscoveryService final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void queryIsOneByteEveryInterval()
    {
        Rig rig(100000);
        QVERIFY(rig.opened);
        QSignalSpy queries(&rig.discovery, &DiscoveryService::querySent);

        rig.discovery.RunPass();
        QCOMPARE(rig.exchange.NextQuery(), QByteArray("D"));
        // A service that has heard nothing yet does not count from zero: its very first query
        // leaves 11 here.
        QCOMPARE(rig.discovery.unansweredQueries, 11);
        QCOMPARE(rig.discovery.lastQueryTick, 100000u);

        rig.clock.Advance(5000);
        rig.discovery.RunPass();
        QCOMPARE(queries.count(), 1);  // 5000 ms is not yet more than the interval
        // Now 105001 - 100000 = 5001 ms have passed since the last query, the first value above
        // the interval of 5000.
        rig.clock.Advance(1);
        rig.discovery.RunPass();
        QCOMPARE(queries.count(), 2);
        QCOMPARE(rig.exchange.NextQuery(), QByteArray("D"));
    }

    // A flood of made-up names from one host: it holds a few rows, the rest
    // is dropped (and said so). A query that comes back (ours, or another
    // tool's) is no row at all.
    void floodFromOneHostHoldsAFewRows()
    {
        Rig rig(100000);
        QVERIFY(rig.opened);
        QSignalSpy dropped(&rig.discovery, &DiscoveryService::replyDropped);
        rig.discovery.RunPass();
        QCOMPARE(rig.exchange.NextQuery(), QByteArray("D"));
        rig.exchange.Reply("D");
        // The numbers are padded to four digits so that the list's order by name is also the order
        // of arrival; the rows that remain are then the first four to come.
        for (int i = 0; i < 300; ++i)
            rig.exchange.Reply(ExchangeReply("F" + QByteArray::number(i).rightJustified(4, '0')));
        // Passes go on until the socket has been quiet for 50 ms, so the test does not depend on
        // one pass reading the whole burst.
        while (WaitReadable(rig.udp)) {
            rig.discovery.RunPass();
            pollfd p{rig.udp.Descriptor(), POLLIN, 0};
            if (::poll(&p, 1, 50) == 0)
                break;
        }
        QCOMPARE(Names(rig.list), (QByteArrayList{"F0000          ", "F0001          ", "F0002          ",
                                                  "F0003          "}));
        // 300 - 4 = 296. The echoed "D" is not among them: it gives neither a row nor a drop
        // report.
        QCOMPARE(dropped.count(), 300 - ListaUrzadzen::kMaxRowsPerSender);
        QCOMPARE(rig.discovery.droppedReplies, dropped.count());
        QCOMPARE(dropped.last().at(0).value<DiscoveryService::DropReason>(), DiscoveryService::DropReason::SenderFull);
        QCOMPARE(dropped.last().at(1).toString(), QStringLiteral("127.0.0.1"));
    }

    // The destination the settings name brings its own network's answers
    // with it; the broadcast address brings none.
    void destinationNamesItsNetwork_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<bool>("counts");

        QTest::newRow("that host") << "192.168.7.20" << "192.168.7.20" << true;
        QTest::newRow("its neighbour is not asked") << "192.168.7.20" << "192.168.7.21" << false;
        QTest::newRow("a.b.c.255: its /24") << "192.168.7.255" << "192.168.7.3" << true;
        QTest::newRow("a.b.c.255: not the next /24") << "192.168.7.255" << "192.168.8.3" << false;
        QTest::newRow("a.b.255.255: its /16") << "172.16.255.255" << "172.16.40.2" << true;
        QTest::newRow("a.255.255.255: its /8") << "10.255.255.255" << "10.200.1.1" << true;
        QTest::newRow("the broadcast address names none") << "255.255.255.255" << "10.0.0.1" << false;
        // A multicast group is never a sender's own address, so not even the same address counts.
        QTest::newRow("a group names none") << "230.10.10.11" << "230.10.10.11" << false;
        QTest::newRow("nothing names none") << "0.0.0.0" << "0.0.0.0" << false;
    }

    void destinationNamesItsNetwork()
    {
        QFETCH(QString, destination);
        QFETCH(QString, sender);
        QFETCH(bool, counts);
        QCOMPARE(NetworkNamedBy(QHostAddress(destination).toIPv4Address()).Contains(QHostAddress(sender).toIPv4Address()),
                 counts);
    }

    void noQueryWhileTickIsYoung()
    {
        // A new service behaves as if it had last asked at tick 0: 5000 is not above the interval,
        // 5001 is. A rig started at 100000 is past this and asks in its first pass.
        Rig rig(5000);
        QVERIFY(rig.opened);
        QSignalSpy queries(&rig.discovery, &DiscoveryService::querySent);
        rig.discovery.RunPass();
        QCOMPARE(queries.count(), 0);
        rig.clock.Set(5001);
        rig.discovery.RunPass();
        QCOMPARE(queries.count(), 1);
    }

    void repliesFillTheList()
    {
        // An address other than the default shows that the row's address is taken from the
        // datagram's sender.
        Rig rig(100000, "127.0.0.5");
        QVERIFY(rig.opened);
        QSignalSpy changes(&rig.discovery, &DiscoveryService::devicesChanged);
        rig.discovery.RunPass();
        QCOMPARE(rig.exchange.NextQuery(), QByteArray("D"));

        rig.exchange.Reply(ExchangeReply("B"));
        rig.exchange.Reply(QByteArray(65, 'X'));                           // too long: dropped whole
        rig.exchange.Reply(QByteArray());                                   // empty: nothing
        rig.exchange.Reply(ExchangeReply("A", "00:00:00:00:00:0A"));
        // 15 + 2 + 47 = 64 bytes, the longest reply accepted; its MAC is then cut to 17. One byte
        // more, as above, and the whole datagram is dropped.
        rig.exchange.Reply(ExchangeReply(QByteArray(15, 'L'), QByteArray(47, 'M')));  // exactly 64 bytes
        rig.exchange.Reply(QByteArray(500, 'Y'));                          // far too long
        rig.exchange.Reply(ExchangeReply("C") + '\0' + QByteArray(20, 'Z'));
        QVERIFY(WaitReadable(rig.udp));
        rig.discovery.RunPass();

        // The four good replies fill exactly the rows one address may hold, so a fifth name sent
        // from here would be dropped as SenderFull. Rows stand in name order, not in the order B,
        // A, L, C of arrival.
        QCOMPARE(rig.list.Count(), 4);
        QCOMPARE(rig.list.Name(0), QByteArray("A              "));
        QCOMPARE(rig.list.Mac(0), QByteArray("00:00:00:00:00:0A"));
        QCOMPARE(rig.list.Ip(0), QStringLiteral("127.0.0.5"));
        QCOMPARE(rig.list.Name(1), QByteArray("B              "));
        QCOMPARE(rig.list.Name(2), QByteArray("C              "));
        QCOMPARE(rig.list.Mac(2), QByteArray("00:1A:2B:3C:4D:5E"));
        QCOMPARE(rig.list.Name(3), QByteArray(15, 'L'));
        QCOMPARE(rig.list.Mac(3), QByteArray(17, 'M'));
        QCOMPARE(rig.discovery.unansweredQueries, 0);
        QCOMPARE(rig.discovery.lastReplyIp, (std::array<std::uint8_t, 4>{127, 0, 0, 5}));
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
        Rig rig(100000);
        QVERIFY(rig.opened);
        rig.discovery.searchNoticeWanted = [&] { return onSearchPage; };
        QStringList texts;
        connect(&rig.discovery, &DiscoveryService::statusTextRequested, this,
                [&](const QString& text) { texts << text; });
        // Counts the notices since texts was last cleared, leaving out the empty texts that clear
        // the bar.
        auto notices = [&] { return texts.count(SearchNoticeText()); };

        // Nothing has answered since start: the notice is due at once.
        rig.discovery.RunPass();
        QCOMPARE(notices(), onSearchPage ? 1 : 0);
        QCOMPARE(rig.exchange.NextQuery(), QByteArray("D"));

        // A reply clears the bar in its pass (the notice, written before the
        // reply was read, is overwritten) and in every pass after.
        rig.exchange.Reply(ExchangeReply("A"));
        QVERIFY(WaitReadable(rig.udp));
        texts.clear();
        rig.discovery.RunPass();
        QCOMPARE(texts.last(), QString());
        texts.clear();
        rig.discovery.RunPass();
        // An idle pass after an answer sends exactly one text, the empty one.
        QCOMPARE(texts, QStringList{QString()});

        // First unanswered query: still quiet.
        texts.clear();
        rig.clock.Advance(5001);
        rig.discovery.RunPass();
        rig.discovery.RunPass();
        QCOMPARE(notices(), 0);
        // From the second unanswered query on, the notice returns.
        rig.clock.Advance(5001);
        rig.discovery.RunPass();
        // The pass that sends the second unanswered query is still quiet; the notice comes with
        // the pass after it.
        QCOMPARE(notices(), 0);
        rig.discovery.RunPass();
        QCOMPARE(notices(), onSearchPage ? 1 : 0);
        // Showing the notice also forgets the address of the last reply; on other pages it stays.
        QCOMPARE(rig.discovery.lastReplyIp[0], onSearchPage ? 0 : 127);
    }

    void restartDeadline_data()
    {
        QTest::addColumn<quint32>("start");
        QTest::newRow("plain") << 100000u;
        // 0xFFFFF000 lies 4096 ms before the wrap, so the deadline 10000 ms later is tick 5904. A
        // plain "now >= deadline" would hold at once here, long before the time is up.
        QTest::newRow("across the wrap") << 0xFFFFF000u;
    }

    void restartDeadline()
    {
        QFETCH(quint32, start);
        Rig rig(start, "127.0.0.1", 9);
        QVERIFY(rig.opened);
        rig.discovery.lastQueryTick = start;  // no query passes in the way
        // With the last query at the start tick and an interval close to the whole tick range, the
        // 10000 ms of this test never make a query due.
        rig.discovery.queryInterval = 0xFFFFFFF0u;
        rig.discovery.SetRestartDeadline(start + 10000);
        QSignalSpy closes(&rig.discovery, &DiscoveryService::restartDeadlineReached);
        rig.clock.Advance(9999);
        rig.discovery.RunPass();
        QCOMPARE(closes.count(), 0);
        // The deadline counts as reached on its very tick, unlike the query interval, which must
        // be exceeded.
        rig.clock.Advance(1);
        rig.discovery.RunPass();
        QCOMPARE(closes.count(), 1);
    }

    void silentExchangeExpires()
    {
        Rig rig(100000);
        QVERIFY(rig.opened);
        rig.discovery.RunPass();
        rig.exchange.NextQuery();
        rig.exchange.Reply(ExchangeReply("A"));
        QVERIFY(WaitReadable(rig.udp));
        rig.discovery.RunPass();
        QCOMPARE(rig.list.Count(), 1);
        // Made only after the row has appeared, so the one change it counts is the row's removal.
        QSignalSpy changes(&rig.discovery, &DiscoveryService::devicesChanged);
        rig.clock.Advance(10001);  // a query pass; it expires the row too
        rig.discovery.RunPass();
        QCOMPARE(rig.list.Count(), 0);
        QCOMPARE(changes.count(), 1);
    }

    // Started for real, the service needs no one to step it: the socket and
    // its timer drive the passes. A burst of 200 exchanges, each on an
    // address of its own.
    void runsByItself()
    {
        Rig rig(100000);
        QVERIFY(rig.opened);
        rig.discovery.Start();
        // This wait runs the event loop, which the started service needs; the blocking wait in
        // NextQuery() would not.
        QTRY_VERIFY(rig.exchange.socket.hasPendingDatagrams());
        QCOMPARE(rig.exchange.NextQuery(), QByteArray("D"));
        std::vector<std::unique_ptr<QUdpSocket>> exchanges;
        for (int i = 0; i < 200; ++i) {
            exchanges.push_back(std::make_unique<QUdpSocket>());
            QVERIFY(exchanges.back()->bind(QHostAddress(QStringLiteral("127.0.1.%1").arg(i + 1)), 0));
            exchanges.back()->writeDatagram(ExchangeReply("N" + QByteArray::number(i)), rig.exchange.peer,
                                            rig.exchange.peerPort);
        }
        QTRY_COMPARE(rig.list.Count(), 200);
        rig.discovery.Stop();
    }
};

// Provides the application object and event loop that runsByItself() relies on, without needing a
// display.
QTEST_GUILESS_MAIN(TestDiscoveryService)
#include "test_discovery_service.moc"
