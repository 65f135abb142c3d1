#include "Sim_process.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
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
