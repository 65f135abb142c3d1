#include "Transfer_figures.h"
#include "Translations.h"

#include <QTest>
#include <QTranslator>

#include <cstdint>

class TestTransferFigures final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rate over the last three seconds, time left at that rate.
    void figures_data()
    {
        QTest::addColumn<QList<std::int64_t>>("ticksAndBytes");  // pairs after a start at tick 1000
        QTest::addColumn<double>("rate");
        QTest::addColumn<qint64>("msLeft");

        QTest::newRow("nothing yet") << QList<std::int64_t>{} << 0.0 << qint64(-1);
        QTest::newRow("steady 2400 B/s") << QList<std::int64_t>{2000, 2400, 3000, 4800} << 2400.0 << qint64(2100);
        // Only the last three seconds count: a slow start is forgotten.
        QTest::newRow("slow start forgotten")
            << QList<std::int64_t>{5000, 240, 6000, 2640, 7000, 5040, 8000, 7440} << 2400.0 << qint64(1000);
        QTest::newRow("stalled") << QList<std::int64_t>{2000, 2400, 3000, 2400, 6000, 2400} << 0.0 << qint64(-1);
        QTest::newRow("done") << QList<std::int64_t>{2000, 9840} << 9840.0 << qint64(0);
    }

    void figures()
    {
        QFETCH(QList<std::int64_t>, ticksAndBytes);
        QFETCH(double, rate);
        QFETCH(qint64, msLeft);
        TransferFigures f;
        f.Start(1000, 9840);
        for (qsizetype i = 0; i + 1 < ticksAndBytes.size(); i += 2)
            f.Update(static_cast<std::uint32_t>(ticksAndBytes[i]), ticksAndBytes[i + 1], 0);
        QVERIFY2(qAbs(f.BytesPerSecond() - rate) < 0.5, qPrintable(QString::number(f.BytesPerSecond())));
        QCOMPARE(qint64(f.MsLeft()), msLeft);
    }

    void wrapKeepsTheRate()
    {
        TransferFigures f;
        f.Start(0xFFFFFC18u, 10000);  // 1000 ms before the wrap
        f.Update(0xFFFFFFFFu, 2400, 0);
        f.Update(1000, 4800, 1);      // two seconds after the start
        QVERIFY(qAbs(f.BytesPerSecond() - 2400.0) < 0.5);
        QCOMPARE(f.MsLeft(), 2167);
        QCOMPARE(f.Text(), QStringLiteral("4800 / 10000 B, 2.3 KiB/s, 0:03 left, 1 resent"));
        QCOMPARE(f.TextPolish(), QStringLiteral("4800 / 10000 B · 2,3 KiB/s · pozostało 0:03 · powtórzone: 1"));
    }

    // Each line comes out in the installed language, its decimal point with
    // it: the window's line in English, the command line's in Polish.
    void linesInTheOtherLanguage()
    {
        TransferFigures f;
        f.Start(0xFFFFFC18u, 10000);
        f.Update(0xFFFFFFFFu, 2400, 0);
        f.Update(1000, 4800, 1);
        const auto removeTranslations = [] {
            for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
                QCoreApplication::removeTranslator(t);
                delete t;
            }
        };
        QVERIFY(InstallTranslations(Program::Window, {QStringLiteral("en-GB")}));
        QCOMPARE(f.TextPolish(), QStringLiteral("4800 / 10000 B · 2.3 KiB/s · 0:03 left · resent: 1"));
        QCOMPARE(f.Text(), QStringLiteral("4800 / 10000 B, 2.3 KiB/s, 0:03 left, 1 resent"));
        removeTranslations();
        QVERIFY(InstallTranslations(Program::Cli, {QStringLiteral("pl-PL")}));
        QCOMPARE(f.Text(), QStringLiteral("4800 / 10000 B, 2,3 KiB/s, pozostało 0:03, powtórzone: 1"));
        QCOMPARE(f.TextPolish(), QStringLiteral("4800 / 10000 B · 2,3 KiB/s · pozostało 0:03 · powtórzone: 1"));
        removeTranslations();
    }

    // A display refreshes at most four times a second, and always for the last byte.
    void refreshPace()
    {
        TransferFigures f;
        f.Start(0, 240);
        int shown = 0;
        for (std::uint32_t t = 1; t <= 100; ++t) {
            f.Update(t * 10, std::min<std::int64_t>(240, t * 24 / 10), 0);
            shown += f.Due(t * 10) ? 1 : 0;
        }
        // 1000 ms of chunks every 10 ms: the first, one per 250 ms, the last.
        QVERIFY2(shown >= 4 && shown <= 6, qPrintable(QString::number(shown)));
        QVERIFY(!f.Due(5000));
    }
};

QTEST_GUILESS_MAIN(TestTransferFigures)
#include "test_transfer_figures.moc"
