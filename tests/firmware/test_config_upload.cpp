/*
 * Runs ConfigUpload against a scripted FTP client and checks the verdict, the files it leaves and
 * the command line and script the client got. Each test builds a fresh UploadRig, which writes a
 * firmware file, opens it as an image and fills in the client's settings. The test then sets
 * FAKE_FTP_ variables to choose what the client prints, how it exits and whether it hangs.
 * PrepareImage must come before Run, and the end is told by the finished signal. The variables
 * belong to the whole process, so the rig clears them when it goes.
 */
#include "Config_upload.h"
#include "Firmware_fixture.h"
#include "Sim_process.h"
#include "Update_texts.h"

#include <QSignalSpy>

namespace {

// Member order matters: dir comes first so that the folder outlives the objects that work with
// files in it, and clock comes before upload, which is built from it.
struct UploadRig final
{
    UploadRig()
    {
        fixture.program = "PROGRAM";
        fixture.config = FirmwareFixture::Random(3000, 77);
        path = dir.filePath(QStringLiteral("fw.nvf"));
        FirmwareFixture::Write(path, fixture.Bytes());
        // The image is opened here, before a test can touch the file, so firmwareChangedOnDisk can
        // alter the file after it was read.
        image.OpenForProgramming(path);
        record = dir.filePath(QStringLiteral("record.txt"));
        // Set in this process so that the client, started as its child, inherits it.
        qputenv("FAKE_FTP_RECORD", QFile::encodeName(record));
        client.program = QDir(SimProcess::BinDir()).filePath(QStringLiteral("fake_ftp_client"));
        client.userName = QStringLiteral("serwis");
        client.password = QStringLiteral("tajne,haslo");
    }

    ~UploadRig()
    {
        // A variable left behind would shape the next row: a leftover FAKE_FTP_HANG would keep a
        // later client from ending.
        for (const char* name : {"FAKE_FTP_OUTPUT", "FAKE_FTP_PIECE", "FAKE_FTP_EXIT", "FAKE_FTP_HANG", "FAKE_FTP_RECORD"})
            qunsetenv(name);
    }

    // Prepares and runs; waits for the end.
    bool Upload(const QString& host = QStringLiteral("127.0.0.1"))
    {
        if (!upload.PrepareImage(image))
            return false;
        // Taken before the run, since tests look for this path after the upload has removed the
        // file.
        image_ = upload.ImagePath();
        // The spy must be listening before Run, because the end can be signalled inside that call.
        QSignalSpy done(&upload, &ConfigUpload::finished);
        upload.Run(host, client);
        // wait() sees only signals still to come, so an end already counted has to be checked
        // first or it would wait the full ten seconds.
        return done.count() > 0 || done.wait(10000);
    }

    QString Recorded() const
    {
        QFile file(record);
        // No record file reads as an empty string, which notAnAddress takes as proof that the
        // client did not run.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir dir;
    QString path;
    QString record;
    FirmwareFixture fixture;
    FirmwareImage image;
    // Moves only when a test advances it, so the image's name can be foretold: tick 4242 gives
    // ~4242.tmp.
    ManualTickClock clock{4242};
    ConfigUpload upload{clock};
    ConfigUpload::Client client;
    QString image_;
};

} // namespace

class TestConfigUpload final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outcome_data()
    {
        // The doubled backslashes in the rows put a backslash and an n into the variable, not a
        // line end.
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<int>("piece");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("label");

        QTest::newRow("silent success") << QByteArray() << 0 << 0 << UploadSucceededText();
        QTest::newRow("dialogue") << QByteArray("220 ready\\n230 Login successful.\\n226 Transfer complete.\\n") << 0
                                  << 0 << UploadSucceededText();
        QTest::newRow("przerwane mid-line") << QByteArray("220 ready\\nPolaczenie przerwane przez host\\n") << 0 << 0
                                            << UploadBrokenText();
        QTest::newRow("przerwane, no line end") << QByteArray("226 ok\\nprzesylanie przerwane") << 0 << 0
                                                << UploadBrokenText();
        // The word has nine letters, so pieces of 3 bytes can't carry it whole; it is found only
        // if text is kept from one read to the next.
        QTest::newRow("przerwane split over reads") << QByteArray("220 ready\\nzostalo przerwane\\n") << 3 << 0
                                                    << UploadBrokenText();
        // The exit code outweighs a good dialogue here, while the rows above fail on the word
        // alone with exit code 0.
        QTest::newRow("exit 1 with good output") << QByteArray("226 Transfer complete.\\n") << 0 << 1
                                                 << UploadFailedText();
    }

