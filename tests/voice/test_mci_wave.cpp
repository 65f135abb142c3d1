#include "Mci_wave.h"
#include "Sound_player.h"
#include "Voice_fixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

using voicetest::NotifyCatcher;

namespace {

// A device opened on a tone of the given length, 16-bit mono 8 kHz.
struct ToneDevice final
{
    explicit ToneDevice(int ms, int rate = 8000)
    {
        path = dir.filePath(QStringLiteral("tone.wav"));
        if (voicetest::MakeTone(path, ms, rate, 1, {QStringLiteral("-b"), QStringLiteral("16")}))
            id = MciWave::Open(&catcher, path);
    }
    ~ToneDevice()
    {
        if (id != 0)
            MciWave::Close(&catcher, id);
    }

    QTemporaryDir dir;
    QString path;
    NotifyCatcher catcher;
    MciWave::DeviceId id = 0;
};


// What the test sound server's output receives while `play` runs: its
// monitor recorded as 44.1 kHz stereo float (channel 0 returned), and the
// sample formats of the streams playing into it meanwhile.
struct HeardAtTheSink final
{
    std::vector<double> samples;
    QStringList streamFormats;
};

template <typename Play, typename Done>
void RecordTheSink(const QString& folder, Play play, Done done, HeardAtTheSink& heard)
{
    const QString parecord = QStandardPaths::findExecutable(QStringLiteral("parecord"));
    const QString pactl = QStandardPaths::findExecutable(QStringLiteral("pactl"));
    if (parecord.isEmpty() || pactl.isEmpty())
        return;
    const QString raw = QDir(folder).filePath(QStringLiteral("monitor.raw"));
    QProcess recorder;
    recorder.start(parecord, {QStringLiteral("--raw"), QStringLiteral("--device=norvane_null.monitor"),
                              QStringLiteral("--format=float32le"), QStringLiteral("--rate=44100"),
                              QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=20"), raw});
    if (!recorder.waitForStarted())
        return;
    // The monitor hands over silence until the play: recording has begun
    // once the file grows.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(raw).size() > 0, 5000);
    play();
    QProcess list;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // One line a stream; its last column is the format ("u8 1ch 8000Hz").
            list.start(pactl, {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
            list.waitForFinished();
            heard.streamFormats.clear();
            for (const QByteArray& line : list.readAllStandardOutput().split('\n'))
                if (line.count('\t') >= 4)
                    heard.streamFormats << QString::fromUtf8(line.mid(line.lastIndexOf('\t') + 1).trimmed());
            return heard.streamFormats.size() >= 2;  // the quiet loopback's and ours
        }(),
        5000);
    QTRY_VERIFY_WITH_TIMEOUT(done(), 5000);
    // What was heard last is in the monitor a moment later.
    const qint64 end = QFileInfo(raw).size() + 44100 * 8 / 5;
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(raw).size() >= end, 5000);
    recorder.terminate();
    recorder.waitForFinished();
    QFile file(raw);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    for (qsizetype at = 0; at + 8 <= bytes.size(); at += 8) {
        float v;
        std::memcpy(&v, bytes.constData() + at, 4);
        heard.samples.push_back(v);
    }
}

// The amplitude of the `hz` component of x[from, to).
double Amplitude(const std::vector<double>& x, double hz, std::size_t from, std::size_t to)
{
    double re = 0, im = 0;
    for (std::size_t i = from; i < to; ++i) {
        const double w = 2 * std::numbers::pi * hz * double(i) / 44100;
        re += x[i] * std::cos(w);
        im += x[i] * std::sin(w);
    }
    return 2 * std::hypot(re, im) / double(to - from);
}

} // namespace

class TestMciWave final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void deviceZero()
    {
        NotifyCatcher catcher;
        std::uint32_t length = 1234;
        // Stop reports success and the others failure, all without reaching
        // a device: the last error stays as it was.
        ToneDevice tone(100);
        QVERIFY(tone.id != 0);
        QVERIFY(MciWave::GetLength(&catcher, tone.id, length));
        QCOMPARE(MciWave::LastError(), 0u);
        length = 1234;
        QVERIFY(MciWave::Stop(&catcher, 0));
        QVERIFY(!MciWave::Save(&catcher, 0, QDir::temp().filePath(QStringLiteral("never-written.wav"))));
        QVERIFY(!MciWave::Close(&catcher, 0));
        QVERIFY(!MciWave::Delete(&catcher, 0, 0, 10));
        QVERIFY(!MciWave::GetLength(&catcher, 0, length));
        MciWave::Play(&catcher, 0, 0, MciWave::kNotGiven);
        QCOMPARE(length, 1234u);
        QCOMPARE(MciWave::LastError(), 0u);
        QVERIFY(!QFile::exists(QDir::temp().filePath(QStringLiteral("never-written.wav"))));
        // These two go to device 0 and fail there.
        QVERIFY(!MciWave::SetRecordFormat(&catcher, 0));
        QCOMPARE(MciWave::LastError(), kWaveErrInvalidDevice);
        MciWave::Record(&catcher, 0);
        QCOMPARE(MciWave::LastError(), kWaveErrInvalidDevice);
        QCoreApplication::processEvents();
        QVERIFY(catcher.received.isEmpty());
    }

