// Programming runs against the simulated boot loader on loopback: the real
// socket and its receiver on the main thread, with losses and faults on purpose.
#include "Firmware_fixture.h"
#include "Service_record.h"
#include "Programming_session.h"
#include "Sim_process.h"
#include "Update_texts.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

namespace {

// The defaults double as the result of a setup that broke off. With succeeded and failed both
// false, the run was never reached or came to no end, so a test for a fault has to check failed
// and not just the absence of success.
struct Outcome final
{
    bool succeeded = false;
    bool failed = false;
    QString label;
    int resends = 0;
    // Stays empty when the record file cannot be opened, so comparing it with a non-empty program
    // fails as it should.
    QByteArray recorded;
};

// Starts the simulator with `simArguments`, locks onto its loader and
// programs `program`; returns what happened and what the loader recorded.
Outcome Program(const QByteArray& program, const QStringList& simArguments, int chunkTimeout)
{
    // Every early return below hands this back untouched.
    Outcome outcome;
    QTemporaryDir dir;
    const QString firmwarePath = dir.filePath(QStringLiteral("fw.nvf"));
    const QString recordPath = dir.filePath(QStringLiteral("record.bin"));
    FirmwareFixture fixture;
    fixture.program = program;
    fixture.config = "CONFIG";
    if (!FirmwareFixture::Write(firmwarePath, fixture.Bytes()))
        return outcome;

    // Declared after the temporary directory and so destroyed before it, which keeps the directory
    // in place for as long as this object exists.
    SimProcess sim;
    // Port 0 leaves the choice of a free port to the system, so the real one has to be asked of
    // the simulator once it runs. The caller's arguments come last, after the common ones.
    if (!sim.Start(QStringList{QStringLiteral("--loader"), QStringLiteral("--loader-port"), QStringLiteral("0"),
                               QStringLiteral("--program-size"), QString::number(program.size()),
                               QStringLiteral("--record"), recordPath}
                   + simArguments))
        return outcome;

    // The session is built on the clock, image, state and socket, so they are declared ahead of it
    // and outlive it. The image is still unopened here and gets its file only after a loader has
    // locked.
    SystemTickClock clock;
    FirmwareImage image;
    BootLoaderState state;
    UdpBootLoader socket;
    socket.Open(QStringLiteral("127.0.0.1"), sim.LoaderPort());
    ProgrammingSession session(socket, state, image, clock);
    session.chunkTimeout = chunkTimeout;
    session.loaderSettleMs = 0;
    // The callback holds the session by reference, so the receiver must not outlive it; declaring
    // it afterwards sees to that.
    BootLoaderReceiver receiver(socket, state, &session, [&session] { session.OnBootLoaderReply(); });
    receiver.Start();

    // Query until a loader locks (requests and replies may be lost).
    QTimer repeat;
    QObject::connect(&repeat, &QTimer::timeout, [&] {
        // A tick after the lock sends nothing, so a query cannot slip in between the lock and the
        // end of the wait.
        if (!state.LoaderLocked())
            session.SendQuery();
    });
    repeat.start(50);
    // Wait in an event loop that handles every answer at once (QTest::qWaitFor
    // would sleep 10 ms between looks, one chunk per look).
    QEventLoop loop;
    // One handler ends both waits below. In the first no run has begun, so a locked loader
    // together with a zero progressMaximum is enough; in the second the run has set its maximum
    // and Finished() decides. Without the zero check the first wait would last until the timeout.
    QObject::connect(&session, &ProgrammingSession::pageRefreshNeeded, &loop, [&] {
        if (state.LoaderLocked() && (session.Finished() || session.progressMaximum == 0))
            loop.quit();
    });
    // A single limit of 60 seconds, counted from here, covers locking and programming together. If
    // it strikes in the first wait, the lock check below returns the default outcome; if in the
    // second, the outcome shows the session as far as it got.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    // Sent at once, so a loader that answers the first query need not wait for the timer's first
    // tick. The handler that ends the loop is connected by then.
    session.SendQuery();
    loop.exec();
    repeat.stop();
    // The first loop may have ended by timeout, so the lock is checked before the image is opened
    // and a run begun.
    if (!state.LoaderLocked() || !image.OpenForProgramming(firmwarePath).ok)
        return outcome;
    session.BeginRun();
    loop.exec();
    // Stopped before the results are read, so that the session is looked at as the run left it.
    receiver.Stop();

    outcome.succeeded = session.Succeeded();
    outcome.failed = session.programmingFailed;
    outcome.label = ProgrammingText(session);
    outcome.resends = session.resendCount;
    // The save has to come before the file is read. Tests that read the plain record path keep
    // this order, while those started with --ftp-each read their numbered record files without it.
    sim.Command("save");
    QFile record(recordPath);
    if (record.open(QIODevice::ReadOnly))
        outcome.recorded = record.readAll();
    return outcome;
}

// An exchange that goes the whole update road, and the settings that lead
// the command line to it.
struct UpdateRig final
{
    // Different seeds give the two parts different bytes, so one cannot pass for the other. The
    // configuration's 2000 bytes reappear as the literal " 2000 " in the upload checks; change
    // them together.
    UpdateRig()
    {
        fixture.program = FirmwareFixture::Random(24 * 30, 13);
        fixture.config = FirmwareFixture::Random(2000, 14);
        firmwarePath = dir.filePath(QStringLiteral("fw.nvf"));
        recordPath = dir.filePath(QStringLiteral("record.bin"));
    }

