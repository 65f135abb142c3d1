#include "Lista_urzadzen.h"

#include <QTest>

#include <functional>
#include <vector>

namespace {

QByteArrayList Names(const ListaUrzadzen& list)
{
    QByteArrayList names;
    for (int i = 0; i < list.Count(); ++i)
        names << list.Name(i);
    return names;
}

} // namespace

class TestListaUrzadzen final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sortsByName_data()
    {
        QTest::addColumn<QByteArrayList>("arrivals");
        QTest::addColumn<QByteArrayList>("rows");

        QTest::newRow("B, A, C") << QByteArrayList{"B", "A", "C"} << QByteArrayList{"A", "B", "C"};
        QTest::newRow("case twins are two rows") << QByteArrayList{"centrala", "CENTRALA"}
                                                 << QByteArrayList{"CENTRALA", "centrala"};
        QTest::newRow("trailing blanks make another name")
            << QByteArrayList{"CENTRALA  ", "CENTRALA", "CENTRALA "}
            << QByteArrayList{"CENTRALA", "CENTRALA ", "CENTRALA  "};
        QTest::newRow("prefix first") << QByteArrayList{"AB", "A", "ABC"} << QByteArrayList{"A", "AB", "ABC"};
        // Bytes compare unsigned: a Polish letter (0xA3, "Ł") sorts after "Z".
        QTest::newRow("unsigned bytes") << QByteArrayList{"\xA3ODZ", "ZETA", "\x01"}
                                        << QByteArrayList{"\x01", "ZETA", "\xA3ODZ"};
        QTest::newRow("repeats are one row") << QByteArrayList{"A", "A", "B", "A"} << QByteArrayList{"A", "B"};
        QTest::newRow("empty name") << QByteArrayList{"A", ""} << QByteArrayList{"", "A"};
    }

    void sortsByName()
    {
        QFETCH(QByteArrayList, arrivals);
        QFETCH(QByteArrayList, rows);
        ManualTickClock clock(1000);
        ListaUrzadzen list(clock);
        for (const QByteArray& name : arrivals)
            list.AddOrUpdate(name, QStringLiteral("10.0.0.1"), "MAC");
        QCOMPARE(Names(list), rows);
    }

    // An exchange is a name and a MAC heard at one place (address and
    // interface). The same name and MAC from a second place is a second,
    // conflicting row while the first place still answers; once the first
    // place has gone quiet (it missed a query: DHCP gave it a new address)
    // the row moves, keeping its place in the list.
    void rowIdentity_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<int>("interfaceIndex");
        QTest::addColumn<QByteArray>("mac");
        QTest::addColumn<quint32>("after");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("rowIp");  // row 1 (B) afterwards
        QTest::addColumn<int>("rowInterface");

        const QString old = QStringLiteral("10.0.0.2");
        const QString fresh = QStringLiteral("192.168.0.5");
        const int updated = int(ListaUrzadzen::Outcome::Updated);
        const int conflict = int(ListaUrzadzen::Outcome::Conflict);
        QTest::newRow("same place") << old << 3 << QByteArray("00:1a:2b:3c:4d:0b") << 700u << updated << old << 3;
        QTest::newRow("same place, MAC written otherwise")
            << old << 3 << QByteArray("00-1A-2B-3C-4D-0B") << 700u << updated << old << 3;
        QTest::newRow("unknown interface is no other place") << old << 0 << QByteArray("00:1a:2b:3c:4d:0b") << 700u
                                                             << updated << old << 3;
        QTest::newRow("new address while the old one answers")
            << fresh << 3 << QByteArray("00:1a:2b:3c:4d:0b") << 700u << conflict << old << 3;
        QTest::newRow("another interface while the old one answers")
            << old << 7 << QByteArray("00:1a:2b:3c:4d:0b") << 700u << conflict << old << 3;
        QTest::newRow("new address on another interface, old place quiet (one query missed)")
            << fresh << 7 << QByteArray("00-1A-2B-3C-4D-0B") << 7501u << updated << fresh << 7;
        QTest::newRow("new address just before the old place counts as quiet")
            << fresh << 3 << QByteArray("00:1a:2b:3c:4d:0b") << 7500u << conflict << old << 3;
    }

    void rowIdentity()
    {
        QFETCH(QString, ip);
        QFETCH(int, interfaceIndex);
        QFETCH(QByteArray, mac);
        QFETCH(quint32, after);
        QFETCH(int, outcome);
        QFETCH(QString, rowIp);
        QFETCH(int, rowInterface);
        ManualTickClock clock(1000);
        ListaUrzadzen list(clock);
        list.AddOrUpdate("A", QStringLiteral("10.0.0.1"), "MAC-A");
        QCOMPARE(list.AddOrUpdate("B", QStringLiteral("10.0.0.2"), "00:1a:2b:3c:4d:0b", 3), ListaUrzadzen::Outcome::Added);
        list.AddOrUpdate("C", QStringLiteral("10.0.0.3"), "MAC-C");
        clock.Advance(after);
        QCOMPARE(int(list.AddOrUpdate("B", ip, mac, interfaceIndex)), outcome);
        QCOMPARE(list.Ip(1), rowIp);
        QCOMPARE(list.InterfaceIndex(1), rowInterface);
        QCOMPARE(list.Mac(1), QByteArray("00:1a:2b:3c:4d:0b"));  // as it first came
        QCOMPARE(list.Name(0), QByteArray("A"));
        if (outcome == int(ListaUrzadzen::Outcome::Conflict)) {
            // Both places are rows of their own, next to each other, both
            // marked; the first one untouched.
            QCOMPARE(list.Count(), 4);
            QCOMPARE(list.Name(2), QByteArray("B"));
            QCOMPARE(list.Ip(2), ip);
            QCOMPARE(list.LastSeen(1), 1000u);
            QVERIFY(list.Conflict(1) && list.Conflict(2) && !list.Conflict(0) && !list.Conflict(3));
            QCOMPARE(list.ConflictRows(1), std::vector<int>{2});
            // The old place answers on: it stays, and so does the conflict.
            QCOMPARE(list.AddOrUpdate("B", QStringLiteral("10.0.0.2"), "00:1a:2b:3c:4d:0b", 3),
                     ListaUrzadzen::Outcome::Updated);
            QCOMPARE(list.Count(), 4);
        } else {
            QCOMPARE(list.Count(), 3);
            QCOMPARE(list.LastSeen(1), 1000u + after);
            QVERIFY(!list.Conflict(1));
        }
    }

    void sameMac_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("same");

        QTest::newRow("equal") << QByteArray("00:1A:2B:3C:4D:5E") << QByteArray("00:1A:2B:3C:4D:5E") << true;
        QTest::newRow("letter case") << QByteArray("00:1a:2b:3c:4d:5e") << QByteArray("00:1A:2B:3C:4D:5E") << true;
        QTest::newRow("dashes") << QByteArray("00-1A-2B-3C-4D-5E") << QByteArray("00:1a:2b:3c:4d:5e") << true;
        QTest::newRow("other byte") << QByteArray("00:1A:2B:3C:4D:5E") << QByteArray("00:1A:2B:3C:4D:5F") << false;
        QTest::newRow("both empty") << QByteArray() << QByteArray() << true;
        QTest::newRow("empty and not") << QByteArray() << QByteArray("00:1A:2B:3C:4D:5E") << false;
        QTest::newRow("cut short") << QByteArray("00:1A:2B:3C:4D") << QByteArray("00:1A:2B:3C:4D:5E") << false;
        QTest::newRow("no separators is another text") << QByteArray("001A2B3C4D5E") << QByteArray("00:1A:2B:3C:4D:5E")
                                                       << false;
    }

    void sameMac()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, same);
        QCOMPARE(ListaUrzadzen::SameMac(a, b), same);
        QCOMPARE(ListaUrzadzen::SameMac(b, a), same);
    }

    // A second device under a known name never takes the row over: it gets
    // a row of its own, sorted by MAC after the name, and both rows show the
    // conflict until one of them goes quiet.
    void secondMacIsAConflictRow()
    {
        ManualTickClock clock(1000);
        ListaUrzadzen list(clock);
        list.AddOrUpdate("CENTRALA", QStringLiteral("10.77.0.2"), "00:1A:2B:3C:4D:01", 2);
        list.AddOrUpdate("ZETA", QStringLiteral("10.77.0.4"), "00:1A:2B:3C:4D:04", 2);
        const std::uint64_t before = list.Revision();
        clock.Advance(100);
        QCOMPARE(list.AddOrUpdate("CENTRALA", QStringLiteral("10.88.0.7"), "00:00:00:00:00:99", 3),
                 ListaUrzadzen::Outcome::Conflict);
        QVERIFY(list.Revision() != before);
        QCOMPARE(Names(list), (QByteArrayList{"CENTRALA", "CENTRALA", "ZETA"}));
        QCOMPARE(list.Mac(0), QByteArray("00:00:00:00:00:99"));
        QCOMPARE(list.Ip(0), QStringLiteral("10.88.0.7"));
        QCOMPARE(list.InterfaceIndex(0), 3);
        QCOMPARE(list.Mac(1), QByteArray("00:1A:2B:3C:4D:01"));  // the first one untouched
        QCOMPARE(list.Ip(1), QStringLiteral("10.77.0.2"));
        QCOMPARE(list.InterfaceIndex(1), 2);
        QCOMPARE(list.LastSeen(1), 1000u);
        QVERIFY(list.Conflict(0) && list.Conflict(1) && !list.Conflict(2));
        QVERIFY(!list.Conflict(-1) && !list.Conflict(3));

        // An empty MAC is a device of its own too.
        QCOMPARE(list.AddOrUpdate("CENTRALA", QStringLiteral("10.77.0.9"), ""), ListaUrzadzen::Outcome::Conflict);
        QCOMPARE(list.Count(), 4);
        QCOMPARE(list.Mac(0), QByteArray());
        QCOMPARE(list.AddOrUpdate("CENTRALA", QStringLiteral("10.77.0.9"), ""), ListaUrzadzen::Outcome::Updated);

        // The real one answers on; the others go quiet: no conflict is left.
        clock.Advance(6000);
        list.AddOrUpdate("CENTRALA", QStringLiteral("10.77.0.2"), "00:1A:2B:3C:4D:01", 2);
        list.AddOrUpdate("ZETA", QStringLiteral("10.77.0.4"), "00:1A:2B:3C:4D:04", 2);
        clock.Advance(4500);
        QVERIFY(list.ExpireOld());
        QCOMPARE(Names(list), (QByteArrayList{"CENTRALA", "ZETA"}));
        QCOMPARE(list.Mac(0), QByteArray("00:1A:2B:3C:4D:01"));
        QVERIFY(!list.Conflict(0));
    }

    void expiry_data()
    {
        QTest::addColumn<quint32>("start");
        QTest::addColumn<quint32>("age");
        QTest::addColumn<bool>("kept");

        QTest::newRow("10000 ms stays") << 5000u << 10000u << true;
        QTest::newRow("10001 ms goes") << 5000u << 10001u << false;
        QTest::newRow("just answered") << 5000u << 0u << true;
        QTest::newRow("at tick 0") << 0u << 10000u << true;
        // The tick wraps after 49.7 days; an age across the wrap is still an age.
        QTest::newRow("wrap, 10000 stays") << 0xFFFFF000u << 10000u << true;
        QTest::newRow("wrap, 10001 goes") << 0xFFFFF000u << 10001u << false;
        QTest::newRow("before the wrap, young") << 0xFFFFFFF0u << 5u << true;
        QTest::newRow("a day old") << 0u << 86400000u << false;
    }

    void expiry()
    {
        QFETCH(quint32, start);
        QFETCH(quint32, age);
        QFETCH(bool, kept);
        ManualTickClock clock(start);
        ListaUrzadzen list(clock);
        list.AddOrUpdate("A", QStringLiteral("10.0.0.1"), "M");
        clock.Advance(age);
        QCOMPARE(list.ExpireOld(), !kept);
        QCOMPARE(list.Count(), kept ? 1 : 0);
    }

    void removalInTheMiddleKeepsRowsWhole()
    {
        ManualTickClock clock(100);
        ListaUrzadzen list(clock);
        list.AddOrUpdate("A", QStringLiteral("10.0.0.1"), "MAC-A");
        list.AddOrUpdate("B", QStringLiteral("10.0.0.2"), "MAC-B");
        list.AddOrUpdate("D", QStringLiteral("10.0.0.4"), "MAC-D");
        clock.Advance(6000);
        list.AddOrUpdate("A", QStringLiteral("10.0.0.1"), "MAC-A");
        list.AddOrUpdate("D", QStringLiteral("10.0.0.4"), "MAC-D");
        list.AddOrUpdate("C", QStringLiteral("10.0.0.3"), "MAC-C");
        clock.Advance(4001);  // only B is older than ten seconds
        QVERIFY(list.ExpireOld());
        QCOMPARE(Names(list), (QByteArrayList{"A", "C", "D"}));
        const QStringList ips{list.Ip(0), list.Ip(1), list.Ip(2)};
        QCOMPARE(ips, (QStringList{QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.3"), QStringLiteral("10.0.0.4")}));
        QCOMPARE((QByteArrayList{list.Mac(0), list.Mac(1), list.Mac(2)}),
                 (QByteArrayList{"MAC-A", "MAC-C", "MAC-D"}));
        QVERIFY(!list.ExpireOld());
    }

    void oneCallRemovesNeighbours()
    {
        ManualTickClock clock(0);
        ListaUrzadzen list(clock);
        for (const char* name : {"A", "B", "C", "D"})
            list.AddOrUpdate(name, QStringLiteral("10.0.0.1"), "M");
        clock.Advance(10001);
        list.AddOrUpdate("C", QStringLiteral("10.0.0.1"), "M");
        QVERIFY(list.ExpireOld());
        QCOMPARE(Names(list), QByteArrayList{"C"});
    }

    void markExpired()
    {
        ManualTickClock clock(0xFFFFFFFFu - 3000);  // also near the wrap
        ListaUrzadzen list(clock);
        list.AddOrUpdate("A", QStringLiteral("10.0.0.1"), "M");
        list.AddOrUpdate("B", QStringLiteral("10.0.0.2"), "M");
        list.MarkExpired(0);
        QVERIFY(!list.ExpireOld());  // not before the tick has moved on
        clock.Advance(1);
        QVERIFY(list.ExpireOld());
        QCOMPARE(Names(list), QByteArrayList{"B"});
    }

    void capacityGrowsInTens()
    {
        ManualTickClock clock(0);
        ListaUrzadzen list(clock);
        QCOMPARE(list.Capacity(), 0);
        list.AddOrUpdate("N00", QStringLiteral("10.0.0.1"), "M");
        QCOMPARE(list.Capacity(), 10);
        for (int i = 1; i < 10; ++i)
            list.AddOrUpdate("N" + QByteArray::number(i).rightJustified(2, '0'), QStringLiteral("10.0.0.%1").arg(i + 1), "M");
        QCOMPARE(list.Capacity(), 10);
        list.AddOrUpdate("N10", QStringLiteral("10.0.0.11"), "M");
        QCOMPARE(list.Capacity(), 20);
        clock.Advance(20000);
        QVERIFY(list.ExpireOld());
        QCOMPARE(list.Count(), 0);
        QCOMPARE(list.Capacity(), 20);  // never shrinks
    }

    // A flood of made-up names, each from an address of its own, against a
    // full list: the exchanges that answer every query keep their rows; a
    // newcomer takes only the place of a row quiet for longer than a query
    // interval, and is dropped while none is.
    void fullListKeepsTheRowsThatAnswer()
    {
        ManualTickClock clock(0xFFFF0000u);  // across the tick's wrap too
        ListaUrzadzen list(clock);
        list.maxRows = 6;
        list.queryIntervalMs = 1000;  // as the command line asks
        const QByteArrayList real{"CENTRALA 1", "CENTRALA 2", "CENTRALA 3"};
        const auto answer = [&] {
            for (int i = 0; i < real.size(); ++i)
                list.AddOrUpdate(real[i], QStringLiteral("10.77.0.%1").arg(i + 2), "00:1A:2B:3C:4D:0" + QByteArray::number(i + 1));
        };
        answer();
        int full = 0;
        std::uint32_t sinceQuery = 0;
        for (int n = 0; n < 2000; ++n) {
            const ListaUrzadzen::Outcome outcome = list.AddOrUpdate(
                "FLOOD" + QByteArray::number(n), QStringLiteral("10.%1.%2.%3").arg(100 + n / 60000).arg(n / 250).arg(n % 250),
                "M");
            full += outcome == ListaUrzadzen::Outcome::ListFull ? 1 : 0;
            QVERIFY(list.Count() <= 6);
            for (const QByteArray& name : real)
                QVERIFY2(Names(list).contains(name), (name + " gone at " + QByteArray::number(n)).constData());
            clock.Advance(20);
            sinceQuery += 20;
            if (sinceQuery > 1050) {  // the query interval, and the answer's way back
                // One answer lost on the way makes no real exchange replaceable.
                if (n < 500 || n > 600)
                    answer();
                sinceQuery = 0;
            }
        }
        QVERIFY(full > 0);
        QVERIFY(full < 2000);  // quiet rows did give way

        // The edges: a row that answered within the last three query
        // intervals (and a half) holds its place; an older one gives way.
        ManualTickClock edgeClock(1000);
        ListaUrzadzen edge(edgeClock);
        edge.maxRows = 2;
        edge.queryIntervalMs = 1000;
        QCOMPARE(edge.ReplaceableAfterMs(), 3500u);
        edge.AddOrUpdate("A", QStringLiteral("10.0.0.1"), "M");
        edge.AddOrUpdate("B", QStringLiteral("10.0.0.2"), "M");
        edgeClock.Advance(2100);  // two answers missed
        QCOMPARE(edge.AddOrUpdate("C", QStringLiteral("10.0.0.3"), "M"), ListaUrzadzen::Outcome::ListFull);
        edge.AddOrUpdate("B", QStringLiteral("10.0.0.2"), "M");
        edgeClock.Advance(3500 - 2100);
        QCOMPARE(edge.AddOrUpdate("C", QStringLiteral("10.0.0.3"), "M"), ListaUrzadzen::Outcome::ListFull);
        edgeClock.Advance(1);
        QCOMPARE(edge.AddOrUpdate("C", QStringLiteral("10.0.0.3"), "M"), ListaUrzadzen::Outcome::Added);
        QCOMPARE(Names(edge), (QByteArrayList{"B", "C"}));
        // With the window's five seconds, no row that has not expired gives way.
        edge.queryIntervalMs = 5000;
        QVERIFY(edge.ReplaceableAfterMs() > edge.expiryMs);
    }

    // One address holds at most a few rows: further names from it are
    // dropped, while its own rows keep answering and others still get in.
    void oneSenderHoldsAFewRows()
    {
        ManualTickClock clock(1000);
        ListaUrzadzen list(clock);
        const QString flooder = QStringLiteral("10.0.0.66");
        for (int n = 0; n < ListaUrzadzen::kMaxRowsPerSender; ++n)
            QCOMPARE(list.AddOrUpdate("N" + QByteArray::number(n), flooder, "M"), ListaUrzadzen::Outcome::Added);
        QCOMPARE(list.AddOrUpdate("N9", flooder, "M"), ListaUrzadzen::Outcome::SenderFull);
        QCOMPARE(list.AddOrUpdate("N0", flooder, "OTHER"), ListaUrzadzen::Outcome::SenderFull);  // a conflict row too
        QCOMPARE(list.AddOrUpdate("N0", flooder, "M"), ListaUrzadzen::Outcome::Updated);
        QCOMPARE(list.AddOrUpdate("N9", QStringLiteral("10.0.0.67"), "M"), ListaUrzadzen::Outcome::Added);
        QCOMPARE(list.Count(), ListaUrzadzen::kMaxRowsPerSender + 1);
        // A row gone makes room again.
        list.MarkExpired(1);
        clock.Advance(1);
        QVERIFY(list.ExpireOld());
        QCOMPARE(list.AddOrUpdate("N8", flooder, "M"), ListaUrzadzen::Outcome::Added);
    }

    // The exchange an update waits for gets its row however the list is
    // filled: four names forged from its own address, or a full list of
    // fresh rows; and its row never gives way to newcomers.
    void awaitedExchangeAlwaysGetsIn_data()
    {
        QTest::addColumn<bool>("forgedFromItsAddress");
        QTest::newRow("four names forged from its address") << true;
        QTest::newRow("a full list of fresh rows") << false;
    }

    void awaitedExchangeAlwaysGetsIn()
    {
        QFETCH(bool, forgedFromItsAddress);
        ManualTickClock clock(1000);
        ListaUrzadzen list(clock);
        list.maxRows = 8;
        const QString exchange = QStringLiteral("10.77.0.2");
        for (int n = 0; n < (forgedFromItsAddress ? ListaUrzadzen::kMaxRowsPerSender : list.maxRows); ++n)
            list.AddOrUpdate("FORGED " + QByteArray::number(n),
                             forgedFromItsAddress ? exchange : QStringLiteral("10.9.0.%1").arg(n + 1), "M");
        const auto reply = [&] { return list.AddOrUpdate("CENTRALA 1", exchange, "00:1A:2B:3C:4D:01"); };
        const ListaUrzadzen::Outcome dropped =
            forgedFromItsAddress ? ListaUrzadzen::Outcome::SenderFull : ListaUrzadzen::Outcome::ListFull;
        QCOMPARE(reply(), dropped);  // nobody waits for it yet

        list.awaited = [](const QByteArray& name, const QByteArray& mac) {
            return name == "CENTRALA 1" && ListaUrzadzen::SameMac(mac, "00:1a:2b:3c:4d:01");
        };
        QCOMPARE(list.AddOrUpdate("CENTRALA 1", exchange, "00:1A:2B:3C:4D:99"), dropped);  // another MAC is not it
        QCOMPARE(reply(), ListaUrzadzen::Outcome::Added);
        QVERIFY(list.Count() <= std::max(list.maxRows, ListaUrzadzen::kMaxRowsPerSender + 1));
        // Newcomers, however many and however old its row, do not push it out.
        clock.Advance(9000);
        for (int n = 0; n < 50; ++n)
            list.AddOrUpdate("NEW " + QByteArray::number(n), QStringLiteral("10.8.0.%1").arg(n + 1), "M");
        QVERIFY(Names(list).contains("CENTRALA 1"));
    }

    void nextExpiry()
    {
        ManualTickClock clock(0xFFFFFF00u);
        ListaUrzadzen list(clock);
        QVERIFY(!list.NextExpiryIn().has_value());
        list.AddOrUpdate("A", QStringLiteral("10.0.0.1"), "M");
        clock.Advance(3000);
        list.AddOrUpdate("B", QStringLiteral("10.0.0.1"), "M");
        QCOMPARE(*list.NextExpiryIn(), 7001u);
        clock.Advance(7001);
        QCOMPARE(*list.NextExpiryIn(), 0u);
        QVERIFY(list.ExpireOld());
        QCOMPARE(*list.NextExpiryIn(), 3000u);
    }

    // What a watcher reprints on: the shown contents, not every reply.
    void revisionMovesOnlyWithTheContents()
    {
        ManualTickClock clock(0xFFFFF000u);
        ListaUrzadzen list(clock);
        struct Step
        {
            const char* what;
            std::function<void()> act;
            bool changes;
        };
        const std::vector<Step> steps{
            {"new row", [&] { list.AddOrUpdate("A", QStringLiteral("10.0.0.1"), "M1"); }, true},
            {"same reply later", [&] { clock.Advance(4000); list.AddOrUpdate("A", QStringLiteral("10.0.0.1"), "M1"); }, false},
            {"second row", [&] { list.AddOrUpdate("B", QStringLiteral("10.0.0.2"), "M2"); }, true},
            {"same name and MAC from a second place", [&] { list.AddOrUpdate("A", QStringLiteral("10.0.0.7"), "M1"); }, true},
            {"second place answers again", [&] { list.AddOrUpdate("A", QStringLiteral("10.0.0.7"), "M1"); }, false},
            {"new address once the old ones went quiet", [&] {
                 clock.Advance(list.QuietAfterMs() + 1);
                 list.AddOrUpdate("A", QStringLiteral("10.0.0.9"), "M1");
             }, true},
            {"same MAC written otherwise", [&] { list.AddOrUpdate("A", QStringLiteral("10.0.0.9"), "m1"); }, false},
            {"another device under the name", [&] { list.AddOrUpdate("A", QStringLiteral("10.0.0.8"), "M9"); }, true},
            {"expiry with nothing old", [&] { clock.Advance(2000); list.ExpireOld(); }, false},
            {"A answers, the rest marked", [&] {
                 list.AddOrUpdate("A", QStringLiteral("10.0.0.9"), "M1");
                 for (int i = 1; i < list.Count(); ++i)
                     list.MarkExpired(i);
             }, false},
            {"row gone (across the tick's wrap)", [&] { clock.Advance(1); list.ExpireOld(); }, true},
        };
        for (const Step& step : steps) {
            const std::uint64_t before = list.Revision();
            step.act();
            QVERIFY2((list.Revision() != before) == step.changes, step.what);
        }
        QCOMPARE(list.Count(), 1);
        QCOMPARE(list.AgeMs(0), 1u);
    }
};

QTEST_GUILESS_MAIN(TestListaUrzadzen)
#include "test_lista_urzadzen.moc"
