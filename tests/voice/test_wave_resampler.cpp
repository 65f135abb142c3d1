#include "Wave_resampler.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

namespace {

// A sine (or two added) at `rate` in the stored type, `channels` alike.
Waveform Sine(int rate, SampleType type, int channels, double seconds, double hz, double amplitude,
              double hz2 = 0, double amplitude2 = 0)
{
    Waveform wave;
    wave.format = {rate, channels, type};
    const auto frames = qint64(seconds * rate);
    wave.data.resize(frames * wave.format.BytesPerFrame());
    char* out = wave.data.data();
    for (qint64 i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        const double v = amplitude * std::sin(2 * std::numbers::pi * hz * t)
                         + amplitude2 * std::sin(2 * std::numbers::pi * hz2 * t);
        for (int c = 0; c < channels; ++c) {
            switch (type) {
            case SampleType::UInt8: *out++ = char(std::clamp<long>(std::lround(v * 128), -128, 127) + 128); break;
            case SampleType::Int16: {
                const auto s = std::int16_t(std::lround(v * 32767));
                std::memcpy(out, &s, 2);
                out += 2;
                break;
            }
            default: {
                const auto f = float(v);
                std::memcpy(out, &f, 4);
                out += 4;
                break;
            }
            }
        }
    }
    return wave;
}

QAudioFormat Format(int rate, int channels, QAudioFormat::SampleFormat type)
{
    QAudioFormat f;
    f.setSampleRate(rate);
    f.setChannelCount(channels);
    f.setSampleFormat(type);
    return f;
}

// One channel of the converted frames as doubles, full scale 1.
std::vector<double> Channel(const QByteArray& bytes, const QAudioFormat& f, int channel)
{
    std::vector<double> out;
    const int n = f.bytesPerSample();
    for (qsizetype at = qsizetype(channel) * n; at + n <= bytes.size(); at += f.bytesPerFrame()) {
        const char* p = bytes.constData() + at;
        switch (f.sampleFormat()) {
        case QAudioFormat::UInt8: out.push_back((std::uint8_t(*p) - 128) / 128.0); break;
        case QAudioFormat::Int16: {
            std::int16_t s;
            std::memcpy(&s, p, 2);
            out.push_back(s / 32768.0);
            break;
        }
        case QAudioFormat::Int32: {
            std::int32_t s;
            std::memcpy(&s, p, 4);
            out.push_back(s / 2147483648.0);
            break;
        }
        default: {
            float v;
            std::memcpy(&v, p, 4);
            out.push_back(v);
            break;
        }
        }
    }
    return out;
}

// The amplitude of the `hz` component over [from, to) (Goertzel-like
// correlation over whole samples; the span holds many periods).
double Amplitude(const std::vector<double>& x, int rate, double hz, std::size_t from, std::size_t to)
{
    double re = 0, im = 0;
    for (std::size_t i = from; i < to; ++i) {
        const double w = 2 * std::numbers::pi * hz * double(i) / rate;
        re += x[i] * std::cos(w);
        im += x[i] * std::sin(w);
    }
    return 2 * std::hypot(re, im) / double(to - from);
}

double Db(double ratio)
{
    return 20 * std::log10(std::max(ratio, 1e-12));
}

QByteArray ConvertAll(WaveResampler& r)
{
    QByteArray out(r.Frames() * r.Output().bytesPerFrame(), '\0');
    r.Convert(0, r.Frames(), out.data());
    return out;
}

} // namespace