    void newWaveformIsEmptyAndTakesTheRecordingFormat()
    {
        NotifyCatcher catcher;
        const MciWave::DeviceId id = MciWave::Open(&catcher, QString());
        QVERIFY(id != 0);
        std::uint32_t length = 99;
        QVERIFY(MciWave::GetLength(&catcher, id, length));
        QCOMPARE(length, 0u);
        QVERIFY(MciWave::SetRecordFormat(&catcher, id));
        const WaveFormat format = WaveDevices::Find(id)->Wave().format;
        QCOMPARE(format.sampleRate, 44100);
        QCOMPARE(format.channels, 1);
        QCOMPARE(format.BitsPerSample(), 16);
        // Two devices at once get different identifiers; a closed one is gone.
        const MciWave::DeviceId other = MciWave::Open(&catcher, QString());
        QVERIFY(other != 0 && other != id);
        QVERIFY(MciWave::Close(&catcher, other));
        QVERIFY(!MciWave::Close(&catcher, other));
        QCOMPARE(MciWave::LastError(), kWaveErrInvalidDevice);
        QVERIFY(MciWave::Close(&catcher, id));
    }

    void openFailures()
    {
        NotifyCatcher catcher;
        QTemporaryDir dir;
        QCOMPARE(MciWave::Open(&catcher, dir.filePath(QStringLiteral("missing.wav"))), 0u);
        QCOMPARE(MciWave::LastError(), kWaveErrFileNotFound);
        const QString text = dir.filePath(QStringLiteral("text.wav"));
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("RIFF but not really");
        file.close();
        QCOMPARE(MciWave::Open(&catcher, text), 0u);
        QCOMPARE(MciWave::LastError(), kWaveErrInvalidFile);
    }

    void deleteThenSaveWritesWhatIsLeft()
    {
        VOICE_NEEDS_SOX();
        ToneDevice tone(10000);
        QVERIFY(tone.id != 0);
        const QByteArray sourceHash = voicetest::Sha256(tone.path);
        std::uint32_t length = 0;
        QVERIFY(MciWave::GetLength(&tone.catcher, tone.id, length));
        QCOMPARE(length, 10000u);

        QVERIFY(MciWave::Delete(&tone.catcher, tone.id, 9000, 10000));
        QVERIFY(MciWave::Delete(&tone.catcher, tone.id, 0, 1000));
        // Out of range, or backwards: refused, nothing changes.
        QVERIFY(!MciWave::Delete(&tone.catcher, tone.id, 0, 8001));
        QCOMPARE(MciWave::LastError(), kWaveErrOutOfRange);
        QVERIFY(!MciWave::Delete(&tone.catcher, tone.id, 500, 400));
        QVERIFY(MciWave::GetLength(&tone.catcher, tone.id, length));
        QCOMPARE(length, 8000u);
        QTRY_COMPARE(tone.catcher.received.size(), 2);
        QCOMPARE(tone.catcher.received[0], std::make_pair(MCI_NOTIFY_SUCCESSFUL, tone.id));

        const QString saved = tone.dir.filePath(QStringLiteral("saved.wav"));
        QVERIFY(MciWave::Save(&tone.catcher, tone.id, saved));
        const voicetest::WavHeader header = voicetest::ReadHeader(saved);
        QCOMPARE(header.sampleRate, 8000);
        QCOMPARE(header.bitsPerSample, 16);
        QCOMPARE(header.dataBytes, 8000 * 8 * 2);
        // The kept part is the middle of the tone, sample for sample.
        Waveform original;
        Waveform kept;
        QVERIFY(ReadWavFile(tone.path, original));
        QVERIFY(ReadWavFile(saved, kept));
        QVERIFY(kept.data == original.data.mid(8000 * 2, 8000 * 8 * 2));
        QCOMPARE(voicetest::Sha256(tone.path), sourceHash);

        QVERIFY(!MciWave::Save(&tone.catcher, tone.id, tone.dir.filePath(QStringLiteral("no/such/folder.wav"))));
        QCOMPARE(MciWave::LastError(), kWaveErrFileNotSaved);
    }

