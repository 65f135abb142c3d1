// Programming runs against the simulated boot loader on loopback: the real
// socket, receive thread and hand-off, with losses and faults on purpose.
#include "Firmware_fixture.h"
#include "Programming_session.h"
#include "Sim_process.h"
#include "Unitcrecvthread.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

namespace {

struct Outcome final
{
    bool succeeded = false;
    bool failed = false;
    QString label;
    int resends = 0;
    QByteArray recorded;
};

// Starts the simulator with `simArguments`, locks onto its loader and
// programs `program`; returns what happened and what the loader recorded.
Outcome Program(const QByteArray& program, const QStringList& simArguments, int chunkTimeout)
{
    Outcome outcome;
    QTemporaryDir dir;
    const QString firmwarePath = dir.filePath(QStringLiteral("fw.nvf"));
    const QString recordPath = dir.filePath(QStringLiteral("record.bin"));
    FirmwareFixture fixture;
    fixture.program = program;
    fixture.config = "CONFIG";
    if (!FirmwareFixture::Write(firmwarePath, fixture.Bytes()))
        return outcome;

    SimProcess sim;
    if (!sim.Start(QStringList{QStringLiteral("--loader"), QStringLiteral("--loader-port"), QStringLiteral("0"),
                               QStringLiteral("--program-size"), QString::number(program.size()),
                               QStringLiteral("--record"), recordPath}
                   + simArguments))
        return outcome;

    SystemTickClock clock;
    FirmwareImage image;
    BootLoaderState state;
    UdpBootLoader socket;
    socket.Open(QStringLiteral("127.0.0.1"), sim.LoaderPort());
    ProgrammingSession session(socket, state, image, clock);
    session.chunkTimeout = chunkTimeout;
    TCRecvThread receiver(socket, state, &session, [&session] { session.OnBootLoaderReply(); });
    receiver.start();

    // Query until a loader locks (requests and replies may be lost).
    QTimer repeat;
    QObject::connect(&repeat, &QTimer::timeout, [&] {
        if (!state.LoaderLocked())
            session.SendQuery();
    });
    repeat.start(50);
    // Wait in an event loop that runs every hand-off at once (QTest::qWaitFor
    // would sleep 10 ms between looks, one chunk per look).
    QEventLoop loop;
    QObject::connect(&session, &ProgrammingSession::pageRefreshNeeded, &loop, [&] {
        if (state.LoaderLocked() && (session.Finished() || session.progressMaximum == 0))
            loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    session.SendQuery();
    loop.exec();
    repeat.stop();
    if (!state.LoaderLocked() || !image.OpenForProgramming(firmwarePath).ok)
        return outcome;
    session.BeginRun();
    loop.exec();
    receiver.Stop();

    outcome.succeeded = session.Succeeded();
    outcome.failed = session.programmingFailed;
    outcome.label = session.labelProgramming;
    outcome.resends = session.resendCount;
    sim.Command("save");
    QFile record(recordPath);
    if (record.open(QIODevice::ReadOnly))
        outcome.recorded = record.readAll();
    return outcome;
}

} // namespace

class TestProgrammingSim final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lossyNetworkStillByteExact()
    {
        const QByteArray program = FirmwareFixture::Random(24 * 1000, 2026);
        const Outcome outcome = Program(program,
                                        {QStringLiteral("--seed"), QStringLiteral("7"), QStringLiteral("--drop-requests"),
                                         QStringLiteral("0.1"), QStringLiteral("--drop-replies"), QStringLiteral("0.1"),
                                         QStringLiteral("--resend-after"), QStringLiteral("30")},
                                        30);
        QVERIFY2(outcome.succeeded, qPrintable(outcome.label));
        QVERIFY(outcome.resends > 0);
        qInfo("%d chunks re-sent", outcome.resends);
        QCOMPARE(outcome.recorded.size(), program.size());
        QVERIFY(outcome.recorded == program);
    }

    void lateDuplicateAndSecondLoader()
    {
        // Late answers reach the tool after it has re-sent; a second loader
        // answers everything too. Neither may disturb the run.
        const QByteArray program = FirmwareFixture::Random(24 * 200 + 7, 99);
        const Outcome outcome = Program(program,
                                        {QStringLiteral("--seed"), QStringLiteral("3"), QStringLiteral("--late-replies"),
                                         QStringLiteral("0.05"), QStringLiteral("--late-ms"), QStringLiteral("60"),
                                         QStringLiteral("--duplicate-replies"), QStringLiteral("0.2"),
                                         QStringLiteral("--second-loader-id"), QStringLiteral("1111"),
                                         QStringLiteral("--resend-after"), QStringLiteral("30")},
                                        30);
        QVERIFY2(outcome.succeeded, qPrintable(outcome.label));
        QVERIFY(outcome.resends > 0);
        QVERIFY(outcome.recorded == program);
    }

    void loaderFallsSilent()
    {
        const Outcome outcome = Program(FirmwareFixture::Random(24 * 50, 5),
                                        {QStringLiteral("--stop-after-chunks"), QStringLiteral("20")}, 10);
        QVERIFY(!outcome.succeeded);
        QVERIFY(outcome.failed);
        QCOMPARE(outcome.label, QStringLiteral("FAILED - Comms Timeout Error Programming RIR"));
        QVERIFY(outcome.resends >= 4);
    }

    void errorStatus()
    {
        const Outcome outcome = Program(FirmwareFixture::Random(24 * 10, 6),
                                        {QStringLiteral("--error-on-chunk"), QStringLiteral("3"),
                                         QStringLiteral("--error-status"), QStringLiteral("0840")},
                                        1000);
        QVERIFY(outcome.failed);
        QCOMPARE(outcome.label, QStringLiteral("Programming error\r\n    record frame length error\r\n"
                                               "  record checksum error\r\nProgramming Aborted"));
    }

    void neverComplete()
    {
        const Outcome outcome =
            Program(FirmwareFixture::Random(24 * 10, 8), {QStringLiteral("--never-complete")}, 1000);
        QVERIFY(outcome.failed);
        QCOMPARE(outcome.label, QStringLiteral("Aktualizacja programu centrali nie powiodła się.\r\n\r\n"
                                               "Wróć i ponów aktualizację oprogramowania"));
    }

    void commandLineProgram()
    {
        QTemporaryDir dir;
        FirmwareFixture fixture;
        fixture.program = FirmwareFixture::Random(24 * 40 + 5, 12);
        fixture.config = "CONFIG";
        const QString firmwarePath = dir.filePath(QStringLiteral("fw.nvf"));
        const QString recordPath = dir.filePath(QStringLiteral("record.bin"));
        QVERIFY(FirmwareFixture::Write(firmwarePath, fixture.Bytes()));
        SimProcess sim;
        QVERIFY(sim.Start({QStringLiteral("--loader"), QStringLiteral("--loader-port"), QStringLiteral("0"),
                           QStringLiteral("--program-size"), QString::number(fixture.program.size()),
                           QStringLiteral("--record"), recordPath}));
        SettingsFile settings("[Net]\nAddress=127.0.0.1\nBootLoaderPort=" + QByteArray::number(sim.LoaderPort()) + "\n");
        QProcess cli;
        cli.start(QDir(SimProcess::BinDir()).filePath(QStringLiteral("norvane-cli")),
                  {QStringLiteral("--settings"), settings.Path(), QStringLiteral("program"), firmwarePath,
                   QStringLiteral("--chunk-timeout"), QStringLiteral("2000")});
        QVERIFY(cli.waitForFinished(30000));
        const QString out = QString::fromUtf8(cli.readAllStandardOutput());
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        QVERIFY2(cli.exitCode() == 0, qPrintable(out + err));
        QVERIFY(out.contains(QStringLiteral("starting firmware 2.05")));
        // On a clean line nothing is sent twice (the first chunk is not lost
        // behind the query that answered the locking reply).
        QVERIFY2(out.contains(QStringLiteral("(0 re-sent)")), qPrintable(out));
        QVERIFY(err.contains(QStringLiteral("%1/%1 bytes").arg(fixture.program.size())));
        const QByteArrayList stats = sim.Query("stats");
        QVERIFY(std::any_of(stats.begin(), stats.end(), [](const QByteArray& l) { return l.contains("runs=1"); }));
        sim.Command("save");
        QFile record(recordPath);
        QVERIFY(record.open(QIODevice::ReadOnly));
        QVERIFY(record.readAll() == fixture.program);
    }

    void commandLineUpdate()
    {
        QTemporaryDir dir;
        FirmwareFixture fixture;
        fixture.program = FirmwareFixture::Random(24 * 30, 13);
        fixture.config = FirmwareFixture::Random(2000, 14);
        const QString firmwarePath = dir.filePath(QStringLiteral("fw.nvf"));
        QVERIFY(FirmwareFixture::Write(firmwarePath, fixture.Bytes()));
        SimProcess sim;
        QVERIFY(sim.Start({QStringLiteral("--exchange"), QStringLiteral("CENTRALA 1,00:1A:2B:3C:4D:01,127.0.0.2"),
                           QStringLiteral("--loader-port"), QStringLiteral("0"), QStringLiteral("--restart-port"),
                           QStringLiteral("0"), QStringLiteral("--ftp-port"), QStringLiteral("0"),
                           QStringLiteral("--back-after"), QStringLiteral("100"), QStringLiteral("--program-size"),
                           QString::number(fixture.program.size())}));
        SettingsFile settings("[Net]\nDiscoveryAddress=127.0.0.1\nDiscoveryPort=" + QByteArray::number(sim.DiscoveryPort())
                              + "\nAddress=127.0.0.1\nBootLoaderPort=" + QByteArray::number(sim.LoaderPort())
                              + "\nRestartPort=" + QByteArray::number(sim.RestartPort()) + "\n[Ftp]\nPort="
                              + QByteArray::number(sim.FtpPort()) + "\n");
        QProcess cli;
        cli.start(QDir(SimProcess::BinDir()).filePath(QStringLiteral("norvane-cli")),
                  {QStringLiteral("--settings"), settings.Path(), QStringLiteral("update"), firmwarePath,
                   QStringLiteral("--exchange"), QStringLiteral("CENTRALA 1")});
        QVERIFY(cli.waitForFinished(60000));
        const QString out = QString::fromUtf8(cli.readAllStandardOutput());
        QVERIFY2(cli.exitCode() == 0, qPrintable(out + QString::fromUtf8(cli.readAllStandardError())));
        QVERIFY(out.contains(QStringLiteral("Interfejs konfiguracyjny został zaktualizowany pomyślnie")));
        QByteArrayList uploads = sim.Query("uploads");
        uploads.removeIf([](const QByteArray& line) { return !line.startsWith("upload "); });
        QCOMPARE(uploads.size(), 1);
        QVERIFY(uploads[0].endsWith(" 2000 " + QCryptographicHash::hash(fixture.config, QCryptographicHash::Sha256).toHex()));
    }

    void commandLineNoLoader()
    {
        QTemporaryDir dir;
        FirmwareFixture fixture;
        fixture.program = "abc";
        const QString firmwarePath = dir.filePath(QStringLiteral("fw.nvf"));
        QVERIFY(FirmwareFixture::Write(firmwarePath, fixture.Bytes()));
        SimProcess sim;  // a loader that is switched off
        QVERIFY(sim.Start({QStringLiteral("--loader-port"), QStringLiteral("0")}));
        SettingsFile settings("[Net]\nAddress=127.0.0.1\nBootLoaderPort=" + QByteArray::number(sim.LoaderPort()) + "\n");
        QProcess cli;
        cli.start(QDir(SimProcess::BinDir()).filePath(QStringLiteral("norvane-cli")),
                  {QStringLiteral("--settings"), settings.Path(), QStringLiteral("program"), firmwarePath,
                   QStringLiteral("--wait-loader"), QStringLiteral("700")});
        QVERIFY(cli.waitForFinished(10000));
        QCOMPARE(cli.exitCode(), 1);
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        QVERIFY(err.contains(QStringLiteral("no boot loader answered")));
        // ... and which local port a firewall has to let the answers in on.
        QVERIFY2(err.contains(QStringLiteral("answers come back to UDP port ")), qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(TestProgrammingSim)
#include "test_programming_sim.moc"
