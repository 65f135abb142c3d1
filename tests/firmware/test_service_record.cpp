#include "Service_record.h"

#include "Firmware_image.h"

#include <QFile>
#include <QRegularExpression>
#include <QDir>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTest>

namespace {

ServiceEntry Entry(const QString& name, bool ok, const QString& text)
{
    ServiceEntry e;
    e.time = QDateTime(QDate(2026, 12, 15), QTime(8, 30, 5), QTimeZone(3600));
    e.exchange = name;
    e.ip = QStringLiteral("10.1.2.3");
    e.mac = QStringLiteral("00:04:A3:12:34:56");
    e.firmwareVersion = QStringLiteral("4.12");
    e.firmwareSha256 = QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");
    e.ok = ok;
    e.text = text;
    e.durationMs = 83400;
    return e;
}

} // namespace

class TestServiceRecord final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Whatever a name from the network holds comes back as it was, control
    // characters as escapes, and a spreadsheet never takes it for a formula.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // The name and the text as the record keeps them, when not the same.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("storedText");
        QTest::newRow("plain") << QStringLiteral("CENTRALA 1") << QStringLiteral("Interfejs zaktualizowany") << QString() << QString();
        QTest::newRow("comma and quotes") << QStringLiteral("Biuro, \"parter\"") << QStringLiteral("a,b") << QString() << QString();
        QTest::newRow("line break") << QStringLiteral("A\nB") << QStringLiteral("x") << QStringLiteral("A\\x0AB") << QString();
        QTest::newRow("formula") << QStringLiteral("=HYPERLINK(\"x\")") << QStringLiteral("+1") << QString() << QString();
        QTest::newRow("at and minus") << QStringLiteral("@SUM(A1)") << QStringLiteral("-2") << QString() << QString();
        QTest::newRow("Polish and empty") << QStringLiteral("Łódź ąę") << QString() << QString() << QString();
        // A Polish spreadsheet splits at semicolons; tabs and CRs split too.
        QTest::newRow("semicolon") << QStringLiteral("Biuro; parter") << QStringLiteral("a;b") << QString() << QString();
        QTest::newRow("tab and CR") << QStringLiteral("A\tB\rC") << QStringLiteral("\t=1") << QStringLiteral("A\\x09B\\x0DC")
                                    << QStringLiteral("\\x09=1");
        QTest::newRow("backslash stays") << QStringLiteral("A\\x1B") << QString() << QString() << QString();
    }

    void roundTrip()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QFETCH(QString, storedText);
        if (stored.isNull())
            stored = name;
        if (storedText.isNull())
            storedText = text;
        const QString line = ServiceRecord::Line(Entry(name, true, text));
        QStringList cells;
        for (const QString& cell : line.split(QLatin1Char(','))) {
            const QString bare = cell.startsWith(QLatin1Char('"')) ? cell.mid(1) : cell;
            QVERIFY2(bare.isEmpty() || !QStringLiteral("=+-@").contains(bare.front()), qPrintable(line));
        }
        // Any cell holding a separator of some reader is quoted.
        const QString afterTime = line.mid(line.indexOf(QLatin1Char(',')) + 1);
        if (stored.contains(QRegularExpression(QStringLiteral("[,;\"\t\r\n]"))))
            QVERIFY2(afterTime.startsWith(QLatin1Char('"')), qPrintable(line));
        ServiceEntry back;
        QVERIFY(ServiceRecord::Parse(line, back));
        QCOMPARE(back.exchange, stored);
        QCOMPARE(back.text, storedText);
        QCOMPARE(back.time, Entry(name, true, text).time);
        QCOMPARE(back.durationMs, 83400);
        QVERIFY2(line.startsWith(QStringLiteral("2026-12-15T08:30:05+01:00,")), qPrintable(line));
        // A local time keeps its offset too.
        ServiceEntry local = Entry(name, true, text);
        local.time = QDateTime(QDate(2026, 12, 15), QTime(8, 30, 5));
        QVERIFY(ServiceRecord::Parse(ServiceRecord::Line(local), back));
        QCOMPARE(back.time, local.time);
        QVERIFY(QRegularExpression(QStringLiteral("^2026-12-15T08:30:05([+-]\\d\\d:\\d\\d|Z),"))
                    .match(ServiceRecord::Line(local))
                    .hasMatch());
        QVERIFY(back.ok);
    }

    // Appended line by line under one header; the last ones read back in order.
    void appendAndReadLast()
    {
        QTemporaryDir dir;
        const ServiceRecord record(dir.filePath(QStringLiteral("state/norvane/service-record.csv")));
        QString error;
        QVERIFY2(record.Append(Entry(QStringLiteral("A"), true, QStringLiteral("ok")), &error), qPrintable(error));
        QVERIFY(record.Append(Entry(QStringLiteral("B\nC"), false, QStringLiteral("FAILED - Comms Timeout"))));
        QVERIFY(record.Append(Entry(QStringLiteral("D"), true, QStringLiteral("ok"))));

        QFile file(record.Path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith(ServiceRecord::Header().toUtf8() + "\r\n"));
        QCOMPARE(bytes.count(ServiceRecord::Header().toUtf8()), 1);
        QCOMPARE(file.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());

        const QList<ServiceEntry> last = record.Last(2);
        QCOMPARE(last.size(), 2);
        QCOMPARE(last[0].exchange, QStringLiteral("B\\x0AC"));
        QVERIFY(!last[0].ok);
        QCOMPARE(last[1].exchange, QStringLiteral("D"));
        QCOMPARE(record.Last(10).size(), 3);

        // A line cut by a crash is skipped, the rest still reads.
        file.close();
        QVERIFY(file.open(QIODevice::Append));
        file.write("2026-12-15T09:00:00+01:00,E,10.1");
        file.close();
        QCOMPARE(record.Last(10).size(), 3);
        QVERIFY(record.Append(Entry(QStringLiteral("F"), true, QStringLiteral("ok"))));
        QCOMPARE(record.Last(1).front().exchange, QStringLiteral("F"));
    }

    // `history` reads only the file's tail; when the tail begins inside a
    // quoted cell that holds line breaks (as lines of older versions may:
    // they kept a name's control characters as they came), it still finds
    // whole records.
    void tailBeginsInsideQuotes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("service-record.csv"));
        const QString name = QString(900, QLatin1Char('x')) + QStringLiteral("\n\"a\"\n") + QString(900, QLatin1Char('y'));
        constexpr int kEntries = 200;  // well past the tail that is read
        constexpr qint64 kTail = 256 * 1024;
        QByteArray bytes;
        for (int pad = 0; pad < 4000; pad += 7) {
            bytes = ServiceRecord::Header().toUtf8() + "\r\n";
            for (int i = 0; i < kEntries; ++i) {
                ServiceEntry e = Entry(name + QString::number(i), true,
                                       i == 0 ? QString(pad, QLatin1Char('p')) : QStringLiteral("ok"));
                bytes += ServiceRecord::Line(e).replace(QStringLiteral("\\x0A"), QStringLiteral("\n")).toUtf8() + "\r\n";
            }
            // Inside quotes where the tail starts: an odd number of quotes before.
            if (bytes.left(bytes.size() - kTail).count('"') % 2 == 1)
                break;
        }
        QVERIFY(bytes.left(bytes.size() - kTail).count('"') % 2 == 1);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();

        const QList<ServiceEntry> last = ServiceRecord(path).Last(5);
        QCOMPARE(last.size(), 5);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(last[i].exchange, name + QString::number(kEntries - 5 + i));
    }

    void unwritableFolder()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("state")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
        const ServiceRecord record(dir.filePath(QStringLiteral("state/norvane/service-record.csv")));
        QString error;
        QVERIFY(!record.Append(Entry(QStringLiteral("A"), true, QString()), &error));
        // Polish like the window that shows it; the catalogue has the English.
        QCOMPARE(error, QStringLiteral("nie można utworzyć ") + dir.filePath(QStringLiteral("state/norvane")));
        QVERIFY(record.Last(5).isEmpty());
    }

    // One line per attempt, however often it is ended, timed by the tick
    // clock across its wrap; a second Begin does not move the start.
    void attemptWritesOneLine()
    {
        QTemporaryDir dir;
        ManualTickClock clock(0xFFFFF000u);
        ServiceAttempt attempt(clock, ServiceRecord(dir.filePath(QStringLiteral("norvane/service-record.csv"))));
        const FirmwareImage image;
        QVERIFY(attempt.End(false, QStringLiteral("nothing open")));
        QVERIFY(!QFile::exists(attempt.record.Path()));

        QVERIFY(attempt.Begin(image, QStringLiteral("CENTRALA 1"), QStringLiteral("10.1.2.3"),
                              QStringLiteral("00:04:A3:12:34:56")));
        clock.Advance(2500);
        QVERIFY(!attempt.Begin(image, QStringLiteral("OTHER"), QStringLiteral("10.9.9.9"), QString()));
        QVERIFY(attempt.IsOpen());
        attempt.Entry().ip = QStringLiteral("10.1.2.4");  // found again elsewhere
        clock.Advance(81000);
        QString error;
        QVERIFY2(attempt.End(true, QStringLiteral("Interfejs zaktualizowany"), &error), qPrintable(error));
        QVERIFY(!attempt.IsOpen());
        QVERIFY(attempt.End(false, QStringLiteral("again")));  // nothing open: nothing written

        const QList<ServiceEntry> entries = attempt.record.Last(10);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].exchange, QStringLiteral("CENTRALA 1"));
        QCOMPARE(entries[0].ip, QStringLiteral("10.1.2.4"));
        QCOMPARE(entries[0].mac, QStringLiteral("00:04:A3:12:34:56"));
        QCOMPARE(entries[0].firmwareVersion, image.VersionText());
        QVERIFY(entries[0].ok);
        QCOMPARE(entries[0].text, QStringLiteral("Interfejs zaktualizowany"));
        QCOMPARE(entries[0].durationMs, 83500);
        QCOMPARE(attempt.Entry().durationMs, 83500);
    }

    // A record that cannot be written is reported, and the attempt is over.
    void attemptWriteFailure()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("state")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        ManualTickClock clock;
        ServiceAttempt attempt(clock, ServiceRecord(dir.filePath(QStringLiteral("state/norvane/service-record.csv"))));
        attempt.Begin(FirmwareImage(), QStringLiteral("A"), QString(), QString());
        QString error;
        QVERIFY(!attempt.End(false, QStringLiteral("x"), &error));
        QCOMPARE(error, QStringLiteral("nie można utworzyć ") + dir.filePath(QStringLiteral("state/norvane")));
        QVERIFY(!attempt.IsOpen());
    }

    void defaultFolder()
    {
        qputenv("XDG_STATE_HOME", "/srv/state");
        QCOMPARE(ServiceRecord::DefaultFolder(), QStringLiteral("/srv/state/norvane"));
        qputenv("XDG_STATE_HOME", "relative");
        QCOMPARE(ServiceRecord::DefaultFolder(), QDir::homePath() + QStringLiteral("/.local/state/norvane"));
        qunsetenv("XDG_STATE_HOME");
        QCOMPARE(ServiceRecord().Path(), QDir::homePath() + QStringLiteral("/.local/state/norvane/service-record.csv"));
    }
};

QTEST_GUILESS_MAIN(TestServiceRecord)
#include "test_service_record.moc"