    void playEndsWithTheRightOutcome()
    {
        VOICE_NEEDS_SOX();
        VOICE_NEEDS_AUDIO();
        ToneDevice tone(3000);
        QVERIFY(tone.id != 0);
        WaveAudioDevice* device = WaveDevices::Find(tone.id);

        // Both bounds given: exactly that range, and a successful end.
        MciWave::Play(&tone.catcher, tone.id, 1000, 1300);
        QCOMPARE(MciWave::LastError(), 0u);
        QCOMPARE(device->PlayingFrames(), std::make_pair(qint64{8000}, qint64{10400}));
        QTRY_COMPARE_WITH_TIMEOUT(tone.catcher.received.size(), 1, 5000);
        QCOMPARE(tone.catcher.received[0], std::make_pair(MCI_NOTIFY_SUCCESSFUL, tone.id));

        // From the start with no end: the whole waveform; stopped, aborted.
        MciWave::Play(&tone.catcher, tone.id, 0, MciWave::kNotGiven);
        QCOMPARE(device->PlayingFrames(), std::make_pair(qint64{0}, qint64{24000}));
        QVERIFY(MciWave::Stop(&tone.catcher, tone.id));
        QTRY_COMPARE(tone.catcher.received.size(), 2);
        QCOMPARE(tone.catcher.received[1].first, MCI_NOTIFY_ABORTED);

        // A newer play supersedes the running one.
        MciWave::Play(&tone.catcher, tone.id, 0, 3000);
        MciWave::Play(&tone.catcher, tone.id, 2900, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(tone.catcher.received.size(), 4, 5000);
        QCOMPARE(tone.catcher.received[2].first, MCI_NOTIFY_SUPERSEDED);
        QCOMPARE(tone.catcher.received[3].first, MCI_NOTIFY_SUCCESSFUL);

        // An empty range ends at once, successfully; a range past the end
        // does not start.
        MciWave::Play(&tone.catcher, tone.id, 500, 500);
        QTRY_COMPARE(tone.catcher.received.size(), 5);
        QCOMPARE(tone.catcher.received[4].first, MCI_NOTIFY_SUCCESSFUL);
        MciWave::Play(&tone.catcher, tone.id, 0, 3001);
        QCOMPARE(MciWave::LastError(), kWaveErrOutOfRange);

        // Closing while playing ends the play as aborted; nothing follows.
        MciWave::Play(&tone.catcher, tone.id, 0, 3000);
        QVERIFY(MciWave::Close(&tone.catcher, tone.id));
        tone.id = 0;
        QTRY_COMPARE(tone.catcher.received.size(), 6);
        QCOMPARE(tone.catcher.received[5].first, MCI_NOTIFY_ABORTED);
    }

    void recordsFromTheDefaultInput()
    {
        VOICE_NEEDS_AUDIO();
        NotifyCatcher catcher;
        const MciWave::DeviceId id = MciWave::Open(&catcher, QString());
        QVERIFY(MciWave::SetRecordFormat(&catcher, id));
        MciWave::Record(&catcher, id);
        QCOMPARE(MciWave::LastError(), 0u);
        std::uint32_t length = 0;
        QTRY_VERIFY_WITH_TIMEOUT(MciWave::GetLength(&catcher, id, length) && length >= 500, 5000);
        // No format change under recorded samples.
        QVERIFY(!MciWave::SetRecordFormat(&catcher, id));
        QVERIFY(MciWave::Stop(&catcher, id));
        QTRY_COMPARE(catcher.received.size(), 1);
        QCOMPARE(catcher.received[0], std::make_pair(MCI_NOTIFY_ABORTED, id));
        // The sine source, not silence.
        QVERIFY(voicetest::Rms16(WaveDevices::Find(id)->Wave().data) > 1000);
        QVERIFY(MciWave::Close(&catcher, id));
    }

    void soundPlayerOnceLoopedAndStopped()
    {
        VOICE_NEEDS_SOX();
        VOICE_NEEDS_AUDIO();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("short.wav"));
        QVERIFY(voicetest::MakeTone(path, 200, 8000, 1,
                                    {QStringLiteral("-b"), QStringLiteral("8"), QStringLiteral("-e"),
                                     QStringLiteral("unsigned-integer")}));
        SoundPlayer player;
        QSignalSpy finished(&player, &SoundPlayer::finished);
        QVERIFY(player.Play(path, false));
        QVERIFY(player.IsPlaying());
        QVERIFY(finished.wait(5000));
        QVERIFY(!player.IsPlaying());

        // Looped, it is still playing well past its length, and the file
        // may go meanwhile.
        QVERIFY(player.Play(path, true));
        QVERIFY(QFile::remove(path));
        QTest::qWait(700);
        QVERIFY(player.IsPlaying());
        QCOMPARE(finished.size(), 1);
        player.Stop();
        QVERIFY(!player.IsPlaying());
        player.Stop();  // harmless when nothing plays
        QVERIFY(!player.Play(path, false));
    }