    // Must succeed before StartCli or settings is used. Files come first, then the simulator, and
    // the settings last, because they hold ports that are known only once the simulator runs.
    bool Start(const QStringList& simArguments = {}, int backAfterMs = 100)
    {
        if (!FirmwareFixture::Write(firmwarePath, fixture.Bytes()))
            return false;
        // The test's own arguments follow the standard ones, which is how further exchanges and
        // faults are added to the one exchange.
        if (!sim.Start(SimProcess::OneExchange(fixture.program.size(), recordPath, backAfterMs) + simArguments))
            return false;
        settings = std::make_unique<SettingsFile>(
            "[Net]\nDiscoveryAddress=127.0.0.1\nDiscoveryPort=" + QByteArray::number(sim.DiscoveryPort())
            + "\nAddress=127.0.0.1\nBootLoaderPort=" + QByteArray::number(sim.LoaderPort())
            + "\nRestartPort=" + QByteArray::number(sim.RestartPort()) + "\n[Ftp]\nPort="
            + QByteArray::number(sim.FtpPort()) + "\n");
        return true;
    }

    // Only starts the process; the caller waits for it and reads its output. CENTRALA 1 is named
    // first and extra is appended, so a second --exchange in extra comes second in the run and in
    // the table.
    void StartCli(QProcess& cli, const QStringList& extra = {})
    {
        cli.start(QDir(SimProcess::BinDir()).filePath(QStringLiteral("norvane-cli")),
                  QStringList{QStringLiteral("--settings"), settings->Path(), QStringLiteral("update"), firmwarePath,
                              QStringLiteral("--exchange"), QStringLiteral("CENTRALA 1")}
                      + extra);
    }

    // As the tests read it, an entry starts with "upload", the address and a slash, and ends with
    // the size and the SHA-256 in hex of what was uploaded.
    QByteArrayList Uploads() { return sim.Uploads(); }

    // First among the members, so destroyed last: the simulator and the settings go before the
    // directory with the firmware and the record.
    QTemporaryDir dir;
    FirmwareFixture fixture;
    QString firmwarePath;
    QString recordPath;
    SimProcess sim;
    // Null until Start has succeeded, since its text depends on the simulator's ports.
    std::unique_ptr<SettingsFile> settings;
};

} // namespace

