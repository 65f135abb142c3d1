#include "Sim_process.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QTest>

namespace {

struct Run final
{
    int exitCode = -1;
    QString out;
    QString err;
};

Run RunCli(const QStringList& arguments)
{
    QProcess cli;
    cli.start(QDir(SimProcess::BinDir()).filePath(QStringLiteral("norvane-cli")), arguments);
    Run run;
    if (!cli.waitForFinished(20000)) {
        cli.kill();
        cli.waitForFinished();
        return run;
    }
    run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.out = QString::fromUtf8(cli.readAllStandardOutput());
    run.err = QString::fromUtf8(cli.readAllStandardError());
    return run;
}

} // namespace

class TestCli final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void discoverListsTheExchanges()
    {
        SimProcess sim;
        QVERIFY(sim.Start({QStringLiteral("--exchange"), QStringLiteral("ZETA,00:00:00:00:00:0Z,127.0.0.9"),
                           QStringLiteral("--exchange"), QStringLiteral("ALFA,00:00:00:00:00:0A,127.0.0.8"),
                           // A hostile name must not reach the terminal as an escape sequence.
                           QStringLiteral("--exchange"), QStringLiteral("\x1b]0;pwn\x07,11:22,127.0.0.7")}));
        SettingsFile settings(LoopbackSettings(sim.DiscoveryPort()));
        const Run run = RunCli({QStringLiteral("--settings"), settings.Path(), QStringLiteral("discover"),
                                QStringLiteral("--wait"), QStringLiteral("500")});
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[0].contains(QStringLiteral("Nazwa centrali")));
        QVERIFY(lines[1].contains(QStringLiteral("?]0;pwn?")));
        QVERIFY(lines[2].contains(QStringLiteral("ALFA")) && lines[2].contains(QStringLiteral("127.0.0.8"))
                && lines[2].contains(QStringLiteral("00:00:00:00:00:0A")));
        QVERIFY(lines[3].contains(QStringLiteral("ZETA")) && lines[3].contains(QStringLiteral("127.0.0.9")));
        QVERIFY(!run.out.contains(QLatin1Char('\x1b')));
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no command") << QStringList{} << QStringLiteral("no command");
        QTest::newRow("unknown command") << QStringList{QStringLiteral("fly")} << QStringLiteral("unknown command");
        QTest::newRow("missing settings file")
            << QStringList{QStringLiteral("--settings"), QStringLiteral("/nonexistent.INI"), QStringLiteral("discover")}
            << QStringLiteral("settings file not found");
        QTest::newRow("bad wait") << QStringList{QStringLiteral("discover"), QStringLiteral("--wait"), QStringLiteral("x")}
                                  << QStringLiteral("--wait");
        QTest::newRow("stray argument") << QStringList{QStringLiteral("discover"), QStringLiteral("extra")}
                                        << QStringLiteral("no arguments");
        // Every command reads its line the same way.
        QTest::newRow("interface without a name") << QStringList{QStringLiteral("discover"), QStringLiteral("--interface")}
                                                  << QStringLiteral("--interface needs an interface name");
        QTest::newRow("unknown tool option") << QStringList{QStringLiteral("--bogus"), QStringLiteral("discover")}
                                             << QStringLiteral("unknown option --bogus (see --help)");
        QTest::newRow("unknown command option") << QStringList{QStringLiteral("history"), QStringLiteral("--bogus")}
                                                << QStringLiteral("Unknown option 'bogus'.");
        QTest::newRow("option without its value") << QStringList{QStringLiteral("history"), QStringLiteral("--last")}
                                                  << QStringLiteral("Missing value after '--last'.");
        QTest::newRow("bad count") << QStringList{QStringLiteral("history"), QStringLiteral("--last"), QStringLiteral("0")}
                                   << QStringLiteral("--last needs a number of entries");
        QTest::newRow("no firmware file") << QStringList{QStringLiteral("info")}
                                          << QStringLiteral("info needs one firmware file (see norvane-cli info --help)");
        QTest::newRow("upload without an address")
            << QStringList{QStringLiteral("upload"), QStringLiteral("fw.nvf")}
            << QStringLiteral("upload needs FILE.nvf IP (see norvane-cli upload --help)");
        QTest::newRow("not an address") << QStringList{QStringLiteral("restart"), QStringLiteral("1.2.3")}
                                        << QStringLiteral("not a dotted IPv4 address: 1.2.3");
        QTest::newRow("zero chunk time-out")
            << QStringList{QStringLiteral("program"), QStringLiteral("fw.nvf"), QStringLiteral("--chunk-timeout"),
                           QStringLiteral("0")}
            << QStringLiteral("--chunk-timeout, --wait-loader and --run-timeout need a number of milliseconds");
        QTest::newRow("negative wait")
            << QStringList{QStringLiteral("update"), QStringLiteral("fw.nvf"), QStringLiteral("--exchange"),
                           QStringLiteral("A"), QStringLiteral("--wait"), QStringLiteral("-1")}
            << QStringLiteral("--chunk-timeout, --wait, --run-timeout and --discover-time need a number of milliseconds");
        QTest::newRow("firmware file missing")
            << QStringList{QStringLiteral("update"), QStringLiteral("/nonexistent.nvf"), QStringLiteral("--exchange"),
                           QStringLiteral("A")}
            << QStringLiteral("Cannot open the exchange firmware file (Read error)");
    }

    void failures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        const Run run = RunCli(arguments);
        QVERIFY(run.exitCode > 0);
        QVERIFY2(run.err.startsWith(QStringLiteral("norvane-cli: ")) && run.err.contains(reason), qPrintable(run.err));
        QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
    }

    void info_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("expected");
        QByteArray header(15, '\0');
        header[3] = 2;   // version 2.05
        header[5] = 5;
        header[7] = 3;   // 3 program bytes
        header[11] = 2;  // 2 configuration bytes
        const QString sha = QString::fromLatin1(
            QCryptographicHash::hash(header + "abcde", QCryptographicHash::Sha256).toHex());
        QTest::newRow("well formed") << header + "abcde" << 0
                                     << QStringList{QStringLiteral("2.05"), QStringLiteral("3 bytes"),
                                                    QStringLiteral("2 bytes"), QStringLiteral("SHA-256:              ") + sha,
                                                    QStringLiteral("Well formed")};
        QTest::newRow("one byte short") << header + "abcd" << 1
                                        << QStringList{QStringLiteral("2.05"),
                                                       QStringLiteral("an invalid size or format")};
        // No header, so no values: only the error.
        QTest::newRow("14 bytes") << header.left(14) << 1
                                  << QStringList{QStringLiteral("an invalid size or format")};
        QTest::newRow("missing") << QByteArray() << 1 << QStringList{QStringLiteral("Cannot open")};
    }

    void info()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, exitCode);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fw.nvf"));
        if (!file.isEmpty()) {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(file);
        }
        const Run run = RunCli({QStringLiteral("info"), path});
        QCOMPARE(run.exitCode, exitCode);
        for (const QString& text : expected)
            QVERIFY2((run.out + run.err).contains(text), qPrintable(run.out + run.err));
        // Values only from a header that was there; a failure is one line.
        QCOMPARE(run.out.contains(QStringLiteral("Version:")), file.size() >= 15);
        if (exitCode != 0)
            QVERIFY(run.err.startsWith(QStringLiteral("norvane-cli: ")) && run.err.count(QLatin1Char('\n')) == 1);
    }

    void help()
    {
        const Run run = RunCli({QStringLiteral("--help")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains(QStringLiteral("discover")));
        QCOMPARE(RunCli({QStringLiteral("discover"), QStringLiteral("--help")}).exitCode, 0);
    }

    // Each command's own page: its usage line and its own options.
    void commandHelp_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("expected");
        QTest::newRow("discover") << QStringLiteral("discover") << QStringLiteral("--wait <ms>");
        QTest::newRow("info") << QStringLiteral("info") << QStringLiteral("FILE.nvf    The firmware file.");
        QTest::newRow("program") << QStringLiteral("program") << QStringLiteral("--wait-loader <ms>");
        QTest::newRow("restart") << QStringLiteral("restart") << QStringLiteral("[options] IP");
        QTest::newRow("upload") << QStringLiteral("upload") << QStringLiteral("[options] FILE.nvf IP");
        QTest::newRow("update") << QStringLiteral("update") << QStringLiteral("--exchange <NAME>");
        QTest::newRow("voice") << QStringLiteral("voice") << QStringLiteral("--out-dir <DIR>");
        QTest::newRow("history") << QStringLiteral("history") << QStringLiteral("--last <N>");
    }

    void commandHelp()
    {
        QFETCH(QString, command);
        QFETCH(QString, expected);
        for (const QString& option : {QStringLiteral("--help"), QStringLiteral("-h")}) {
            const Run run = RunCli({command, option});
            QCOMPARE(run.exitCode, 0);
            QVERIFY2(run.out.contains(QStringLiteral("norvane-cli %1 [options]").arg(command)), qPrintable(run.out));
            QVERIFY2(run.out.contains(expected), qPrintable(run.out));
            QVERIFY(run.err.isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
