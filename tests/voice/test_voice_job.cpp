// The voice job's own rules: cuts by frames, and which destinations it
// refuses before anything is converted.
#include "Voice_job.h"
#include "Voice_fixture.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// A mono 16-bit waveform whose samples count the frames, so what is kept
// shows where it came from.
MciWave::DeviceId CountingDevice(int rate, qint64 frames)
{
    Waveform wave;
    wave.format = WaveFormat{rate, 1, SampleType::Int16};
    wave.data.resize(frames * 2);
    auto* samples = reinterpret_cast<qint16*>(wave.data.data());
    for (qint64 i = 0; i < frames; ++i)
        samples[i] = static_cast<qint16>(i % 32768);
    return WaveDevices::Add(std::move(wave));
}

} // namespace

class TestVoiceJob final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Both positions are taken on the uncut message: a range of 0, 1 or 2 ms
    // keeps exactly the frames its milliseconds start on, at every rate, and
    // an end at the length keeps up to the last frame.
    void cutsByFrames_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        for (const int rate : {8000, 11025, 22050, 44100, 48000}) {
            // 5333 ms and a part of one more.
            const qint64 length = 5333;
            const std::pair<qint64, qint64> ranges[] = {
                {5000, 5000}, {5000, 5001}, {5001, 5001}, {5000, 5002}, {0, 0}, {0, 1}, {1, 3},
                {length - 1, length}, {length - 2, length}, {length, length}, {0, length},
            };
            for (const auto& [start, end] : ranges)
                QTest::addRow("%d Hz, %lld to %lld", rate, start, end) << rate << start << end;
        }
    }

    void cutsByFrames()
    {
        QFETCH(int, rate);
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        const qint64 frames = qint64(rate) * 5333 / 1000 + rate / 2000;
        const MciWave::DeviceId device = CountingDevice(rate, frames);
        QCOMPARE(WaveDevices::Find(device)->Wave().LengthMs(), 5333u);
        // The frame a millisecond starts on; the length reaches the end.
        const auto frameAt = [&](qint64 ms) { return ms >= 5333 ? frames : ms * rate / 1000; };
        const qint64 from = frameAt(start);
        const qint64 to = frameAt(end);

        const VoiceJob::Result cut = VoiceJob::Cut(nullptr, device, start, end);
        const Waveform& wave = WaveDevices::Find(device)->Wave();
        if (from == to) {
            // Nothing would be left: refused, and the message stays whole.
            QCOMPARE(int(cut.outcome), int(VoiceJob::Outcome::EmptyRange));
            QCOMPARE(wave.Frames(), frames);
        } else {
            QVERIFY(cut.Ok());
            QCOMPARE(wave.Frames(), to - from);
            const auto* samples = reinterpret_cast<const qint16*>(wave.data.constData());
            QCOMPARE(qint64(samples[0]), from % 32768);
            QCOMPARE(qint64(samples[wave.Frames() - 1]), (to - 1) % 32768);
        }
        MciWave::Close(nullptr, device);
    }

    void cutRefusesRangesOutside()
    {
        const MciWave::DeviceId device = CountingDevice(8000, 8000);
        QCOMPARE(int(VoiceJob::Cut(nullptr, device, 0, 1001).outcome), int(VoiceJob::Outcome::CannotCut));
        QCOMPARE(int(VoiceJob::Cut(nullptr, device, 600, 500).outcome), int(VoiceJob::Outcome::CannotCut));
        QCOMPARE(int(VoiceJob::Cut(nullptr, 0, 0, 500).outcome), int(VoiceJob::Outcome::CannotCut));
        QCOMPARE(WaveDevices::Find(device)->Wave().Frames(), 8000);
        MciWave::Close(nullptr, device);
    }

    // The shapes under which an output can name an input; only those are
    // refused, and only until the user lets an input be replaced.
    void neverAnInputAsTheDestination_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("outcome");
        const int input = int(VoiceJob::Outcome::IsInput);
        QTest::newRow("same path") << QStringLiteral("in.wav") << input;
        QTest::newRow("another spelling") << QStringLiteral("sub/../in.wav") << input;
        // One file on FAT, SMB and NTFS; refused on every file system.
        QTest::newRow("another letter case") << QStringLiteral("IN.WAV") << input;
        QTest::newRow("another letter case, new folder spelling") << QStringLiteral("./sub/../In.wav") << input;
        QTest::newRow("link to it") << QStringLiteral("link.wav") << input;
        QTest::newRow("hard link") << QStringLiteral("hard.wav") << input;
        QTest::newRow("the MP3 input") << QStringLiteral("song.mp3") << input;
        QTest::newRow("another file") << QStringLiteral("other.wav") << int(VoiceJob::Outcome::Done);
        QTest::newRow("a new file") << QStringLiteral("new.wav") << int(VoiceJob::Outcome::Done);
        QTest::newRow("a link to a new file") << QStringLiteral("dangling.wav") << int(VoiceJob::Outcome::Done);
        QTest::newRow("folder") << QStringLiteral("sub") << int(VoiceJob::Outcome::IsFolder);
        QTest::newRow("folder by its slash") << QStringLiteral("none/") << int(VoiceJob::Outcome::IsFolder);
        QTest::newRow("FIFO") << QStringLiteral("fifo.wav") << int(VoiceJob::Outcome::NotAFile);
        QTest::newRow("device") << QStringLiteral("/dev/null") << int(VoiceJob::Outcome::NotAFile);
    }

    void neverAnInputAsTheDestination()
    {
        QFETCH(QString, target);
        QFETCH(int, outcome);
        QTemporaryDir dir;
        const auto make = [&](const char* name) {
            QFile file(dir.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("sound");
        };
        make("in.wav");
        make("song.mp3");
        make("other.wav");
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("in.wav")), dir.filePath(QStringLiteral("link.wav"))));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere.wav")), dir.filePath(QStringLiteral("dangling.wav"))));
        QCOMPARE(::link(QFile::encodeName(dir.filePath(QStringLiteral("in.wav"))).constData(),
                        QFile::encodeName(dir.filePath(QStringLiteral("hard.wav"))).constData()),
                 0);
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo.wav"))).constData(), 0600), 0);

        ManualTickClock clock;
        VoiceChain chain(clock, QStringLiteral("sox"), QStringLiteral("sox"));
        VoiceJob job(chain);
        job.inputs = {dir.filePath(QStringLiteral("in.wav")), dir.filePath(QStringLiteral("song.mp3"))};
        const QString path = target.startsWith(QLatin1Char('/')) ? target : dir.filePath(target);
        QCOMPARE(int(job.CheckDestination(path).outcome), outcome);
        if (outcome == int(VoiceJob::Outcome::IsInput))
            QVERIFY(job.CheckDestination(path, true).Ok());
    }

    // A take with sound but not a whole millisecond is refused as too
    // short before any tool runs; an empty one as empty.
    void tooShortAndEmptyTakes()
    {
        ManualTickClock clock;
        VoiceChain chain(clock, QStringLiteral("/nonexistent/sox"), QStringLiteral("/nonexistent/sox"));
        VoiceJob job(chain);
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("out.wav"));
        for (const auto& [frames, outcome] : {std::pair{qint64(7), VoiceJob::Outcome::TooShort},
                                              std::pair{qint64(0), VoiceJob::Outcome::EmptyMessage}}) {
            const MciWave::DeviceId device = CountingDevice(8000, frames);
            QCOMPARE(int(job.Make(device, 0, out).outcome), int(outcome));
            MciWave::Close(nullptr, device);
        }
        QVERIFY(!QFileInfo::exists(out));
    }

    void theReasonIsTheLastLineThatSaysSomething()
    {
        VoiceJob::Result result{VoiceJob::Outcome::Failed, QString(),
                                QStringLiteral("sox WARN x\nsox FAIL formats: can't open output file `a': denied\n  \n")};
        QCOMPARE(result.LastLine(), QStringLiteral("sox FAIL formats: can't open output file `a': denied"));
        QVERIFY(VoiceJob::Result{}.LastLine().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestVoiceJob)
#include "test_voice_job.moc"