    void outcome()
    {
        QFETCH(QByteArray, output);
        QFETCH(int, piece);
        QFETCH(int, exitCode);
        QFETCH(QString, label);
        UploadRig rig;
        qputenv("FAKE_FTP_OUTPUT", output);
        qputenv("FAKE_FTP_PIECE", QByteArray::number(piece));
        qputenv("FAKE_FTP_EXIT", QByteArray::number(exitCode));
        QVERIFY(rig.Upload());
        QCOMPARE(UploadText(rig.upload), label);
        // The flag is derived from the expected label, so text and flag can't drift apart.
        QCOMPARE(rig.upload.uploadSucceeded, label == UploadSucceededText());
        QVERIFY(!rig.upload.uploadRunning);
    }

    void scriptAndFiles()
    {
        UploadRig rig;
        rig.client.port = 2121;
        QVERIFY(rig.Upload(QStringLiteral("192.168.0.5")));
        const QString recorded = rig.Recorded();
        QVERIFY2(recorded.contains(QStringLiteral("arg 192.168.0.5\narg 2121\n")), qPrintable(recorded));
        QVERIFY(recorded.contains(QStringLiteral("mode 600\n")));
        // One unbroken match fixes the order of the four lines, their CR LF ends and the quotes
        // around the path.
        QVERIFY(recorded.contains(QStringLiteral("script serwis\r\ntajne,haslo\r\nput \"%1\"\r\nbye\r\n").arg(rig.image_)));
        QVERIFY(QFileInfo(rig.image_).fileName() == QStringLiteral("~4242.tmp"));
        // The password is never on the command line.
        for (const QString& line : recorded.split(QLatin1Char('\n')))
            QVERIFY(!line.startsWith(QStringLiteral("arg")) || !line.contains(QStringLiteral("tajne")));
        // Both files, and their folder, are gone.
        QVERIFY(!QFileInfo::exists(rig.image_));
        QVERIFY(!QFileInfo::exists(QFileInfo(rig.image_).path()));
    }

