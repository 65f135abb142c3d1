// The one rule by which an update knows its exchange: the whole key for
// finding it again, the shown name for what a person reads and types.
#include "Exchange_name.h"
#include "Lista_urzadzen.h"

#include <QTest>

class TestExchangeName final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shownName_data()
    {
        QTest::addColumn<QByteArray>("listName");
        QTest::addColumn<QString>("shown");
        QTest::newRow("padded") << QByteArray("CENTRALA 1     ") << QStringLiteral("CENTRALA 1");
        QTest::newRow("control characters around") << QByteArray("\x01 SALA\t\x1b") << QStringLiteral("SALA");
        QTest::newRow("inner blanks kept") << QByteArray(" A  B ") << QStringLiteral("A  B");
        QTest::newRow("code page 1250") << QByteArray("\xa3\xf3""d\x9f ") << QStringLiteral("Łódź");
        QTest::newRow("only blanks") << QByteArray("   ") << QString();
    }

    void shownName()
    {
        QFETCH(QByteArray, listName);
        QFETCH(QString, shown);
        QCOMPARE(ShownExchangeName(listName), shown);
    }

    void foundAgainByWholeKey()
    {
        ManualTickClock clock(1000);
        ListaUrzadzen list(clock);
        list.AddOrUpdate("CENTRALA 1     ", QStringLiteral("10.0.0.1"), "m1");
        list.AddOrUpdate("Centrala 1     ", QStringLiteral("10.0.0.2"), "m2");
        list.AddOrUpdate("CENTRALA 1", QStringLiteral("10.0.0.3"), "m3");
        const QString key = ExchangeKey("CENTRALA 1     ");
        const int row = FindExchangeRow(list, key);
        QVERIFY(row >= 0);
        QCOMPARE(list.Ip(row), QStringLiteral("10.0.0.1"));
        // Letter case or blanks make another exchange; an empty key is none.
        QVERIFY(!IsExchange("Centrala 1     ", key));
        QVERIFY(!IsExchange("CENTRALA 1", key));
        QCOMPARE(FindExchangeRow(list, QString()), -1);
    }
};

QTEST_GUILESS_MAIN(TestExchangeName)
#include "test_exchange_name.moc"
