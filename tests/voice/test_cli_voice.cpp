// norvane-cli voice: the chain from a terminal, run as the real program.
#include "Sim_process.h"
#include "Voice_fixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run final
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs in `folder`, with a temporary folder of its own there, "tmp".
Run RunCli(const QStringList& arguments, const QString& folder)
{
    QProcess cli;
    cli.setWorkingDirectory(folder);
    QDir(folder).mkdir(QStringLiteral("tmp"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), QDir(folder).filePath(QStringLiteral("tmp")));
    cli.setProcessEnvironment(env);
    cli.start(QDir(SimProcess::BinDir()).filePath(QStringLiteral("norvane-cli")), arguments);
    Run run;
    if (!cli.waitForFinished(60000)) {
        cli.kill();
        cli.waitForFinished();
        return run;
    }
    run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.out = QString::fromUtf8(cli.readAllStandardOutput());
    run.err = QString::fromUtf8(cli.readAllStandardError());
    return run;
}

double DurationMs(const QString& path)
{
    const voicetest::WavHeader h = voicetest::ReadHeader(path);
    return h.sampleRate > 0 ? 1000.0 * double(h.dataBytes) / h.sampleRate : -1;
}

} // namespace

class TestCliVoice final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { VOICE_NEEDS_SOX(); }

    void makesTheExchangeFormat_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<double>("ms");
        QTest::newRow("whole file") << QStringLiteral("in.wav") << QStringList{} << 3000.0;
        QTest::newRow("trimmed, loud") << QStringLiteral("in.wav")
                                       << QStringList{QStringLiteral("--gain"), QStringLiteral("30"),
                                                      QStringLiteral("--start"), QStringLiteral("500"),
                                                      QStringLiteral("--end"), QStringLiteral("2250")}
                                       << 1750.0;
        QTest::newRow("start only") << QStringLiteral("in.wav") << QStringList{QStringLiteral("--start=1000")} << 2000.0;
        QTest::newRow("MP3") << QStringLiteral("in.mp3") << QStringList{QStringLiteral("--end"), QStringLiteral("1000")}
                             << 1000.0;
    }

    void makesTheExchangeFormat()
    {
        QFETCH(QString, input);
        QFETCH(QStringList, options);
        QFETCH(double, ms);
        QTemporaryDir dir;
        const QString in = dir.filePath(input);
        QVERIFY(voicetest::MakeTone(in, 3000, 44100, 2, input.endsWith(QLatin1String(".wav"))
                                                             ? QStringList{QStringLiteral("-b"), QStringLiteral("16")}
                                                             : QStringList{}));
        const QByteArray before = voicetest::Sha256(in);
        // Relative names, from the caller's own folder.
        const Run run = RunCli(QStringList{QStringLiteral("voice")} + options
                                   + QStringList{input, QStringLiteral("out message.wav")},
                               dir.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QString out = dir.filePath(QStringLiteral("out message.wav"));
        const voicetest::WavHeader h = voicetest::ReadHeader(out);
        QVERIFY(h.riffWave);
        QCOMPARE(h.sampleRate, 8000);
        QCOMPARE(h.bitsPerSample, 8);
        QCOMPARE(h.channels, 1);
        // MP3 decoding may add a frame of padding.
        QVERIFY2(qAbs(DurationMs(out) - ms) <= (input.endsWith(QLatin1String(".mp3")) ? 60 : 20),
                 qPrintable(QString::number(DurationMs(out))));
        QVERIFY(run.out.contains(QStringLiteral("8000 Hz, 8 bits, mono")));
        QCOMPARE(voicetest::Sha256(in), before);
        // No temporary file or folder is left behind.
        QVERIFY(QDir(dir.filePath(QStringLiteral("tmp"))).isEmpty());
    }

    void refusesBadInput_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says");
        const QString voice = QStringLiteral("voice"), in = QStringLiteral("in.wav"), out = QStringLiteral("out.wav");
        QTest::newRow("one file") << QStringList{voice, in} << 2 << QStringLiteral("needs IN and OUT");
        QTest::newRow("gain too high") << QStringList{voice, QStringLiteral("--gain"), QStringLiteral("31"), in, out}
                                       << 2 << QStringLiteral("between 0 and 30");
        QTest::newRow("gain not a number") << QStringList{voice, QStringLiteral("--gain"), QStringLiteral("loud"), in, out}
                                           << 2 << QStringLiteral("'loud'");
        QTest::newRow("start after end") << QStringList{voice, QStringLiteral("--start"), QStringLiteral("900"),
                                                        QStringLiteral("--end"), QStringLiteral("800"), in, out}
                                         << 2 << QStringLiteral("lies after");
        QTest::newRow("end past the length") << QStringList{voice, QStringLiteral("--end"), QStringLiteral("3001"), in, out}
                                             << 2 << QStringLiteral("3000 ms");
        QTest::newRow("missing input") << QStringList{voice, QStringLiteral("nothing.wav"), out} << 1
                                       << QStringLiteral("no such file");
        QTest::newRow("not audio") << QStringList{voice, QStringLiteral("junk.wav"), out} << 1
                                   << QStringLiteral("cannot open");
        QTest::newRow("does not decode") << QStringList{voice, QStringLiteral("junk.mp3"), out} << 1
                                         << QStringLiteral("cannot decode");
        QTest::newRow("no such folder") << QStringList{voice, in, QStringLiteral("no/such/out.wav")} << 1
                                        << QStringLiteral("cannot make");
    }

    void refusesBadInput()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        QTemporaryDir dir;
        QVERIFY(voicetest::MakeTone(dir.filePath(QStringLiteral("in.wav")), 3000, 8000, 1, {QStringLiteral("-b"), QStringLiteral("16")}));
        for (const char* junk : {"junk.wav", "junk.mp3"}) {
            QFile file(dir.filePath(QLatin1String(junk)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4000, 'j'));
        }
        // An existing message that every failure leaves as it was.
        QFile existing(dir.filePath(QStringLiteral("out.wav")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("the old message");
        existing.close();
        const QByteArray before = voicetest::Sha256(existing.fileName());

        const Run run = RunCli(arguments, dir.path());
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(says), qPrintable(run.err));
        QCOMPARE(voicetest::Sha256(existing.fileName()), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);
    }

    void namesStartingWithADashAndAMissingSox()
    {
        QTemporaryDir dir;
        QVERIFY(voicetest::MakeTone(dir.filePath(QStringLiteral("-in.wav")), 1000, 8000, 1, {QStringLiteral("-b"), QStringLiteral("16")}));
        Run run = RunCli({QStringLiteral("voice"), QStringLiteral("--"), QStringLiteral("-in.wav"), QStringLiteral("-out.wav")},
                         dir.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(voicetest::ReadHeader(dir.filePath(QStringLiteral("-out.wav"))).sampleRate, 8000);

        SettingsFile settings("[Tools]\nSox=/nonexistent/sox\n");
        run = RunCli({QStringLiteral("--settings"), settings.Path(), QStringLiteral("voice"), QStringLiteral("--"),
                      QStringLiteral("-in.wav"), QStringLiteral("other.wav")},
                     dir.path());
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("/nonexistent/sox")), qPrintable(run.err));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("other.wav"))));
    }
};

QTEST_GUILESS_MAIN(TestCliVoice)
#include "test_cli_voice.moc"
