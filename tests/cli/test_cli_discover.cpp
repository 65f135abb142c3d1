#include "Sim_process.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString Cli()
{
    return QDir(SimProcess::BinDir()).filePath(QStringLiteral("norvane-cli"));
}

// Three exchanges, one of them with a name a spreadsheet would take for a
// formula and one with a quote in it.
QStringList ThreeExchanges()
{
    return {QStringLiteral("--exchange"), QStringLiteral("ZETA,00:00:00:00:00:0Z,127.0.0.9"),
            QStringLiteral("--exchange"), QStringLiteral("=HYPERLINK(1),-1:22,127.0.0.8"),
            QStringLiteral("--exchange"), QStringLiteral("SALA \"B\",00:00:00:00:00:0B,127.0.0.7")};
}

struct Run final
{
    int exitCode = -1;
    QByteArray out;
    QString err;
};

Run Discover(quint16 port, const QStringList& options)
{
    SettingsFile settings(LoopbackSettings(port));
    QProcess cli;
    cli.start(Cli(), QStringList{QStringLiteral("--settings"), settings.Path(), QStringLiteral("discover"),
                                 QStringLiteral("--wait"), QStringLiteral("500")}
                         + options);
    Run run;
    if (!cli.waitForFinished(20000)) {
        cli.kill();
        cli.waitForFinished();
        return run;
    }
    run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.out = cli.readAllStandardOutput();
    run.err = QString::fromUtf8(cli.readAllStandardError());
    return run;
}

// A byte a terminal would act on: C0 controls but the line ends, DEL, and
// the C1 controls as UTF-8 writes them.
bool HasRawControl(const QByteArray& bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if ((byte < 0x20 && byte != '\n' && byte != '\r') || byte == 0x7F)
            return true;
        if (byte == 0xC2 && i + 1 < bytes.size() && static_cast<unsigned char>(bytes[i + 1]) >= 0x80
            && static_cast<unsigned char>(bytes[i + 1]) <= 0x9F)
            return true;
    }
    return false;
}

// A firmware file of version 2.05 with a 3-byte program part and a 2-byte
// configuration part.
QByteArray SmallFirmware()
{
    QByteArray header(15, '\0');
    header[3] = 2;
    header[5] = 5;
    header[7] = 3;
    header[11] = 2;
    return header + "abcde";
}

// A port on loopback where nothing listens.
QByteArray ClosedPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? QByteArray::number(probe.serverPort()) : QByteArray();
}

} // namespace