// The first five tests drive a session in this process through Program; the commandLine ones run
// norvane-cli as a process of its own and judge it by exit code, output and what the simulator
// saw. Each test builds its own simulator and files, so they share nothing and can run singly.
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
        // With a tenth lost each way, about 0.9 * 0.9 = 0.81 of the exchanges succeed at the first
        // try, so a run this long has to resend. Zero here would mean that the losses did not
        // happen and the test proved nothing.
        QVERIFY(outcome.resends > 0);
        qInfo("%d chunks re-sent", outcome.resends);
        // Sizes are compared first because QCOMPARE prints both, which tells a short record from a
        // wrong one; the check of the bytes only says that they differ.
        QCOMPARE(outcome.recorded.size(), program.size());
        QVERIFY(outcome.recorded == program);
    }

    void lateDuplicateAndSecondLoader()
    {
        // Late answers reach the tool after it has re-sent; a second loader
        // answers everything too. Neither may disturb the run.
        const QByteArray program = FirmwareFixture::Random(24 * 200 + 7, 99);
        // The program has 24 * 200 + 7 = 4807 bytes, not a multiple of 24, so a remainder is
        // covered too. Late answers are held back for 60 against a chunk timeout of 30, so the
        // repeat is out before the late answer arrives.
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
        // The loader stops after 20 chunks of a longer program, so the silence falls in the middle
        // of the run. The timeout of 10 keeps the repeats before giving up short.
        const Outcome outcome = Program(FirmwareFixture::Random(24 * 50, 5),
                                        {QStringLiteral("--stop-after-chunks"), QStringLiteral("20")}, 10);
        QVERIFY(!outcome.succeeded);
        // Not succeeding would also be true of a run that never started; this shows that the
        // session itself gave up.
        QVERIFY(outcome.failed);
        QCOMPARE(outcome.label, QStringLiteral("FAILED - Comms Timeout Error Programming RIR"));
        QVERIFY(outcome.resends >= 4);
    }

    void errorStatus()
    {
        // The chunk timeout is long here, so that the failure comes from the reported status and
        // not from a slow answer. The one status 0840 must come out as two error lines between the
        // heading and the closing line.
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
        // The expected text holds Polish letters, so this source has to stay UTF-8 for the
        // comparison to work.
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
        // The loader's address and port are enough for the program command, which goes straight to
        // the loader without discovery or upload.
        SettingsFile settings("[Net]\nAddress=127.0.0.1\nBootLoaderPort=" + QByteArray::number(sim.LoaderPort()) + "\n");
        QProcess cli;
        // A long chunk timeout keeps a busy machine from causing a repeat, which would break the
        // check for 0 re-sent below.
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
        // Progress goes to standard error, apart from the result on standard output. Both places
        // take the same number, so for 24 * 40 + 5 bytes the line sought is "965 / 965 B": the
        // last step must reach the full size.
        QVERIFY2(err.contains(QStringLiteral("%1 / %1 B").arg(fixture.program.size())), qPrintable(err));
        // Asks the simulator as well, so the result does not rest on the tool's own word.
        const QByteArrayList stats = sim.Query("stats");
        QVERIFY(std::any_of(stats.begin(), stats.end(), [](const QByteArray& l) { return l.contains("runs=1"); }));
        sim.Command("save");
        QFile record(recordPath);
        QVERIFY(record.open(QIODevice::ReadOnly));
        QVERIFY(record.readAll() == fixture.program);
    }

    void commandLineUpdate()
    {
        UpdateRig rig;
        QVERIFY(rig.Start());
        QProcess cli;
        rig.StartCli(cli);
        QVERIFY(cli.waitForFinished(60000));
        const QString out = QString::fromUtf8(cli.readAllStandardOutput());
        QVERIFY2(cli.exitCode() == 0, qPrintable(out + QString::fromUtf8(cli.readAllStandardError())));
        QVERIFY(out.contains(QStringLiteral("The configuration interface was updated successfully")));
        const QByteArrayList uploads = rig.Uploads();
        QCOMPARE(uploads.size(), 1);
        // The space before 2000 keeps a longer number with the same ending, such as 12000, from
        // matching.
        QVERIFY(uploads[0].endsWith(" 2000 " + QCryptographicHash::hash(rig.fixture.config, QCryptographicHash::Sha256).toHex()));
    }

    void commandLineFleetUpdate()
    {
        // Two of three exchanges in one run, each the whole road; the loader
        // rejects a chunk of the first one's program (3rd chunk of the run),
        // the second is still updated, and the record holds both attempts.
        UpdateRig rig;
        // Three exchanges are simulated but only two are asked for, so the third shows whether the
        // tool touches one it was not told to.
        QVERIFY(rig.Start({QStringLiteral("--exchange"), QStringLiteral("CENTRALA 2,00:1A:2B:3C:4D:02,127.0.0.3"),
                           QStringLiteral("--exchange"), QStringLiteral("CENTRALA 3,00:1A:2B:3C:4D:03,127.0.0.4"),
                           QStringLiteral("--ftp-each"), QStringLiteral("--error-on-chunk"), QStringLiteral("3")}));
        // The tool's service record goes under XDG_STATE_HOME. A fresh directory keeps the user's
        // own record out of the test and lets the count of entries below be exact.
        QTemporaryDir state;
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_STATE_HOME"), state.path());
        cli.setProcessEnvironment(environment);
        rig.StartCli(cli, {QStringLiteral("--exchange"), QStringLiteral("CENTRALA 2")});
        QVERIFY(cli.waitForFinished(90000));
        const QString out = QString::fromUtf8(cli.readAllStandardOutput());
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        // One failure is enough for exit code 1, even though the other exchange was updated.
        QVERIFY2(cli.exitCode() == 1, qPrintable(out + err));
        QVERIFY2(err.contains(QStringLiteral("1 of 2 exchange(s) not updated")), qPrintable(err));
        // The table: one row each, in the order asked for.
        const QString table = out.mid(out.lastIndexOf(QStringLiteral("NAME")));
        const QStringList rows = table.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        qInfo().noquote() << table;
        // A heading and two exchanges. This must stay ahead of the lines that index rows, because
        // a failed QCOMPARE leaves the test before they run.
        QCOMPARE(rows.size(), 3);
        QVERIFY2(rows[1].startsWith(QStringLiteral("CENTRALA 1")) && rows[1].contains(QStringLiteral("127.0.0.2"))
                     && rows[1].contains(QStringLiteral("FAILED: ")),
                 qPrintable(table));
        QVERIFY2(rows[2].startsWith(QStringLiteral("CENTRALA 2")) && rows[2].contains(QStringLiteral("127.0.0.3"))
                     && rows[2].contains(QStringLiteral(" ok")),
                 qPrintable(table));

        // Only the second got its program and configuration part, byte-exact.
        QFile second(rig.recordPath + QStringLiteral(".2"));
        QVERIFY(second.open(QIODevice::ReadOnly));
        QVERIFY(second.readAll() == rig.fixture.program);
        // CENTRALA 3 was running but not asked for, so nothing may have been written to it.
        QVERIFY(!QFileInfo::exists(rig.recordPath + QStringLiteral(".3")));
        const QByteArrayList uploads = rig.Uploads();
        QCOMPARE(uploads.size(), 1);
        QVERIFY2(uploads[0].startsWith("upload 127.0.0.3/"), uploads[0].constData());
        QVERIFY(uploads[0].endsWith(" 2000 " + QCryptographicHash::hash(rig.fixture.config, QCryptographicHash::Sha256).toHex()));

        const QList<ServiceEntry> entries =
            ServiceRecord(QDir(state.path()).filePath(QStringLiteral("norvane/service-record.csv"))).Last(10);
        // One entry per attempt, the failed one included, with the earlier attempt first.
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].exchange, QStringLiteral("CENTRALA 1"));
        QCOMPARE(entries[0].mac, QStringLiteral("00:1A:2B:3C:4D:01"));
        QVERIFY(!entries[0].ok);
        QVERIFY2(entries[0].text.contains(QStringLiteral("Programming error")), qPrintable(entries[0].text));
        QCOMPARE(entries[1].exchange, QStringLiteral("CENTRALA 2"));
        QCOMPARE(entries[1].ip, QStringLiteral("127.0.0.3"));
        QVERIFY(entries[1].ok);
        // The hash is that of the whole firmware file, not of its program part alone.
        QCOMPARE(entries[1].firmwareSha256,
                 QString::fromLatin1(QCryptographicHash::hash(rig.fixture.Bytes(), QCryptographicHash::Sha256).toHex()));
    }

    void commandLineUpdateAll_data()
    {
        QTest::addColumn<bool>("fault");
        QTest::newRow("every exchange found, all updated") << false;
        QTest::newRow("first fails, --stop-on-error") << true;
    }

    void commandLineUpdateAll()
    {
        // --all --yes: the exchanges of one discovery pass, in turn.
        QFETCH(bool, fault);
        UpdateRig rig;
        QStringList simArguments{QStringLiteral("--exchange"), QStringLiteral("CENTRALA 2,00:1A:2B:3C:4D:02,127.0.0.3"),
                                 QStringLiteral("--ftp-each")};
        if (fault)
            simArguments << QStringLiteral("--error-on-chunk") << QStringLiteral("3");
        QVERIFY(rig.Start(simArguments));
        QProcess cli;
        // --stop-on-error is given in both rows: without a fault it must change nothing, and with
        // one it must keep the second exchange from starting.
        cli.start(QDir(SimProcess::BinDir()).filePath(QStringLiteral("norvane-cli")),
                  {QStringLiteral("--settings"), rig.settings->Path(), QStringLiteral("update"), rig.firmwarePath,
                   QStringLiteral("--all"), QStringLiteral("--yes"), QStringLiteral("--discover-time"),
                   QStringLiteral("1000"), QStringLiteral("--stop-on-error")});
        QVERIFY(cli.waitForFinished(90000));
        const QString out = QString::fromUtf8(cli.readAllStandardOutput());
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        QVERIFY2(cli.exitCode() == (fault ? 1 : 0), qPrintable(out + err));
        QVERIFY2(out.contains(QStringLiteral("2 exchange(s) found:")), qPrintable(out));
        // Listed, and in the table, with the address and MAC of each.
        for (const QString& device : {QStringLiteral("CENTRALA 1  127.0.0.2 +00:1A:2B:3C:4D:01"),
                                      QStringLiteral("CENTRALA 2  127.0.0.3 +00:1A:2B:3C:4D:02")})
            QVERIFY2(out.contains(QRegularExpression(QStringLiteral("\n  ") + device + QStringLiteral("\n"))),
                     qPrintable(out));
        const QStringList rows = out.mid(out.lastIndexOf(QStringLiteral("NAME"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 3);
        QVERIFY2(rows[0].contains(QRegularExpression(QStringLiteral("^NAME +IP +MAC +TIME +RESULT$"))), qPrintable(rows[0]));
        QVERIFY2(rows[1].contains(QRegularExpression(QStringLiteral("^CENTRALA 1  127.0.0.2 +00:1A:2B:3C:4D:01 "))),
                 qPrintable(rows[1]));
        const QByteArrayList uploads = rig.Uploads();
        if (fault) {
            QVERIFY2(rows[1].contains(QStringLiteral("FAILED: ")) && rows[2].contains(QStringLiteral("not started")),
                     qPrintable(rows.join(QLatin1Char('\n'))));
            // The first exchange failed before its upload and the second was not begun, so neither
            // uploads nor record files may exist.
            QVERIFY(uploads.isEmpty());
            QVERIFY(!QFileInfo::exists(rig.recordPath + QStringLiteral(".1"))
                    && !QFileInfo::exists(rig.recordPath + QStringLiteral(".2")));
            return;
        }
        QVERIFY(rows[1].endsWith(QStringLiteral(" ok")) && rows[2].endsWith(QStringLiteral(" ok")));
        QCOMPARE(uploads.size(), 2);
        // Both exchanges must have received the same complete program, each in its own record.
        for (const QString& n : {QStringLiteral(".1"), QStringLiteral(".2")}) {
            QFile record(rig.recordPath + n);
            QVERIFY(record.open(QIODevice::ReadOnly));
            QVERIFY(record.readAll() == rig.fixture.program);
        }
    }

    void commandLineUpdateAllNeedsConfirmation()
    {
        // Without a terminal to ask on, --all refuses unless --yes says so.
        UpdateRig rig;
        QVERIFY(rig.Start());
        QProcess cli;
        // QProcess gives the tool a pipe as standard input, not a terminal, so there is nobody to
        // ask.
        cli.start(QDir(SimProcess::BinDir()).filePath(QStringLiteral("norvane-cli")),
                  {QStringLiteral("--settings"), rig.settings->Path(), QStringLiteral("update"), rig.firmwarePath,
                   QStringLiteral("--all")});
        QVERIFY(cli.waitForFinished(30000));
        // Code 2 marks the refusal, unlike the 1 that the tests expect of an update that was tried
        // and failed.
        QCOMPARE(cli.exitCode(), 2);
        QVERIFY(cli.readAllStandardError().contains("add --yes"));
        // The refusal must come before any exchange is contacted. The trailing space keeps the
        // word "connections" from counting as a match.
        QVERIFY(!rig.sim.Query("connections").join().contains("connection "));
    }

    void commandLineUpdateFileChanged_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("cut short") << 0;
        QTest::newRow("same size, other bytes") << 1;
        QTest::newRow("stick pulled") << 2;
    }

    void commandLineUpdateFileChanged()
    {
        // The file changes on disk, or goes, once the program is written:
        // the configuration part of what was programmed still goes up.
        QFETCH(int, change);
        UpdateRig rig;
        // Back a second after Run: room to change the file before the upload.
        QVERIFY(rig.Start({}, 1000));
        QProcess cli;
        rig.StartCli(cli);
        QString out;
        // Output may arrive in pieces, so it is gathered until the marker is complete. The loop
        // also ends when the process closes or stays quiet for 30 seconds, which the check after
        // it reports.
        while (!out.contains(QStringLiteral("Programmed ")) && cli.waitForReadyRead(30000))
            out += QString::fromUtf8(cli.readAllStandardOutput());
        QVERIFY2(out.contains(QStringLiteral("Programmed ")), qPrintable(out));
        // Taken from the fixture in memory, so it does not depend on the file that is about to
        // change.
        const qint64 size = rig.fixture.Bytes().size();
        if (change == 0)
            QVERIFY(QFile::resize(rig.firmwarePath, size - 500));
        else if (change == 1)
            QVERIFY(FirmwareFixture::Write(rig.firmwarePath, FirmwareFixture::Random(static_cast<int>(size), 15)));
        else
            QVERIFY(QFile::remove(rig.firmwarePath));
        QVERIFY(cli.waitForFinished(60000));
        QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
        const QByteArrayList uploads = rig.Uploads();
        QCOMPARE(uploads.size(), 1);
        const QByteArray sha = QCryptographicHash::hash(rig.fixture.config, QCryptographicHash::Sha256).toHex();
        // Size and hash come from the fixture, the bytes programmed, so a tool that read the
        // configuration from the changed file again would fail here.
        QVERIFY2(uploads[0].endsWith(" " + QByteArray::number(rig.fixture.config.size()) + " " + sha),
                 uploads[0].constData());
        rig.sim.Command("save");
        QFile record(rig.recordPath);
        QVERIFY(record.open(QIODevice::ReadOnly));
        QVERIFY(record.readAll() == rig.fixture.program);
    }

    void commandLineUpdateRunUnanswered()
    {
        // The loader takes Run but its answer is lost: the exchange may
        // already run the new program, and the printed command finishes the job.
        UpdateRig rig;
        QVERIFY(rig.Start({QStringLiteral("--lose-run-reply")}));
        QProcess cli;
        // The answer to Run will not come, so a short timeout saves waiting for it.
        rig.StartCli(cli, {QStringLiteral("--run-timeout"), QStringLiteral("300")});
        QVERIFY(cli.waitForFinished(60000));
        const QString all = QString::fromUtf8(cli.readAllStandardError());
        QCOMPARE(cli.exitCode(), 1);
        // The failure is one line after the progress lines.
        const QString err = all.trimmed().section(QLatin1Char('\n'), -1);
        QVERIFY2(err.startsWith(QStringLiteral("norvane-cli: The program was written")), qPrintable(all));
        QVERIFY2(err.contains(QStringLiteral("the exchange may already be running the new firmware")), qPrintable(err));
        const QString prefix = QStringLiteral("To finish, upload its configuration interface: ");
        QVERIFY2(err.contains(prefix), qPrintable(err));
        // Splitting at single spaces presumes that neither path contains one. The parts are both
        // compared and then run as they are.
        const QStringList command = err.mid(err.indexOf(prefix) + prefix.size()).trimmed().split(QLatin1Char(' '));
        // The extra parentheses keep the macro from taking the commas in the list for its own.
        // Absolute paths are expected, so the printed command works from any directory.
        QCOMPARE(command, (QStringList{QStringLiteral("norvane-cli"), QStringLiteral("--settings"),
                                       QFileInfo(rig.settings->Path()).absoluteFilePath(), QStringLiteral("upload"),
                                       QFileInfo(rig.firmwarePath).absoluteFilePath(), QStringLiteral("127.0.0.2")}));
        // Checked before the printed command runs, so that the single upload found afterwards can
        // only be that command's.
        QVERIFY(rig.Uploads().isEmpty());

        QProcess upload;
        // Runs exactly what was printed, with only the program looked up in the build's directory,
        // to prove that the advice works and does not just read well.
        upload.start(QDir(SimProcess::BinDir()).filePath(command.first()), command.mid(1));
        QVERIFY(upload.waitForFinished(30000));
        QVERIFY2(upload.exitCode() == 0, upload.readAllStandardError().constData());
        QCOMPARE(rig.Uploads().size(), 1);
    }

    void commandLineNoLoader()
    {
        QTemporaryDir dir;
        FirmwareFixture fixture;
        fixture.program = "abc";
        const QString firmwarePath = dir.filePath(QStringLiteral("fw.nvf"));
        QVERIFY(FirmwareFixture::Write(firmwarePath, fixture.Bytes()));
        SimProcess sim;  // a loader that is switched off
        // Without --loader nothing answers, yet the simulator still supplies a port to send to.
        QVERIFY(sim.Start({QStringLiteral("--loader-port"), QStringLiteral("0")}));
        SettingsFile settings("[Net]\nAddress=127.0.0.1\nBootLoaderPort=" + QByteArray::number(sim.LoaderPort()) + "\n");
        QProcess cli;
        // The wait of 700 is far below the 10 seconds allowed for the process, so the tool must
        // give up by itself.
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

// Supplies a QCoreApplication, which the timers, sockets and event loops above need, and no
// display. The moc file is included after it because the Q_OBJECT class is defined in this source
// and not in a header.
QTEST_GUILESS_MAIN(TestProgrammingSim)
#include "test_programming_sim.moc"
