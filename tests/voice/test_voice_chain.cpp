#include "Part_file.h"
#include "Process_group.h"
#include "Voice_chain.h"
#include "Wave_level.h"
#include "Voice_fixture.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QStandardPaths>
#include <QTimer>

#include <cmath>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A stand-in for a tool: logs its working directory and arguments, one a
// line, then runs `then` with the same arguments (or exits with its code).
QString FakeTool(const QString& folder, const QString& name, const QString& log, const QString& then)
{
    const QString path = QDir(folder).filePath(name);
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return QString();
    script.write("#!/bin/sh\n{ echo \"cwd=$(pwd)\"; printf '%s\\n' \"$@\"; echo ---; } >> '" + log.toUtf8() + "'\n"
                 + then.toUtf8() + "\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QStringList Runs(const QString& log)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList runs = QString::fromUtf8(file.readAll()).split(QStringLiteral("---\n"), Qt::SkipEmptyParts);
    return runs;
}

// What FakeTool logs for one run.
QString Logged(const QString& cwd, const QStringList& arguments)
{
    return QStringLiteral("cwd=%1\n").arg(cwd) + arguments.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// A device holding a tone of `ms` milliseconds at 44.1 kHz, 16 bits, mono.
struct Source final
{
    explicit Source(int ms, const QString& name = QStringLiteral("source.wav"))
    {
        path = dir.filePath(name);
        if (voicetest::MakeTone(path, ms, 44100, 1, {QStringLiteral("-b"), QStringLiteral("16")}))
            device = MciWave::Open(nullptr, path);
    }
    ~Source()
    {
        if (device)
            MciWave::Close(nullptr, device);
    }
    QTemporaryDir dir;
    QString path;
    MciWave::DeviceId device = 0;
};

double DurationMs(const QString& path)
{
    const voicetest::WavHeader h = voicetest::ReadHeader(path);
    const int frameBytes = h.channels * h.bitsPerSample / 8;
    return frameBytes > 0 && h.sampleRate > 0 ? 1000.0 * double(h.dataBytes / frameBytes) / h.sampleRate : -1;
}

// The 8-bit samples of a result, centred on 0.
std::vector<double> Centred(const QString& path)
{
    Waveform wave;
    std::vector<double> out;
    if (ReadWavFile(path, wave) && wave.format.sampleType == SampleType::UInt8) {
        for (const char c : wave.data)
            out.push_back(double(static_cast<std::uint8_t>(c)) - 128);
    }
    return out;
}

// THD+N in percent of a sine of a known frequency at 8000 Hz: what a fitted
// sine (with a constant) leaves, against the sine, over the middle.
double ThdN(const std::vector<double>& x, double frequency)
{
    const std::size_t skip = x.size() / 8;
    // Normal equations of [sin, cos, 1], solved by elimination.
    double m[3][4] = {};
    for (std::size_t i = skip; i + skip < x.size(); ++i) {
        const double w = 2 * M_PI * frequency * double(i) / 8000;
        const double basis[3] = {std::sin(w), std::cos(w), 1};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                m[r][c] += basis[r] * basis[c];
            m[r][3] += basis[r] * x[i];
        }
    }
    for (int p = 0; p < 3; ++p)
        for (int r = p + 1; r < 3; ++r) {
            const double f = m[r][p] / m[p][p];
            for (int c = p; c < 4; ++c)
                m[r][c] -= f * m[p][c];
        }
    double k[3];
    for (int r = 2; r >= 0; --r) {
        double v = m[r][3];
        for (int c = r + 1; c < 3; ++c)
            v -= m[r][c] * k[c];
        k[r] = v / m[r][r];
    }
    double residual = 0, sine = 0;
    for (std::size_t i = skip; i + skip < x.size(); ++i) {
        const double w = 2 * M_PI * frequency * double(i) / 8000;
        const double fit = k[0] * std::sin(w) + k[1] * std::cos(w);
        residual += std::pow(x[i] - fit - k[2], 2);
        sine += fit * fit;
    }
    return 100 * std::sqrt(residual / sine);
}

} // namespace

class TestVoiceChain final : public QObject
{
    Q_OBJECT

    QTemporaryDir runtime_;

private Q_SLOTS:
    void initTestCase()
    {
        VOICE_NEEDS_SOX();
        // The records of part files go to a runtime folder of this test's own.
        QVERIFY(runtime_.isValid());
        QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
        QCOMPARE(PartFile::RecordFolder(), QDir(runtime_.path()).filePath(QStringLiteral("norvane-parts")));
    }

    void tempNamesLiveInAPrivateFolder()
    {
        ManualTickClock clock(0xBEEF1234u);
        VoiceChain chain(clock, QStringLiteral("sox"), QStringLiteral("sox"));
        const QString folder = chain.TempFolder();
        QVERIFY(!folder.isEmpty());
        QCOMPARE(QFileInfo(folder).dir().canonicalPath(), QDir::temp().canonicalPath());
        struct stat info{};
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t{0700});
        QCOMPARE(chain.MakeTempName(QStringLiteral("dw1"), 0x12345ABCu), folder + QStringLiteral("/dw15ABC.TMP.wav"));
        QCOMPARE(chain.MakeTempName(QStringLiteral("dw0"), 0x7u), folder + QStringLiteral("/dw07.TMP.wav"));

