/*
 * Round-trips sound files made by sox through ReadWavFile and WriteWavFile, and checks the
 * arithmetic that turns milliseconds into frames. The two table-driven tests take their rows from
 * the matching _data function and run once per row, fetching the columns by name. A Waveform is
 * what passes between reader and writer: the format read from the source decides how the copy is
 * saved. Files are made in a QTemporaryDir local to the function, so no test relies on what
 * another left behind.
 */
#include "Voice_fixture.h"
#include "Wav_file.h"

#include <QTemporaryDir>
#include <QTest>

// Lets the enum travel through a QTest column, which stores its values by meta-type.
Q_DECLARE_METATYPE(SampleType)

class TestWavFile final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this before the test functions and their data functions, so the check for sox
    // also covers badFiles_data, which calls sox while building its rows.
    void initTestCase() { VOICE_NEEDS_SOX(); }

    void formatsOpenAndSaveBackUnchanged_data()
    {
        QTest::addColumn<QStringList>("encoding");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<SampleType>("type");
        // A tag of -1 means the saved header's tag is not compared. The bits are those of the
        // saved copy, which differ from the source's where the reader converts the encoding.
        QTest::addColumn<int>("savedTag");
        QTest::addColumn<int>("savedBits");
        const QString b = QStringLiteral("-b"), e = QStringLiteral("-e");
        const QString sint = QStringLiteral("signed-integer"), fp = QStringLiteral("floating-point");
        QTest::newRow("8-bit unsigned mono 8 kHz") << QStringList{b, QStringLiteral("8"), e, QStringLiteral("unsigned-integer")}
                                                   << 8000 << 1 << SampleType::UInt8 << 1 << 8;
        QTest::newRow("16-bit mono 44.1 kHz") << QStringList{b, QStringLiteral("16"), e, sint} << 44100 << 1
                                              << SampleType::Int16 << 1 << 16;
        QTest::newRow("16-bit stereo 22.05 kHz") << QStringList{b, QStringLiteral("16"), e, sint} << 22050 << 2
                                                 << SampleType::Int16 << 1 << 16;
        // 24 and 32 bits and float: sox and libsndfile may write either
        // the plain or the extensible header; the tag is not compared.
        QTest::newRow("24-bit mono 48 kHz") << QStringList{b, QStringLiteral("24"), e, sint} << 48000 << 1
                                            << SampleType::Int24 << -1 << 24;
        QTest::newRow("32-bit stereo 16 kHz") << QStringList{b, QStringLiteral("32"), e, sint} << 16000 << 2
                                              << SampleType::Int32 << -1 << 32;
        // Shares its 32 bits with the integer row above and has no tag to compare, so the sample
        // type is what tells the two apart.
        QTest::newRow("float mono 11.025 kHz") << QStringList{b, QStringLiteral("32"), e, fp} << 11025 << 1
                                               << SampleType::Float32 << -1 << 32;
        QTest::newRow("double mono 8 kHz") << QStringList{b, QStringLiteral("64"), e, fp} << 8000 << 1
                                           << SampleType::Float64 << -1 << 64;
        // Encodings the device does not keep are opened as 16-bit PCM.
        QTest::newRow("A-law mono 8 kHz") << QStringList{e, QStringLiteral("a-law")} << 8000 << 1
                                          << SampleType::Int16 << 1 << 16;
        QTest::newRow("IMA ADPCM mono 8 kHz") << QStringList{e, QStringLiteral("ima-adpcm")} << 8000 << 1
                                              << SampleType::Int16 << 1 << 16;
    }

    // The path is source file, Waveform, saved file, second Waveform. Comparing both waveforms
    // byte by byte shows that saving neither rescales nor converts the samples, whatever their
    // type.
    void formatsOpenAndSaveBackUnchanged()
    {
        QFETCH(QStringList, encoding);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(SampleType, type);
        QFETCH(int, savedTag);
        QFETCH(int, savedBits);

        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source.wav"));
        QVERIFY(voicetest::MakeTone(source, 1500, rate, channels, encoding));
        // Taken before the first read, so the last comparison covers the reading and the writing
        // alike.
        const QByteArray sourceHash = voicetest::Sha256(source);

        Waveform wave;
        QVERIFY(ReadWavFile(source, wave));
        QCOMPARE(wave.format.sampleRate, rate);
        QCOMPARE(wave.format.channels, channels);
        QCOMPARE(wave.format.sampleType, type);
        // ADPCM comes in whole blocks; everything else to the frame.
        QVERIFY2(qAbs(wave.Frames() - qint64(rate) * 3 / 2) <= 1024, qPrintable(QString::number(wave.Frames())));
        // At 8 kHz the 1024 frames allowed above are 128 ms, so this limit of 100 ms either way is
        // the tighter one. At 48 kHz they are about 21 ms, and the frame count is the stricter
        // check.
        QVERIFY(wave.LengthMs() >= 1400 && wave.LengthMs() <= 1600);

        const QString saved = dir.filePath(QStringLiteral("saved.wav"));
        QVERIFY(WriteWavFile(saved, wave));
        const voicetest::WavHeader header = voicetest::ReadHeader(saved);
        QVERIFY(header.riffWave);
        if (savedTag >= 0)
            QCOMPARE(header.formatTag, savedTag);
        QCOMPARE(header.bitsPerSample, savedBits);
        QCOMPARE(header.channels, channels);
        QCOMPARE(header.sampleRate, rate);
        // The header must declare exactly the bytes held in memory: 12000 frames of 16-bit mono,
        // for example, are 24000 bytes.
        QCOMPARE(header.dataBytes, qint64(wave.data.size()));

        Waveform again;
        QVERIFY(ReadWavFile(saved, again));
        QVERIFY(again.format == wave.format);
        QVERIFY(again.data == wave.data);
        QCOMPARE(voicetest::Sha256(source), sourceHash);
    }

    void lengthsAndPositions()
    {
        Waveform wave;
        wave.format = WaveFormat{44100, 1, SampleType::Int16};
        wave.data.resize(441001 * 2);  // 10 000 ms and one frame
        // 441001 * 1000 / 44100 is 10000.02, cut to 10000. Turning 10000 back by the rate alone
        // would give frame 441000 and lose the last one, which is why the length has to count as
        // the end.
        QCOMPARE(wave.LengthMs(), 10000u);
        QCOMPARE(wave.FrameAt(0), 0);
        QCOMPARE(wave.FrameAt(1000), 44100);
        // The length itself, and anything past it, is the very end.
        QCOMPARE(wave.FrameAt(10000), 441001);
        // The largest 32-bit position must be held to the end, not overflow into some earlier
        // frame.
        QCOMPARE(wave.FrameAt(0xFFFFFFFFu), 441001);
        // Less than a millisecond: position 0 is the start, not the end.
        wave.data.resize(20 * 2);
        // 20 frames at 44100 Hz are about 0.45 ms, cut to 0, so here position 0 equals the length
        // and the rule for the start has to win.
        QCOMPARE(wave.LengthMs(), 0u);
        QCOMPARE(wave.FrameAt(0), 0);
    }

    void badFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<int>("frames");

        // The rows keep the bytes, not the paths, so this folder may go when the function returns.
        QTemporaryDir dir;
        const QString tone = dir.filePath(QStringLiteral("tone.wav"));
        QVERIFY(voicetest::MakeTone(tone, 1000, 8000, 1, {QStringLiteral("-b"), QStringLiteral("16")}));
        QFile file(tone);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray wav = file.readAll();
        const QString aiff = dir.filePath(QStringLiteral("tone.aiff"));
        // sox picks the container from the file name's extension, so the same tone becomes an
        // AIFF.
        QVERIFY(voicetest::RunSox({tone, aiff}));
        QFile aiffFile(aiff);
        QVERIFY(aiffFile.open(QIODevice::ReadOnly));

        QTest::newRow("empty") << QByteArray() << false << 0;
        // 28 bytes repeated 40 times make 1120, far more than a WAV header, so being too short
        // cannot be the reason for refusal.
        QTest::newRow("text") << QByteArray("This is not a sound at all.\n").repeated(40) << false << 0;
        // 30 bytes end inside the format chunk of a 44-byte header, before any sample.
        QTest::newRow("header cut short") << wav.left(30) << false << 0;
        // The header promises a second; the frames that are there open.
        QTest::newRow("data cut in half") << wav.left(44 + 8000) << true << 4000;
        // 8001 bytes hold 4000 whole two-byte samples and one odd byte, which must not count as a
        // frame.
        QTest::newRow("data cut mid-sample") << wav.left(44 + 8001) << true << 4000;
        QTest::newRow("AIFF, not WAV") << aiffFile.readAll() << false << 0;
    }

    void badFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, opens);
        QFETCH(int, frames);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("input.wav"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Writes out the buffered bytes before the reader opens the file by its path.
        file.close();

        Waveform wave;
        // A marker value: a refused file must leave the caller's waveform as it was.
        wave.data = "untouched";
        QCOMPARE(ReadWavFile(path, wave), opens);
        if (opens)
            QCOMPARE(wave.Frames(), frames);
        else
            QCOMPARE(wave.data, QByteArray("untouched"));
        QVERIFY(!ReadWavFile(dir.filePath(QStringLiteral("missing.wav")), wave));
    }

    void writeFailsWithoutFolder()
    {
        Waveform wave;
        // Some sound to write, so the failure comes from the folder and not from an empty
        // waveform.
        wave.data.resize(200);
        QVERIFY(!WriteWavFile(QStringLiteral("/nonexistent-folder/x.wav"), wave));
    }
};

// Needs no widgets, so the tests run without a display.
QTEST_GUILESS_MAIN(TestWavFile)
#include "test_wav_file.moc"