    // In the long row a single one-byte letter precedes 250 two-byte ones, so a cut at 200 bytes
    // would split a letter; 1 + 199 whole letters are expected.
    void failureReason_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("reason");
        // The line that starts with the client's name wins over the later 221 line, and the name
        // is taken off.
        QTest::newRow("the client's own word")
            << QByteArray("220 ready\\nfake_ftp_client: login refused (530)\\n221 Goodbye.\\n") << 1
            << QStringLiteral("login refused (530)");
        // The empty line at the end is passed over.
        QTest::newRow("else its last line") << QByteArray("220 ready\\n530 Login incorrect.\\n\\n") << 1
                                            << QStringLiteral("530 Login incorrect.");
        QTest::newRow("control characters shown plain") << QByteArray("fake_ftp_client: bad\x1b[2J") << 1
                                                        << QStringLiteral("bad?[2J");
        // The client's Polish: at most 200 letters, never half of one.
        QTest::newRow("long Polish reason") << "fake_ftp_client: a" + QString(250, QChar(0x17C)).toUtf8() << 1
                                            << QStringLiteral("a") + QString(199, QChar(0x17C));
        // The line has the client's prefix, yet exit code 0 leaves the reason empty.
        QTest::newRow("none on success") << QByteArray("fake_ftp_client: done\\n") << 0 << QString();
    }

    void failureReason()
    {
        QFETCH(QByteArray, output);
        QFETCH(int, exitCode);
        QFETCH(QString, reason);
        UploadRig rig;
        qputenv("FAKE_FTP_OUTPUT", output);
        qputenv("FAKE_FTP_EXIT", QByteArray::number(exitCode));
        QVERIFY(rig.Upload());
        QCOMPARE(rig.upload.failureReason, reason);
    }

    void passiveModeAsksTheClient()
    {
        UploadRig rig;
        rig.client.passive = true;
        QVERIFY(rig.Upload());
        // The option has to come ahead of the host and port.
        QVERIFY2(rig.Recorded().startsWith(QStringLiteral("arg -p\n")), qPrintable(rig.Recorded()));
    }

    void imageHoldsTheConfigurationPart()
    {
        UploadRig rig;
        QVERIFY(rig.upload.PrepareImage(rig.image));
        QFile image(rig.upload.ImagePath());
        QVERIFY(image.open(QIODevice::ReadOnly));
        QCOMPARE(image.readAll(), rig.fixture.config);
        // The folder's group and other read bits must both be clear, so the masked value is empty.
        QCOMPARE(QFileInfo(QFileInfo(image).path()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions{});
    }

    void missingClient()
    {
        UploadRig rig;
        rig.client.program = rig.dir.filePath(QStringLiteral("no-such-client"));
        // A client that can't start must still signal finished, or this would time out.
        QVERIFY(rig.Upload());
        QCOMPARE(UploadText(rig.upload), UploadStartFailedText());
        QVERIFY(!QFileInfo::exists(rig.image_));
    }

    void notAnAddress()
    {
        UploadRig rig;
        // A host that begins with a hyphen could be taken for an option, so it has to be turned
        // down before a client is started.
        QVERIFY(rig.Upload(QStringLiteral("-oProxyCommand=x")));
        QCOMPARE(UploadText(rig.upload), UploadFailedText());
        QVERIFY(rig.Recorded().isEmpty());  // the client never ran
    }

    void stopEndsTheClient()
    {
        UploadRig rig;
        qputenv("FAKE_FTP_OUTPUT", "220 ready\\n");
        qputenv("FAKE_FTP_HANG", "1");
        QVERIFY(rig.upload.PrepareImage(rig.image));
        const QString image = rig.upload.ImagePath();
        QSignalSpy done(&rig.upload, &ConfigUpload::finished);
        rig.upload.Run(QStringLiteral("127.0.0.1"), rig.client);
        QTRY_COMPARE(rig.upload.ClientState(), QProcess::Running);
        // Waits until output has been read, so the stop falls in the middle of a dialogue.
        QTRY_VERIFY(rig.upload.sawGreeting);
        rig.upload.RequestStop();
        // No event loop runs in between: the end must be signalled, once, before RequestStop
        // returns.
        QCOMPARE(done.count(), 1);
        QCOMPARE(UploadText(rig.upload), UploadStoppedText());
        QVERIFY(!rig.upload.uploadRunning);
        QVERIFY(!QFileInfo::exists(image));
    }

    void firmwareChangedOnDisk_data()
    {
        // 0 cuts the last 1000 bytes, 1 overwrites the file with as many random bytes, 2 deletes
        // it.
        QTest::addColumn<int>("change");
        QTest::newRow("cut short") << 0;
        QTest::newRow("same size, other bytes") << 1;
        QTest::newRow("removed") << 2;
    }

    void firmwareChangedOnDisk()
    {
        // Read for the run, then changed under it before the upload: the
        // configuration part of what was read still goes up, whole.
        QFETCH(int, change);
        UploadRig rig;
        if (change == 0)
            QVERIFY(QFile::resize(rig.path, rig.fixture.Bytes().size() - 1000));
        else if (change == 1)
            QVERIFY(FirmwareFixture::Write(rig.path, FirmwareFixture::Random(rig.fixture.Bytes().size(), 78)));
        else
            QVERIFY(QFile::remove(rig.path));
        QVERIFY(rig.upload.PrepareImage(rig.image));
        QFile image(rig.upload.ImagePath());
        QVERIFY(image.open(QIODevice::ReadOnly));
        QVERIFY(image.readAll() == rig.fixture.config);
        QSignalSpy done(&rig.upload, &ConfigUpload::finished);
        rig.upload.Run(QStringLiteral("127.0.0.1"), rig.client);
        QVERIFY(done.count() > 0 || done.wait(10000));
        QVERIFY(rig.upload.uploadSucceeded);
    }

    void oneUploadAtATime()
    {
        UploadRig rig;
        qputenv("FAKE_FTP_OUTPUT", "220 ready\\n");
        qputenv("FAKE_FTP_HANG", "1");
        QVERIFY(rig.upload.PrepareImage(rig.image));
        const QString image = rig.upload.ImagePath();
        rig.upload.Run(QStringLiteral("127.0.0.1"), rig.client);
        QTRY_COMPARE(rig.upload.ClientState(), QProcess::Running);
        // A second start while the first runs changes nothing.
        QVERIFY(!rig.upload.PrepareImage(rig.image));
        // Run gives no result, so the checks below show that the path, the file and the running
        // client are untouched.
        rig.upload.Run(QStringLiteral("127.0.0.1"), rig.client);
        QCOMPARE(rig.upload.ImagePath(), image);
        QVERIFY(QFileInfo::exists(image));
        QCOMPARE(rig.upload.ClientState(), QProcess::Running);
        QVERIFY(rig.upload.uploadRunning);
        rig.upload.RequestStop();
        QCOMPARE(UploadText(rig.upload), UploadStoppedText());
        QVERIFY(!QFileInfo::exists(image));
    }

    void againUsesFreshNames()
    {
        UploadRig rig;
        QVERIFY(rig.Upload());
        const QString first = rig.image_;
        // Without this the clock would still read 4242; now it reads 4252, and the second image
        // gets another name.
        rig.clock.Advance(10);
        QVERIFY(rig.Upload());
        QVERIFY(rig.image_ != first);
        QCOMPARE(UploadText(rig.upload), UploadSucceededText());
    }
};

// No window is needed, but the client process and the spies need the core application's event
// loop.
QTEST_GUILESS_MAIN(TestConfigUpload)
#include "test_config_upload.moc"