        // The three names of one build share the tick and differ by prefix;
        // they stay for the next build, whatever the clock says then.
        Source source(500);
        QVERIFY(source.device != 0);
        QVERIFY(chain.BuildVoiceFile(source.device, 0, QString()));
        QCOMPARE(chain.files.RawFile, folder + QStringLiteral("/dw11234.TMP.wav"));
        QCOMPARE(chain.files.GainFile, folder + QStringLiteral("/dw21234.TMP.wav"));
        QCOMPARE(chain.files.TestFile, folder + QStringLiteral("/dw31234.TMP.wav"));
        QVERIFY(chain.files.DecodedFile.isEmpty());
        const VoiceTempFiles first = chain.files;
        clock.Advance(0x1111);
        QVERIFY(chain.BuildVoiceFile(source.device, 5, source.dir.filePath(QStringLiteral("out.wav"))));
        QCOMPARE(chain.files.RawFile, first.RawFile);
        QCOMPARE(chain.files.GainFile, first.GainFile);
        QCOMPARE(chain.files.TestFile, first.TestFile);

        // Start-over deletes the files and empties their names; the program's
        // end takes the folder too.
        chain.DeleteTempFiles();
        QVERIFY(chain.files.RawFile.isEmpty() && chain.files.GainFile.isEmpty() && chain.files.TestFile.isEmpty());
        QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
        chain.DeleteAll();
        QVERIFY(!QFileInfo::exists(folder));
    }

    void toolsGetArgumentListsInTheProgramFolder()
    {
        QTemporaryDir programs;
        const QString log = programs.filePath(QStringLiteral("log"));
        FakeTool(programs.path(), QStringLiteral("sox"), log, QStringLiteral("exec sox \"$@\""));
        ManualTickClock clock;
        // A bare name is looked for in the program folder first.
        VoiceChain chain(clock, QStringLiteral("sox"), QStringLiteral("sox"));
        chain.programFolder = programs.path();
        Source source(300);

        QVERIFY(chain.BuildVoiceFile(source.device, 0, QString()));
        // A relative path is made absolute against our own folder.
        QDir::setCurrent(source.dir.path());
        QVERIFY(chain.ConvertForExchange(30, chain.files.GainFile, QStringLiteral("relative.wav")));

        const QStringList runs = Runs(log);
        QCOMPARE(runs.size(), 2);
        const QString cwd = QFileInfo(programs.path()).canonicalFilePath();
        const QString gain = chain.files.GainFile;
        // SoX only changes the rate, in floating point: the gain before it
        // and the 8-bit end after it are the tool's own.
        const QStringList convert{QStringLiteral("-r"), QStringLiteral("8k"), QStringLiteral("-c"), QStringLiteral("1"),
                                  QStringLiteral("-e"), QStringLiteral("floating-point"), QStringLiteral("-b"),
                                  QStringLiteral("32"), QStringLiteral("-t"), QStringLiteral("wav")};
        const QStringList rate{QStringLiteral("rate"), QStringLiteral("8k")};
        // Written through a hidden part file beside the destination.
        QVERIFY(runs[0].startsWith(Logged(cwd, QStringList{gain} + convert)));
        QVERIFY(runs[0].endsWith(QStringLiteral(".norvane-part\nrate\n8k\n")));
        QCOMPARE(runs[1], Logged(cwd, QStringList{gain} + convert
                                          + QStringList{source.dir.filePath(QStringLiteral("relative.wav"))} + rate));
        QCOMPARE(voicetest::ReadHeader(source.dir.filePath(QStringLiteral("relative.wav"))).bitsPerSample, 8);
        QVERIFY(QFileInfo::exists(source.dir.filePath(QStringLiteral("relative.wav"))));
    }

    void savesTheExchangeFormat_data()
    {
        QTest::addColumn<QString>("sourceName");
        QTest::addColumn<QString>("targetName");
        QTest::newRow("plain") << QStringLiteral("source.wav") << QStringLiteral("out.wav");
        QTest::newRow("spaces") << QStringLiteral("my voice.wav") << QStringLiteral("folder with spaces/the message.wav");
        QTest::newRow("leading dash") << QStringLiteral("-n.wav") << QStringLiteral("-D.wav");
        QTest::newRow("pipe and quotes") << QStringLiteral("|x \"y\".wav") << QStringLiteral("'out'|.wav");
    }

    void savesTheExchangeFormat()
    {
        QFETCH(QString, sourceName);
        QFETCH(QString, targetName);
        ManualTickClock clock;
        VoiceChain chain(clock, QStringLiteral("sox"), QStringLiteral("sox"));
        Source source(10000, sourceName);
        QVERIFY(source.device != 0);
        const QByteArray sourceHash = voicetest::Sha256(source.path);
        QVERIFY(MciWave::Delete(nullptr, source.device, 9000, 10000));
        QVERIFY(MciWave::Delete(nullptr, source.device, 0, 1000));

        QDir(source.dir.path()).mkpath(QStringLiteral("folder with spaces"));
        const QString target = source.dir.filePath(targetName);
        QVERIFY(chain.BuildVoiceFile(source.device, 10, target));
        const voicetest::WavHeader h = voicetest::ReadHeader(target);
        QVERIFY(h.riffWave);
        QCOMPARE(h.formatTag, 1);
        QCOMPARE(h.sampleRate, 8000);
        QCOMPARE(h.bitsPerSample, 8);
        QCOMPARE(h.channels, 1);
        QVERIFY2(qAbs(DurationMs(target) - 8000) <= 20, qPrintable(QString::number(DurationMs(target))));
        QCOMPARE(voicetest::Sha256(source.path), sourceHash);
        // Nothing left beside the destination.
        QCOMPARE(QFileInfo(target).dir().entryList(QDir::Files | QDir::Hidden).size(),
                 QFileInfo(target).dir() == QDir(source.dir.path()) ? 2 : 1);
        // A new file gets the usual permissions, not the private ones.
        QVERIFY(QFileInfo(target).permissions() & QFile::ReadGroup);
    }

    void failuresLeaveTheDestinationAlone()
    {
        QTemporaryDir programs;
        const QString log = programs.filePath(QStringLiteral("log"));
        // Gains like SoX, fails every conversion after writing half a file.
        const QString failing = FakeTool(programs.path(), QStringLiteral("half-sox"), log,
                                         QStringLiteral("case \"$2\" in -r) echo partial > \"${12}\"; exit 2;; esac\n"
                                                        "exec sox \"$@\""));
        ManualTickClock clock;
        Source source(1000);
        const QString target = source.dir.filePath(QStringLiteral("announcement.wav"));
        QFile existing(target);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("the message that is on the exchange now");
        existing.close();
        const QByteArray before = voicetest::Sha256(target);

        VoiceChain chain(clock, failing, QStringLiteral("sox"));
        QVERIFY(!chain.BuildVoiceFile(source.device, 0, target));
        QCOMPARE(voicetest::Sha256(target), before);
        QCOMPARE(QDir(source.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
        // The temporary files stay for the next attempt.
        QVERIFY(QFileInfo::exists(chain.files.RawFile) && QFileInfo::exists(chain.files.GainFile));

        // No SoX at all: the same, and nothing is deleted.
        VoiceChain missing(clock, QStringLiteral("/nonexistent/sox"), QStringLiteral("sox"));
        QVERIFY(!missing.BuildVoiceFile(source.device, 0, target));
        QVERIFY(QFileInfo::exists(missing.files.RawFile));
        QVERIFY(missing.LastToolOutput().contains(QStringLiteral("/nonexistent/sox")));
        QCOMPARE(voicetest::Sha256(target), before);

        // No device: the chain stops before any tool runs.
        VoiceChain noDevice(clock, failing, QStringLiteral("sox"));
        const int runsBefore = Runs(log).size();
        QVERIFY(!noDevice.BuildVoiceFile(0, 0, target));
        QCOMPARE(Runs(log).size(), runsBefore);

        // A destination folder that does not exist.
        VoiceChain good(clock, QStringLiteral("sox"), QStringLiteral("sox"));
        QVERIFY(!good.BuildVoiceFile(source.device, 0, source.dir.filePath(QStringLiteral("no/such/x.wav"))));

        // Success replaces the existing file without asking.
        QVERIFY(good.BuildVoiceFile(source.device, 0, target));
        QCOMPARE(voicetest::ReadHeader(target).sampleRate, 8000);
    }

    // Only a whole file of the expected length replaces the destination:
    // not one from a tool that stopped early and said it succeeded, not one
    // from a chain that was interrupted.
    void onlyAWholeFileReplacesTheDestination_data()
    {
        QTest::addColumn<QString>("conversion");
        QTest::addColumn<bool>("interrupt");
        // SoX stopped by a Ctrl-C: half the file, exit code 0.
        QTest::newRow("short file, exit 0") << QStringLiteral("exec sox \"$@\" trim 0 0.5") << false;
        // Interrupted while the tool runs; the tool would exit 0 if it could.
        QTest::newRow("interrupted") << QStringLiteral("trap 'exit 0' INT TERM; echo partial > \"${12}\"; "
                                                       "echo started > \"$(dirname \"$0\")/started\"; sleep 30 & wait; exit 0")
                                     << true;
    }

    void onlyAWholeFileReplacesTheDestination()
    {
        QFETCH(QString, conversion);
        QFETCH(bool, interrupt);
        QTemporaryDir programs;
        const QString log = programs.filePath(QStringLiteral("log"));
        const QString sox = FakeTool(programs.path(), QStringLiteral("sox"), log,
                                     QStringLiteral("echo \"pgid=$(cut -d' ' -f5 /proc/$$/stat) pid=$$\" >> '%1'\n"
                                                    "case \"$2\" in -r) %2;; esac\nexec sox \"$@\"")
                                         .arg(log, conversion));
        ManualTickClock clock;
        Source source(1000);
        const QString target = source.dir.filePath(QStringLiteral("announcement.wav"));
        QFile existing(target);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("the message that is on the exchange now");
        existing.close();
        const QByteArray before = voicetest::Sha256(target);

        VoiceChain chain(clock, sox, QStringLiteral("sox"));
        QElapsedTimer elapsed;
        elapsed.start();
        if (interrupt) {
            QTimer poll;
            connect(&poll, &QTimer::timeout, this, [&] {
                if (QFileInfo::exists(programs.filePath(QStringLiteral("started"))))
                    chain.Interrupt();
            });
            poll.start(10);
            QVERIFY(!chain.BuildVoiceFile(source.device, 0, target));
            QVERIFY(chain.InterruptRequested());
            QVERIFY2(elapsed.elapsed() < 10000, "the tool was not stopped at once");
        } else {
            QVERIFY(!chain.BuildVoiceFile(source.device, 0, target));
            QVERIFY2(chain.LastToolOutput().contains(QStringLiteral("frames")), qPrintable(chain.LastToolOutput()));
        }
        QCOMPARE(voicetest::Sha256(target), before);
        // No part file left beside it, and no record of one.
        QCOMPARE(QDir(source.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
        QVERIFY(QDir(PartFile::RecordFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        // Every tool ran as the leader of a process group of its own.
        const QStringList lines = Runs(log).join(QString()).split(QLatin1Char('\n'));
        int groups = 0;
        for (const QString& line : lines) {
            if (!line.startsWith(QStringLiteral("pgid=")))
                continue;
            const QStringList parts = line.split(QLatin1Char(' '));
            QCOMPARE(parts[0].mid(5), parts[1].mid(4));
            ++groups;
        }
        QCOMPARE(groups, 1);

        // The next chain starts afresh and succeeds with a real SoX.
        VoiceChain good(clock, QStringLiteral("sox"), QStringLiteral("sox"));
        QVERIFY(good.BuildVoiceFile(source.device, 0, target));
        QCOMPARE(voicetest::ReadHeader(target).sampleRate, 8000);
    }

    // A destination that is a symbolic link is written through to its
    // target (also one that does not exist yet); the link stays a link.
    void aLinkedDestinationIsWrittenThrough()
    {
        ManualTickClock clock;
        Source source(500);
        QDir(source.dir.path()).mkdir(QStringLiteral("real"));
        const QString real = source.dir.filePath(QStringLiteral("real/message.wav"));
        const QString link = source.dir.filePath(QStringLiteral("link.wav"));
        QVERIFY(QFile::link(real, link));
        VoiceChain chain(clock, QStringLiteral("sox"), QStringLiteral("sox"));
        for (int round = 0; round < 2; ++round) {
            QVERIFY(chain.BuildVoiceFile(source.device, 0, link));
            QVERIFY(QFileInfo(link).isSymLink());
            QCOMPARE(voicetest::ReadHeader(real).sampleRate, 8000);
        }
        QCOMPARE(QDir(source.dir.filePath(QStringLiteral("real"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("message.wav")});
        QCOMPARE(VoiceChain::WithWavExtension(QStringLiteral("/a/message")), QStringLiteral("/a/message.wav"));
        QCOMPARE(VoiceChain::WithWavExtension(QStringLiteral("/a/message.raw")), QStringLiteral("/a/message.raw"));
    }

    // Part files and private folders of a process that was killed outright
    // go at the next start; those of a process that still runs stay.
    void staleParts()
    {
        QTemporaryDir dir;
        // A process number that was in use and is free again.
        QProcess gone;
        qint64 deadPid = 0;
        connect(&gone, &QProcess::started, this, [&] { deadPid = gone.processId(); });
        gone.start(QStringLiteral("true"), {});
        QVERIFY(gone.waitForFinished());
        QVERIFY(deadPid > 0);
        QProcess alive;
        alive.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(alive.waitForStarted());
        QVERIFY(QDir().mkpath(PartFile::RecordFolder()));
        struct Case
        {
            qint64 pid;
            QString part;
            bool stays;
        };
        const Case cases[] = {
            {deadPid, dir.filePath(QStringLiteral(".m.wav.abc.norvane-part")), false},
            {alive.processId(), dir.filePath(QStringLiteral(".n.wav.abc.norvane-part")), true},
            // Never anything that is not named as ours.
            {deadPid, dir.filePath(QStringLiteral("precious.wav")), true},
        };
        int n = 0;
        for (const Case& c : cases) {
            QFile part(c.part);
            QVERIFY(part.open(QIODevice::WriteOnly));
            QFile record(QDir(PartFile::RecordFolder()).filePath(QStringLiteral("%1.t%2").arg(c.pid).arg(++n)));
            QVERIFY(record.open(QIODevice::WriteOnly));
            record.write(QFile::encodeName(c.part));
        }
        const QString deadFolder = QDir::temp().filePath(QStringLiteral("norvane-voice-%1-t1AbC9").arg(deadPid));
        const QString liveFolder = QDir::temp().filePath(QStringLiteral("norvane-voice-%1-t1AbC9").arg(alive.processId()));
        for (const QString& folder : {deadFolder, liveFolder}) {
            QVERIFY(QDir().mkpath(folder));
            QFile(QDir(folder).filePath(QStringLiteral("dw1ABCD.TMP.wav"))).open(QIODevice::WriteOnly);
            QFile(QDir(folder).filePath(QStringLiteral(".dw3ABCD.TMP.wav.k2j4.norvane-part"))).open(QIODevice::WriteOnly);
        }
        // Folders of a user's that only look like ours: another form of the
        // name, or ours in form but holding something we never make.
        const QString userFolders[] = {
            QDir::temp().filePath(QStringLiteral("norvane-voice-2024-greetings-final")),
            QDir::temp().filePath(QStringLiteral("norvane-voice-%1-abc").arg(deadPid)),
            QDir::temp().filePath(QStringLiteral("norvane-voice-%1-Xy12Zw").arg(deadPid)),
        };
        for (const QString& folder : userFolders) {
            QVERIFY(QDir().mkpath(folder));
            QFile(QDir(folder).filePath(QStringLiteral("dw1ABCD.TMP.wav"))).open(QIODevice::WriteOnly);
            QFile(QDir(folder).filePath(QStringLiteral("greeting.wav"))).open(QIODevice::WriteOnly);
        }
        VoiceChain::CleanStaleFiles();
        QVERIFY(!QFileInfo::exists(deadFolder));
        QVERIFY(QFileInfo::exists(liveFolder));
        for (const QString& folder : userFolders) {
            QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
            QDir(folder).removeRecursively();
        }
        for (const Case& c : cases)
            QVERIFY2(QFileInfo::exists(c.part) == c.stays, qPrintable(c.part));
        QCOMPARE(QDir(PartFile::RecordFolder()).entryList(QDir::Files).size(), 1);
        // A record not named as ours is not read.
        QFile foreign(QDir(PartFile::RecordFolder()).filePath(QStringLiteral("notes.txt")));
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.write(QFile::encodeName(cases[0].part));
        foreign.close();
        QFile(cases[0].part).open(QIODevice::WriteOnly);
        alive.kill();
        alive.waitForFinished();
        VoiceChain::CleanStaleFiles();
        QVERIFY(!QFileInfo::exists(liveFolder));
        QVERIFY(!QFileInfo::exists(cases[1].part));
        QVERIFY(QFileInfo::exists(cases[0].part));
        QCOMPARE(QDir(PartFile::RecordFolder()).entryList(QDir::Files), QStringList{QStringLiteral("notes.txt")});
        foreign.remove();
    }

    // Saving needs only the destination's folder: neither a data folder nor
    // a runtime folder that can be written. A folder that cannot be written
    // is named in the reason.
    void partFilesNeedOnlyTheDestinationsFolder()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("locked")));
        const QString locked = dir.filePath(QStringLiteral("locked"));
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
        const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray dataBefore = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(QDir(locked).filePath(QStringLiteral("data"))));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(locked));

        ManualTickClock clock;
        Source source(300);
        VoiceChain chain(clock, QStringLiteral("sox"), QStringLiteral("sox"));
        const QString target = source.dir.filePath(QStringLiteral("message.wav"));
        const bool saved = chain.BuildVoiceFile(source.device, 0, target);
        const bool refused = chain.BuildVoiceFile(source.device, 0, QDir(locked).filePath(QStringLiteral("m.wav")));
        const VoiceChain::WriteTrouble trouble = chain.lastWrite;
        qputenv("XDG_RUNTIME_DIR", runtimeBefore);
        qputenv("XDG_DATA_HOME", dataBefore);
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QVERIFY2(saved, qPrintable(chain.LastToolOutput()));
        QCOMPARE(voicetest::ReadHeader(target).sampleRate, 8000);
        const QString missing = source.dir.filePath(QStringLiteral("no/such"));
        QVERIFY(!chain.BuildVoiceFile(source.device, 0, QDir(missing).filePath(QStringLiteral("m.wav"))));
        QCOMPARE(int(chain.lastWrite.kind), int(VoiceChain::WriteTrouble::Kind::CannotWrite));
        QCOMPARE(chain.lastWrite.where, missing);
        QVERIFY(chain.LastToolOutput().startsWith(missing + QStringLiteral(": ")));
        if (::geteuid() == 0)
            QSKIP("root writes in any folder");
        QVERIFY(!refused);
        QCOMPARE(int(trouble.kind), int(VoiceChain::WriteTrouble::Kind::CannotWrite));
        QCOMPARE(trouble.where, locked);
        QVERIFY(!trouble.why.isEmpty());
    }

    // "+N dB" makes the message louder without flat tops, and no sample of
    // the 8-bit result is clipped at any level: measured at the end, on
    // signals whose peaks the rate change lifts.
    void gainWithoutClipping_data()
    {
        QTest::addColumn<QStringList>("synth");
        QTest::newRow("quiet 1 kHz tone") << QStringList{QStringLiteral("sine"), QStringLiteral("1000"),
                                                         QStringLiteral("vol"), QStringLiteral("0.05")};
        QTest::newRow("loud 1 kHz tone") << QStringList{QStringLiteral("sine"), QStringLiteral("1000"),
                                                        QStringLiteral("vol"), QStringLiteral("0.99")};
        QTest::newRow("sine near 4 kHz") << QStringList{QStringLiteral("sine"), QStringLiteral("3950"),
                                                        QStringLiteral("vol"), QStringLiteral("0.99")};
        QTest::newRow("square at -6 dB") << QStringList{QStringLiteral("square"), QStringLiteral("1000"),
                                                        QStringLiteral("vol"), QStringLiteral("0.5")};
        // A tone pushed 12 dB past full scale: flat tops already in the source.
        QTest::newRow("pre-clipped") << QStringList{QStringLiteral("sine"), QStringLiteral("440"), QStringLiteral("gain"),
                                                    QStringLiteral("+12")};
        // Pink noise that swells and fades four times a second.
        QTest::newRow("speech-like") << QStringList{QStringLiteral("pinknoise"), QStringLiteral("tremolo"),
                                                    QStringLiteral("4"), QStringLiteral("90"), QStringLiteral("vol"),
                                                    QStringLiteral("0.3")};
    }

    void gainWithoutClipping()
    {
        QFETCH(QStringList, synth);
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("in.wav"));
        voicetest::RunSox(QStringList{QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                      QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-b"),
                                      QStringLiteral("16"), in, QStringLiteral("synth"), QStringLiteral("2")}
                          + synth);
        const MciWave::DeviceId device = MciWave::Open(nullptr, in);
        QVERIFY(device != 0);
        ManualTickClock clock;
        VoiceChain chain(clock, QStringLiteral("sox"), QStringLiteral("sox"));
        double rmsBefore = 0;
        for (const int level : {0, 6, 12, 20, 30}) {
            const QString out = dir.filePath(QStringLiteral("out%1.wav").arg(level));
            QVERIFY(chain.BuildVoiceFile(device, level, out));
            QVERIFY(!chain.lastSourceLevel.NearlySilent());
            Waveform result;
            QVERIFY(ReadWavFile(out, result));
            QCOMPARE(result.format.sampleType, SampleType::UInt8);
            const SoundLevel measured = MeasureLevel(result);
            QVERIFY2(measured.clipped == 0, qPrintable(QStringLiteral("+%1 dB: %2 of %3 clipped")
                                                           .arg(level).arg(measured.clipped).arg(measured.samples)));
            QVERIFY2(measured.PeakDbfs() > -1.5, qPrintable(QString::number(measured.PeakDbfs())));
            double sum = 0;
            for (const char c : result.data)
                sum += std::pow(int(static_cast<std::uint8_t>(c)) - 128, 2);
            const double rms = std::sqrt(sum / double(result.data.size()));
            // Louder with every step, as far as a signal at full scale can be.
            QVERIFY2(rms >= rmsBefore * 0.98, qPrintable(QStringLiteral("+%1 dB: RMS %2 after %3").arg(level).arg(rms).arg(rmsBefore)));
            rmsBefore = rms;
        }
        MciWave::Close(nullptr, device);
    }

    // A take below -40 dBFS is not blown up to full-scale noise.
    void aNearlySilentTakeIsNotNormalised()
    {
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("in.wav"));
        QVERIFY(voicetest::RunSox({QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                   QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"),
                                   in, QStringLiteral("synth"), QStringLiteral("1"), QStringLiteral("sine"),
                                   QStringLiteral("1000"), QStringLiteral("vol"), QStringLiteral("0.005")}));
        const MciWave::DeviceId device = MciWave::Open(nullptr, in);
        ManualTickClock clock;
        VoiceChain chain(clock, QStringLiteral("sox"), QStringLiteral("sox"));
        const QString out = dir.filePath(QStringLiteral("out.wav"));
        QVERIFY(chain.BuildVoiceFile(device, 6, out));
        QVERIFY(chain.lastSourceLevel.NearlySilent());
        QVERIFY(qAbs(chain.lastSourceLevel.PeakDbfs() + 46) < 1);
        Waveform result;
        QVERIFY(ReadWavFile(out, result));
        // -46 dBFS and 6 dB more: still far below full scale.
        QVERIFY2(MeasureLevel(result).PeakDbfs() < -30, qPrintable(QString::number(MeasureLevel(result).PeakDbfs())));
        MciWave::Close(nullptr, device);
    }


    // The gain step at every level, measured on the 8-bit result: no sample
    // at either end of the scale, steady tones without distortion (the
    // limiter gives them one gain, and makes nothing that folds back), no
    // DC left, and a float file above full scale scaled, not clipped.
    void levelsAtEveryGain_data()
    {
        QTest::addColumn<QStringList>("format");
        QTest::addColumn<QStringList>("synth");
        QTest::addColumn<double>("scale");      // applied to the samples after SoX made them
        QTest::addColumn<double>("frequency");  // of a steady sine; 0 for the others
        QTest::addColumn<double>("peak");       // of the source, as measured; 0: not checked
        const QStringList pcm{QStringLiteral("-b"), QStringLiteral("16")};
        const QStringList floats{QStringLiteral("-e"), QStringLiteral("floating-point"), QStringLiteral("-b"),
                                 QStringLiteral("32")};
        QTest::newRow("1 kHz sine") << pcm << QStringList{QStringLiteral("sine"), QStringLiteral("1000"),
                                                          QStringLiteral("vol"), QStringLiteral("0.5")}
                                    << 1.0 << 1000.0 << 0.5;
        QTest::newRow("100 Hz sine") << pcm << QStringList{QStringLiteral("sine"), QStringLiteral("100"),
                                                           QStringLiteral("vol"), QStringLiteral("0.5")}
                                     << 1.0 << 100.0 << 0.5;
        QTest::newRow("float sine, peak 4.0") << floats << QStringList{QStringLiteral("sine"), QStringLiteral("440"),
                                                                       QStringLiteral("vol"), QStringLiteral("0.25")}
                                              << 16.0 << 440.0 << 4.0;
        QTest::newRow("speech-like, 12 % DC")
            << pcm
            << QStringList{QStringLiteral("pinknoise"), QStringLiteral("tremolo"), QStringLiteral("4"),
                           QStringLiteral("90"), QStringLiteral("vol"), QStringLiteral("0.3"), QStringLiteral("dcshift"),
                           QStringLiteral("0.12")}
            << 1.0 << 0.0 << 0.0;
    }

    void levelsAtEveryGain()
    {
        QFETCH(QStringList, format);
        QFETCH(QStringList, synth);
        QFETCH(double, scale);
        QFETCH(double, frequency);
        QFETCH(double, peak);
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("in.wav"));
        QVERIFY(voicetest::RunSox(QStringList{QStringLiteral("-R"), QStringLiteral("-n"), QStringLiteral("-r"),
                                              QStringLiteral("44100"), QStringLiteral("-c"), QStringLiteral("1")}
                                  + format + QStringList{in, QStringLiteral("synth"), QStringLiteral("2")} + synth));
        if (scale != 1.0) {
            Waveform wave;
            QVERIFY(ReadWavFile(in, wave));
            QCOMPARE(wave.format.sampleType, SampleType::Float32);
            auto* samples = reinterpret_cast<float*>(wave.data.data());
            for (qint64 i = 0; i < wave.data.size() / 4; ++i)
                samples[i] *= float(scale);
            QVERIFY(WriteWavFile(in, wave));
        }
        const MciWave::DeviceId device = MciWave::Open(nullptr, in);
        QVERIFY(device != 0);
        ManualTickClock clock;
        VoiceChain chain(clock, QStringLiteral("sox"), QStringLiteral("sox"));
        for (const int level : {0, 6, 12, 20, 30}) {
            const QString out = dir.filePath(QStringLiteral("out.wav"));
            QVERIFY2(chain.BuildVoiceFile(device, level, out), qPrintable(chain.LastToolOutput()));
            // The true peak of the source, also above full scale.
            QVERIFY2(peak == 0 || qAbs(chain.lastSourceLevel.peak - peak) < 0.01,
                     qPrintable(QString::number(chain.lastSourceLevel.peak)));
            const std::vector<double> x = Centred(out);
            QVERIFY(x.size() > 15000);
            const auto ends = std::count_if(x.begin(), x.end(), [](double v) { return v <= -128 || v >= 127; });
            QVERIFY2(ends == 0, qPrintable(QStringLiteral("+%1 dB: %2 samples at 0 or 255").arg(level).arg(ends)));
            double mean = 0;
            for (const double v : x)
                mean += v;
            mean /= double(x.size());
            QVERIFY2(qAbs(mean) <= 1, qPrintable(QStringLiteral("+%1 dB: mean sample %2").arg(level).arg(mean + 128)));
            if (frequency > 0) {
                const double thdN = ThdN(x, frequency);
                QVERIFY2(thdN <= 1.0, qPrintable(QStringLiteral("+%1 dB: THD+N %2 %").arg(level).arg(thdN)));
            }
        }
        MciWave::Close(nullptr, device);
    }

    // The decoder's exit code is not its only word: what it prints and the
    // length of what it wrote count too. A refused decoding leaves no
    // DecodedFile behind.
    void decoderOutcomes_data()
    {
        QTest::addColumn<QString>("decoder");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");  // a part of the reason
        QTest::addColumn<qint64>("clipped");
        using Kind = VoiceChain::DecodeReport::Kind;
        QTest::newRow("whole, clipped") << QStringLiteral("sox \"$1\" \"$2\" && echo \"sox WARN sox: \\`$1' output clipped 27286 samples; decrease volume?\" >&2")
                                        << int(Kind::None) << QString() << qint64(27286);
        QTest::newRow("half, exit 0") << QStringLiteral("sox \"$1\" \"$2\" trim 0 1")
                                      << int(Kind::Short) << QStringLiteral("Zdekodowano tylko 1,0 s z 2,0 s") << qint64(0);
        QTest::newRow("FAIL, no space, exit 0")
            << QStringLiteral("sox \"$1\" \"$2\" trim 0 1; echo \"sox FAIL sox: \\`$2' error writing output file: No space left on device\" >&2")
            << int(Kind::DiskFull) << QStringLiteral("No space left on device") << qint64(0);
        QTest::newRow("FAIL, exit 0") << QStringLiteral("sox \"$1\" \"$2\"; echo 'sox FAIL mp3: MAD lost sync' >&2")
                                      << int(Kind::Failed) << QStringLiteral("MAD lost sync") << qint64(0);
        QTest::newRow("killed by TERM") << QStringLiteral("sox \"$1\" \"$2\" trim 0 1; kill -TERM $$")
                                        << int(Kind::Killed) << QStringLiteral("15") << qint64(0);
    }

    void decoderOutcomes()
    {
        QFETCH(QString, decoder);
        QFETCH(int, kind);
        QFETCH(QString, reason);
        QFETCH(qint64, clipped);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("message.flac"));
        QVERIFY(voicetest::RunSox({QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                   QStringLiteral("-c"), QStringLiteral("1"), source, QStringLiteral("synth"),
                                   QStringLiteral("2"), QStringLiteral("sine"), QStringLiteral("440")}));
        const QString program = FakeTool(dir.path(), QStringLiteral("decoder"), dir.filePath(QStringLiteral("log")),
                                         decoder);
        ManualTickClock clock;
        VoiceChain chain(clock, QStringLiteral("sox"), program);
        const bool ok = chain.DecodeToWav(source);
        QCOMPARE(int(chain.lastDecode.kind), kind);
        QCOMPARE(ok, kind == int(VoiceChain::DecodeReport::Kind::None));
        QCOMPARE(chain.lastDecode.clipped, clipped);
        QVERIFY2(chain.lastDecode.why.contains(reason), qPrintable(chain.lastDecode.why));
        if (ok || kind == int(VoiceChain::DecodeReport::Kind::Short))
            QVERIFY(qAbs(chain.lastDecode.sourceSeconds - 2) < 0.01);
        if (ok) {
            QVERIFY(QFileInfo::exists(chain.files.DecodedFile));
            return;
        }
        QVERIFY(chain.files.DecodedFile.isEmpty());
        QCOMPARE(QDir(chain.TempFolder()).entryList(QDir::Files).size(), 0);
        if (kind == int(VoiceChain::DecodeReport::Kind::DiskFull))
            QCOMPARE(chain.lastDecode.where, VoiceChain::SystemTempFolder());
    }

    void decoding()
    {
        ManualTickClock clock(0x10000 + 0xA1);
        VoiceChain chain(clock, QStringLiteral("sox"), QStringLiteral("sox"));
        QTemporaryDir dir;
        const QString wav = dir.filePath(QStringLiteral("tone.wav"));
        QVERIFY(voicetest::MakeTone(wav, 2000, 44100, 2, {QStringLiteral("-b"), QStringLiteral("16")}));
        const QString mp3 = dir.filePath(QStringLiteral("tone.mp3"));
        QVERIFY(voicetest::RunSox({wav, mp3}));
        const QByteArray mp3Hash = voicetest::Sha256(mp3);

        QVERIFY(chain.DecodeToWav(mp3));
        QCOMPARE(QFileInfo(chain.files.DecodedFile).fileName(), QStringLiteral("dw0A1.TMP.wav"));
        const MciWave::DeviceId device = MciWave::Open(nullptr, chain.files.DecodedFile);
        QVERIFY(device != 0);
        std::uint32_t length = 0;
        QVERIFY(MciWave::GetLength(nullptr, device, length));
        QVERIFY2(length >= 1950 && length <= 2100, qPrintable(QString::number(length)));
        MciWave::Close(nullptr, device);
        QCOMPARE(voicetest::Sha256(mp3), mp3Hash);

        // A file that does not decode: the partial output goes, the name is
        // emptied, and the next decoding forms a new one.
        const QString junk = dir.filePath(QStringLiteral("junk.mp3"));
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(5000, '\x55'));
        file.close();
        const QString decodedBefore = chain.files.DecodedFile;
        QVERIFY(!chain.DecodeToWav(junk));
        QVERIFY(chain.files.DecodedFile.isEmpty());
        QVERIFY(!QFileInfo::exists(decodedBefore));
        clock.Advance(1);
        QVERIFY(chain.DecodeToWav(mp3));
        QCOMPARE(QFileInfo(chain.files.DecodedFile).fileName(), QStringLiteral("dw0A2.TMP.wav"));

        // A decoder that does not start: the name stays.
        VoiceChain noDecoder(clock, QStringLiteral("sox"), QStringLiteral("/nonexistent/decoder"));
        QVERIFY(!noDecoder.DecodeToWav(mp3));
        QVERIFY(!noDecoder.files.DecodedFile.isEmpty());
    }

    void aToolThatHangsIsEndedAndTheLoopRuns()
    {
        ManualTickClock clock;
        VoiceChain chain(clock, QStringLiteral("sox"), QStringLiteral("sox"));
        chain.toolTimeoutMs = 300;
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        ticker.start(20);
        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY(!chain.RunTool(QStringLiteral("sleep"), {QStringLiteral("30")}));
        QVERIFY(elapsed.elapsed() < 5000);
        QVERIFY(chain.LastToolOutput().contains(QStringLiteral("300 ms")));
        // The event loop kept running while the tool did.
        QVERIFY(ticks >= 5);
        QVERIFY(chain.RunTool(QStringLiteral("true"), {}));
        QVERIFY(!chain.RunTool(QStringLiteral("false"), {}));
    }

    // A tool ended early takes what it started with it: a decoder behind a
    // wrapper script must not go on writing.
    void anEndedToolTakesItsChildrenAlong_data()
    {
        QTest::addColumn<bool>("interrupt");
        QTest::newRow("time limit") << false;
        QTest::newRow("interrupt") << true;
    }

    void anEndedToolTakesItsChildrenAlong()
    {
        QFETCH(bool, interrupt);
        QTemporaryDir dir;
        const QString pidFile = dir.filePath(QStringLiteral("child.pid"));
        ManualTickClock clock;
        VoiceChain chain(clock, QStringLiteral("sox"), QStringLiteral("sox"));
        chain.toolTimeoutMs = interrupt ? 60000 : 300;
        QTimer watch;
        if (interrupt) {
            // Once the grandchild is there, as a Ctrl-C would.
            connect(&watch, &QTimer::timeout, this, [&] {
                if (QFileInfo(pidFile).size() > 0)
                    chain.Interrupt();
            });
            watch.start(20);
        }
        QVERIFY(!chain.RunTool(QStringLiteral("sh"),
                               {QStringLiteral("-c"), QStringLiteral("sleep 60 & echo $! > \"$0\"; wait"), pidFile}));
        QFile file(pidFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const qint64 grandchild = file.readAll().trimmed().toLongLong();
        QVERIFY(grandchild > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!Processes::Runs(grandchild), 5000);
    }
};

QTEST_GUILESS_MAIN(TestVoiceChain)
#include "test_voice_chain.moc"
