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

    void updateKeepsPlaceAndTakesNewAddress()
    {
        ManualTickClock clock(1000);
        ListaUrzadzen list(clock);
        list.AddOrUpdate("A", QStringLiteral("10.0.0.1"), "MAC-A");
        list.AddOrUpdate("B", QStringLiteral("10.0.0.2"), "MAC-B");
        list.AddOrUpdate("C", QStringLiteral("10.0.0.3"), "MAC-C");
        clock.Advance(700);
        list.AddOrUpdate("B", QStringLiteral("192.168.0.5"), "MAC-B2");
        QCOMPARE(list.Count(), 3);
        QCOMPARE(list.Name(1), QByteArray("B"));
        QCOMPARE(list.Ip(1), QStringLiteral("192.168.0.5"));
        QCOMPARE(list.Mac(1), QByteArray("MAC-B2"));
        QCOMPARE(list.LastSeen(1), 1700u);
        QCOMPARE(list.LastSeen(0), 1000u);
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
            list.AddOrUpdate("N" + QByteArray::number(i).rightJustified(2, '0'), QStringLiteral("10.0.0.1"), "M");
        QCOMPARE(list.Capacity(), 10);
        list.AddOrUpdate("N10", QStringLiteral("10.0.0.1"), "M");
        QCOMPARE(list.Capacity(), 20);
        clock.Advance(20000);
        QVERIFY(list.ExpireOld());
        QCOMPARE(list.Count(), 0);
        QCOMPARE(list.Capacity(), 20);  // never shrinks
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
            {"new address", [&] { list.AddOrUpdate("A", QStringLiteral("10.0.0.9"), "M1"); }, true},
            {"new MAC", [&] { list.AddOrUpdate("A", QStringLiteral("10.0.0.9"), "M9"); }, true},
            {"expiry with nothing old", [&] { clock.Advance(10000); list.ExpireOld(); }, false},
            {"A answers, B marked", [&] { list.AddOrUpdate("A", QStringLiteral("10.0.0.9"), "M9"); list.MarkExpired(1); }, false},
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