class TestWaveResampler final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A message at the exchange's rate played on what devices ask for: the
    // tone keeps its level and length, and the images a plain hold or a
    // straight line between samples would leave above 4 kHz are gone.
    void messageAtTheDevicesFormat_data()
    {
        QTest::addColumn<int>("inRate");
        QTest::addColumn<int>("inType");
        QTest::addColumn<int>("outRate");
        QTest::addColumn<int>("outChannels");
        QTest::addColumn<int>("outType");
        QTest::addColumn<double>("hz");
        QTest::addColumn<double>("image");  // where the first image would be
        QTest::newRow("8 kHz 8-bit on 44.1 kHz stereo 16-bit")
            << 8000 << int(SampleType::UInt8) << 44100 << 2 << int(QAudioFormat::Int16) << 1000.0 << 7000.0;
        QTest::newRow("8 kHz 8-bit on 48 kHz stereo float")
            << 8000 << int(SampleType::UInt8) << 48000 << 2 << int(QAudioFormat::Float) << 3000.0 << 5000.0;
        QTest::newRow("8 kHz 16-bit on 48 kHz mono 32-bit")
            << 8000 << int(SampleType::Int16) << 48000 << 1 << int(QAudioFormat::Int32) << 300.0 << 7700.0;
        QTest::newRow("44.1 kHz recording on 48 kHz 6 channels")
            << 44100 << int(SampleType::Int16) << 48000 << 6 << int(QAudioFormat::Int16) << 1000.0 << 43100.0;
        QTest::newRow("8 kHz on an 8 kHz 8-bit device") << 8000 << int(SampleType::Int16) << 8000 << 1
                                                        << int(QAudioFormat::UInt8) << 1000.0 << 0.0;
    }
    void messageAtTheDevicesFormat()
    {
        QFETCH(int, inRate);
        QFETCH(int, inType);
        QFETCH(int, outRate);
        QFETCH(int, outChannels);
        QFETCH(int, outType);
        QFETCH(double, hz);
        QFETCH(double, image);
        const double amplitude = 0.7;
        const Waveform wave = Sine(inRate, SampleType(inType), 1, 1.5, hz, amplitude);
        const QAudioFormat format = Format(outRate, outChannels, QAudioFormat::SampleFormat(outType));
        WaveResampler r(wave, 0, wave.Frames(), format);
        QCOMPARE(r.Output(), format);
        // As long as the message, to the frame.
        QCOMPARE(r.Frames(), (wave.Frames() * outRate + inRate - 1) / inRate);
        const QByteArray out = ConvertAll(r);
        const std::vector<double> first = Channel(out, format, 0);
        QCOMPARE(qint64(first.size()), r.Frames());
        for (int c = 1; c < outChannels; ++c)
            QVERIFY(Channel(out, format, c) == first);
        // Away from the ends, where the kernel meets the silence outside.
        const std::size_t from = std::size_t(outRate / 10), to = first.size() - std::size_t(outRate / 10);
        const double level = Amplitude(first, outRate, hz, from, to);
        QVERIFY2(std::abs(Db(level / amplitude)) < 0.05, qPrintable(QString::number(Db(level / amplitude))));
        if (image > 0 && image < outRate / 2.0) {
            const double left = Amplitude(first, outRate, image, from, to);
            QVERIFY2(Db(left / amplitude) < -80, qPrintable(QString::number(Db(left / amplitude))));
        }
        // Nothing but the tone: what is left once it is taken out is the
        // source's own rounding (8 bits: about -50 dB).
        double residual = 0;
        double phaseRe = 0, phaseIm = 0;
        for (std::size_t i = from; i < to; ++i) {
            const double w = 2 * std::numbers::pi * hz * double(i) / outRate;
            phaseRe += first[i] * std::cos(w);
            phaseIm += first[i] * std::sin(w);
        }
        const double a = 2 * phaseRe / double(to - from), b = 2 * phaseIm / double(to - from);
        for (std::size_t i = from; i < to; ++i) {
            const double w = 2 * std::numbers::pi * hz * double(i) / outRate;
            const double e = first[i] - a * std::cos(w) - b * std::sin(w);
            residual += e * e;
        }
        const double rmsResidual = std::sqrt(residual / double(to - from));
        const double floor = SampleType(inType) == SampleType::UInt8 || outType == QAudioFormat::UInt8 ? -45 : -80;
        QVERIFY2(Db(rmsResidual / (amplitude / std::numbers::sqrt2)) < floor,
                 qPrintable(QString::number(Db(rmsResidual / (amplitude / std::numbers::sqrt2)))));
    }

    // Down to a lower rate, what the lower rate cannot hold is taken out
    // rather than folded back; the rest keeps its level.
    void downToALowerRate()
    {
        const Waveform wave = Sine(48000, SampleType::Float32, 1, 1.0, 1000, 0.4, 6000, 0.4);
        const QAudioFormat format = Format(8000, 1, QAudioFormat::Float);
        WaveResampler r(wave, 0, wave.Frames(), format);
        QCOMPARE(r.Frames(), qint64(8000));
        const std::vector<double> x = Channel(ConvertAll(r), format, 0);
        QVERIFY(std::abs(Db(Amplitude(x, 8000, 1000, 800, 7200) / 0.4)) < 0.05);
        // 6 kHz would come back as 2 kHz.
        QVERIFY(Db(Amplitude(x, 8000, 2000, 800, 7200) / 0.4) < -80);
    }

    // The same rate changes nothing but the type and the channels; two
    // channels to one is their mean; stored samples are only read.
    void sameRateChannelsAndTypes()
    {
        Waveform wave;
        wave.format = {8000, 1, SampleType::Int16};
        const std::int16_t mono[] = {0, 1000, -32768, 32767, -5};
        wave.data = QByteArray(reinterpret_cast<const char*>(mono), sizeof mono);
        const QByteArray before = wave.data;
        {
            const QAudioFormat f = Format(8000, 1, QAudioFormat::Int16);
            WaveResampler r(wave, 0, wave.Frames(), f);
            QCOMPARE(ConvertAll(r), before);
        }
        {
            const QAudioFormat f = Format(8000, 2, QAudioFormat::Float);
            WaveResampler r(wave, 1, 4, f);
            const QByteArray out = ConvertAll(r);
            QCOMPARE(Channel(out, f, 0), (std::vector<double>{1000 / 32768.0, -1.0, 32767 / 32768.0}));
            QCOMPARE(Channel(out, f, 1), Channel(out, f, 0));
        }
        Waveform stereo;
        stereo.format = {8000, 2, SampleType::UInt8};
        stereo.data = QByteArray("\x80\xC0\x00\x40", 4);  // (0, 0.5), (-1, -0.5)
        const QAudioFormat f = Format(8000, 1, QAudioFormat::Float);
        WaveResampler r(stereo, 0, 2, f);
        QCOMPARE(Channel(ConvertAll(r), f, 0), (std::vector<double>{0.25, -0.75}));
        QCOMPARE(wave.data, before);
    }

    // Asked for a piece at a time, in any order, the output is the same as
    // in one go; a range sounds the same wherever it lies.
    void piecesAndRanges()
    {
        const Waveform wave = Sine(8000, SampleType::UInt8, 1, 0.5, 440, 0.8);
        const QAudioFormat f = Format(44100, 2, QAudioFormat::Int16);
        WaveResampler whole(wave, 0, wave.Frames(), f);
        const QByteArray all = ConvertAll(whole);
        QByteArray pieces(all.size(), '\0');
        std::mt19937 random(7);
        std::vector<std::pair<qint64, qint64>> spans;
        for (qint64 at = 0; at < whole.Frames();) {
            const qint64 n = std::min<qint64>(1 + qint64(random() % 3000), whole.Frames() - at);
            spans.emplace_back(at, n);
            at += n;
        }
        std::shuffle(spans.begin(), spans.end(), random);
        for (const auto& [at, n] : spans)
            whole.Convert(at, n, pieces.data() + at * f.bytesPerFrame());
        QCOMPARE(pieces, all);

        // Frames 800..2400 (0.1..0.3 s): 0.2 s out, the same samples as
        // the range cut out of the file first.
        WaveResampler range(wave, 800, 2400, f);
        QCOMPARE(range.Frames(), qint64(8820));
        Waveform cut = wave;
        cut.data = wave.data.mid(800, 1600);
        WaveResampler alone(cut, 0, cut.Frames(), f);
        QCOMPARE(ConvertAll(range), ConvertAll(alone));
    }
};

QTEST_APPLESS_MAIN(TestWaveResampler)
#include "test_wave_resampler.moc"