    // An 8000 Hz, 8-bit message goes to the output in the device's own
    // format, converted here: the server is never handed an 8000 Hz stream,
    // and what it plays is the message, at its length and level, without
    // the images above 4 kHz. Both players: the gain test's and the
    // trimming page's device.
    void theSinkGetsTheMessageAtItsOwnFormat_data()
    {
        QTest::addColumn<bool>("device");
        QTest::newRow("sound player") << false;
        QTest::newRow("wave device") << true;
    }
    void theSinkGetsTheMessageAtItsOwnFormat()
    {
        QFETCH(bool, device);
        VOICE_NEEDS_SOX();
        VOICE_NEEDS_AUDIO();
        if (QStandardPaths::findExecutable(QStringLiteral("parecord")).isEmpty())
            QSKIP("parecord is not installed");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("message.wav"));
        QVERIFY(voicetest::MakeTone(path, 400, 8000, 1,
                                    {QStringLiteral("-b"), QStringLiteral("8"), QStringLiteral("-e"),
                                     QStringLiteral("unsigned-integer")}));
        const QByteArray before = voicetest::Sha256(path);
        const QAudioFormat preferred = QMediaDevices::defaultAudioOutput().preferredFormat();
        QVERIFY(preferred.sampleRate() != 8000);

        SoundPlayer player;
        NotifyCatcher catcher;
        MciWave::DeviceId id = 0;
        HeardAtTheSink heard;
        RecordTheSink(
            dir.path(),
            [&] {
                if (device) {
                    id = MciWave::Open(&catcher, path);
                    MciWave::Play(&catcher, id, 0, MciWave::kNotGiven);
                    QCOMPARE(MciWave::LastError(), 0u);
                } else {
                    QVERIFY(player.Play(path, false));
                }
            },
            [&] { return device ? !catcher.received.isEmpty() : !player.IsPlaying(); }, heard);
        if (id != 0)
            QVERIFY(MciWave::Close(&catcher, id));
        QVERIFY(!heard.samples.empty());
        for (const QString& format : heard.streamFormats)
            QVERIFY2(!format.contains(QStringLiteral("8000Hz")), qPrintable(heard.streamFormats.join(u", ")));
        const QString ours = QStringLiteral("%1ch %2Hz").arg(preferred.channelCount()).arg(preferred.sampleRate());
        QVERIFY2(std::any_of(heard.streamFormats.begin(), heard.streamFormats.end(),
                             [&](const QString& f) { return f.endsWith(ours); }),
                 qPrintable(heard.streamFormats.join(u", ")));

        // Where the tone sounds: samples within 2 ms of one above 0.1 (the
        // half period of 440 Hz is 1.1 ms). A busy machine may leave a gap
        // in the output (or the recorder may drop a few milliseconds), but
        // nothing may be cut off or added: 0.4 s in all.
        const std::vector<double>& x = heard.samples;
        const std::size_t near = 88;
        std::vector<bool> loud(x.size(), false);
        for (std::size_t i = 0; i < x.size(); ++i)
            if (std::abs(x[i]) > 0.1)
                for (std::size_t j = i > near ? i - near : 0; j < std::min(x.size(), i + near + 1); ++j)
                    loud[j] = true;
        std::size_t total = 0, runFrom = 0, bestFrom = 0, bestLength = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (!loud[i])
                continue;
            if (i == 0 || !loud[i - 1])
                runFrom = i;
            ++total;
            if (i + 1 - runFrom > bestLength) {
                bestLength = i + 1 - runFrom;
                bestFrom = runFrom;
            }
        }
        const double seconds = double(total - 2 * near) / 44100;
        QVERIFY2(std::abs(seconds - 0.4) < 0.012, qPrintable(QString::number(seconds)));
        // The level of the file (SoX's "vol 0.5"), and nothing at 8000 -
        // 440 Hz, over the longest stretch without a gap.
        QVERIFY(bestLength > 44100 / 10);
        const std::size_t from = bestFrom + 441, to = bestFrom + bestLength - 441;
        const double level = Amplitude(x, 440, from, to);
        QVERIFY2(std::abs(20 * std::log10(level / 0.5)) < 0.2, qPrintable(QString::number(level)));
        const double image = Amplitude(x, 7560, from, to);
        QVERIFY2(20 * std::log10(image / level) < -60, qPrintable(QString::number(image / level)));
        // Played, never written.
        QCOMPARE(voicetest::Sha256(path), before);
    }
};

QTEST_GUILESS_MAIN(TestMciWave)
#include "test_mci_wave.moc"