class TestCliDiscover final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void csv()
    {
        SimProcess sim;
        QVERIFY(sim.Start(ThreeExchanges()));
        const Run run = Discover(sim.DiscoveryPort(), {QStringLiteral("--csv")});
        QCOMPARE(run.exitCode, 0);
        // Sorted like the list (bytes: "=" < "S" < "Z"), names without their padding.
        QCOMPARE(QString::fromUtf8(run.out), QStringLiteral("name,ip,mac\n"
                                                            "'=HYPERLINK(1),127.0.0.8,'-1:22\n"
                                                            "\"SALA \"\"B\"\"\",127.0.0.7,00:00:00:00:00:0B\n"
                                                            "ZETA,127.0.0.9,00:00:00:00:00:0Z\n"));
    }

    void json()
    {
        SimProcess sim;
        QVERIFY(sim.Start(ThreeExchanges()));
        const Run run = Discover(sim.DiscoveryPort(), {QStringLiteral("--json")});
        QCOMPARE(run.exitCode, 0);
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonArray rows = document.array();
        QCOMPARE(rows.size(), 3);
        QStringList names;
        for (const QJsonValue& value : rows) {
            const QJsonObject row = value.toObject();
            QCOMPARE(row.keys(), (QStringList{QStringLiteral("ip"), QStringLiteral("lastSeenMs"),
                                              QStringLiteral("mac"), QStringLiteral("name")}));
            names << row[QStringLiteral("name")].toString();
            // Answered right after the query, printed after the 500 ms wait.
            const double age = row[QStringLiteral("lastSeenMs")].toDouble();
            QVERIFY2(age >= 0 && age <= 20000, qPrintable(QString::number(age)));
        }
        QCOMPARE(names, (QStringList{QStringLiteral("=HYPERLINK(1)"), QStringLiteral("SALA \"B\""),
                                     QStringLiteral("ZETA")}));
        QCOMPARE(rows[1].toObject()[QStringLiteral("ip")].toString(), QStringLiteral("127.0.0.7"));
        QCOMPARE(rows[1].toObject()[QStringLiteral("mac")].toString(), QStringLiteral("00:00:00:00:00:0B"));

        // Nothing answering: an empty array, still valid JSON.
        sim.Stop();
        const Run none = Discover(sim.DiscoveryPort(), {QStringLiteral("--json")});
        QCOMPARE(none.exitCode, 0);
        QVERIFY(QJsonDocument::fromJson(none.out).isArray());
        QVERIFY(QJsonDocument::fromJson(none.out).array().isEmpty());
    }

    // ESC and C1 controls (CSI is 0x9B; 0x81, 0x90 and 0x98 are what code
    // page 1250 leaves undefined) in a name and a MAC text never reach a
    // terminal: every face shows them as escapes, JSON as \u escapes of the
    // same characters, and the service record keeps them escaped.
    void controlsNeverRaw_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<QStringList>("expected");
        const QString name = QStringLiteral("EVIL\\x1B[2J\\x81\\x90\\x98X");
        const QString mac = QStringLiteral("00:1B\\x1B\\x81\\x90\\x98:FF");
        QTest::newRow("table") << QStringLiteral("table") << QStringList{name, mac};
        QTest::newRow("csv") << QStringLiteral("csv") << QStringList{name + QStringLiteral(",127.0.0.7,") + mac};
        QTest::newRow("json") << QStringLiteral("json")
                              << QStringList{QStringLiteral("\"EVIL\\u001b[2J\\u0081\\u0090\\u0098X\""),
                                             QStringLiteral("\"00:1B\\u001b\\u0081\\u0090\\u0098:FF\"")};
        QTest::newRow("record") << QStringLiteral("record")
                                << QStringList{QStringLiteral(",") + name + QStringLiteral(",127.0.0.7,") + mac
                                               + QStringLiteral(",")};
    }

    void controlsNeverRaw()
    {
        QFETCH(QString, face);
        QFETCH(QStringList, expected);
        const QString rawName = QStringLiteral("EVIL\x1b[2J\u0081\u0090\u0098X");
        const QString rawMac = QStringLiteral("00:1B\x1b\u0081\u0090\u0098:FF");
        SimProcess sim;
        QVERIFY(sim.Start({QStringLiteral("--exchange"), rawName + QLatin1Char(',') + rawMac + QStringLiteral(",127.0.0.7")}));
        QByteArray shown;
        if (face == QStringLiteral("record")) {
            // The update finds it and ends at the restart command, which
            // nothing takes: its line in the record holds the exchange.
            const QByteArray port = ClosedPort();
            QVERIFY(!port.isEmpty());
            SettingsFile settings(LoopbackSettings(sim.DiscoveryPort()) + "RestartPort=" + port + "\n");
            QTemporaryDir state;
            QTemporaryDir dir;
            const QString firmware = dir.filePath(QStringLiteral("fw.nvf"));
            QFile file(firmware);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(SmallFirmware()) > 0);
            file.close();
            QProcess cli;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("XDG_STATE_HOME"), state.path());
            cli.setProcessEnvironment(environment);
            cli.start(Cli(), {QStringLiteral("--settings"), settings.Path(), QStringLiteral("update"), firmware,
                              QStringLiteral("--exchange"), rawName, QStringLiteral("--wait"), QStringLiteral("5000")});
            QVERIFY(cli.waitForFinished(30000));
            const QByteArray out = cli.readAllStandardOutput() + cli.readAllStandardError();
            QVERIFY2(out.contains("Found it at 127.0.0.7"), out.constData());
            QVERIFY2(!HasRawControl(out), out.constData());
            QFile record(QDir(state.path()).filePath(QStringLiteral("norvane/service-record.csv")));
            QVERIFY(record.open(QIODevice::ReadOnly));
            shown = record.readAll();
            // What reads the record takes the line as it was written.
            cli.start(Cli(), {QStringLiteral("history")});
            QVERIFY(cli.waitForFinished(10000));
            const QByteArray history = cli.readAllStandardOutput();
            QVERIFY2(history.contains(expected.first().split(QLatin1Char(',')).at(1).toUtf8()), history.constData());
            QVERIFY2(!HasRawControl(history), history.constData());
        } else {
            QStringList options;
            if (face != QStringLiteral("table"))
                options << QStringLiteral("--") + face;
            const Run run = Discover(sim.DiscoveryPort(), options);
            QCOMPARE(run.exitCode, 0);
            shown = run.out;
            if (face == QStringLiteral("json")) {
                const QJsonObject row = QJsonDocument::fromJson(run.out).array().first().toObject();
                QCOMPARE(row[QStringLiteral("name")].toString(), rawName);
                QCOMPARE(row[QStringLiteral("mac")].toString(), rawMac);
            }
        }
        QVERIFY2(!HasRawControl(shown), shown.constData());
        for (const QString& text : expected)
            QVERIFY2(QString::fromUtf8(shown).contains(text), qPrintable(text + QStringLiteral(" not in ") + QString::fromUtf8(shown)));
    }

    void formatsExcludeEachOther_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("csv and json") << QStringList{QStringLiteral("--csv"), QStringLiteral("--json")};
        QTest::newRow("watch and csv") << QStringList{QStringLiteral("--watch"), QStringLiteral("--csv")};
        QTest::newRow("watch and json") << QStringList{QStringLiteral("--json"), QStringLiteral("--watch")};
    }

    void formatsExcludeEachOther()
    {
        QFETCH(QStringList, options);
        const Run run = Discover(9, options);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(QStringLiteral("exclude each other")), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
    }

    // Replies that repeat what the list holds reprint nothing; a changed
    // MAC text does.
    void watchReprintsOnlyChanges()
    {
        SimProcess sim;
        QVERIFY(sim.Start({QStringLiteral("--exchange"), QStringLiteral("ALFA,00:00:00:00:00:0A,127.0.0.8")}));
        SettingsFile settings(LoopbackSettings(sim.DiscoveryPort()));
        QProcess cli;
        cli.start(Cli(), {QStringLiteral("--settings"), settings.Path(), QStringLiteral("discover"),
                          QStringLiteral("--watch")});
        QVERIFY(cli.waitForStarted());
        QByteArray out;
        const auto tables = [&] {
            out += cli.readAllStandardOutput();
            return int(out.count("Exchange name"));
        };
        // The empty list at start, then the first reply.
        QTRY_VERIFY_WITH_TIMEOUT((out += cli.readAllStandardOutput(), out.contains("00:00:00:00:00:0A")), 10000);
        QCOMPARE(tables(), 2);
        for (int i = 0; i < 5; ++i)
            QVERIFY(sim.Command("again"));
        QVERIFY(sim.Command("mac ALFA 00:00:00:00:00:AA"));
        QVERIFY(sim.Command("again"));
        // Datagrams on loopback keep their order: once the new MAC shows,
        // the five repeats before it have been taken.
        QTRY_VERIFY_WITH_TIMEOUT((out += cli.readAllStandardOutput(), out.contains("00:00:00:00:00:AA")), 10000);
        QVERIFY(sim.Command("again"));
        QVERIFY(sim.Command("again"));
        QVERIFY(sim.Command("mac ALFA 00:00:00:00:00:AB"));
        QVERIFY(sim.Command("again"));
        QTRY_VERIFY_WITH_TIMEOUT((out += cli.readAllStandardOutput(), out.contains("00:00:00:00:00:AB")), 10000);
        QCOMPARE(tables(), 4);
        cli.terminate();
        QVERIFY(cli.waitForFinished(5000));
        QCOMPARE(cli.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestCliDiscover)
#include "test_cli_discover.moc"
