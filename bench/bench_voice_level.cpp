// How the gain step sounds: the tool's chain against the two plain SoX
// commands ("sox raw gain gain -n +N", then "sox gain -r 8k -b 8 -c 1 out
// -D"), both measured in the same run on the same sources.
//
//   bench_voice_level [--seconds N]
//
// Sources (44.1 kHz, 16 bits, mono unless said): a 1 kHz and a 100 Hz sine
// at -6 dBFS; a speech-like signal (pink noise, swelling and fading four
// times a second); the same with a 12 % DC offset; a 32-bit float 440 Hz
// sine whose peak is 4.0 (12 dB above full scale). Each is made at
// +0/+6/+12/+20/+30 dB into the exchange's 8-bit format, and the 8-bit
// result is measured: THD+N of the sines (everything but the fitted sine,
// against it, over the steady middle), the speech's RMS gain against its
// own +0 dB result, the DC signal's mean sample (silence is 128), and the
// samples at 0 or 255 over all results. A voiced sound (a 120 Hz buzz through
// two formants, in syllables) is shown for comparison: its loudness can grow
// only as far as its syllables' envelope is flattened (about 4 dB), so the
// louder target is not applied to it.
//
// Targets: THD+N at most 1 % for the steady sines at every gain; speech at
// +12 dB at least 6 dB louder (RMS); the DC signal's mean within 1 of 128;
// no sample at 0 or 255.

#include "Bench_support.h"
#include "Mci_wave.h"
#include "Tick_clock.h"
#include "Voice_chain.h"
#include "Wav_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

constexpr int kGains[] = {0, 6, 12, 20, 30};
constexpr double kTargetThdN = 1.0;
constexpr double kTargetSpeechDb = 6.0;
constexpr double kTargetDcMean = 1.0;

struct Source final
{
    const char* name;
    QStringList format;  // SoX's output options
    QStringList synth;   // after "synth SECONDS"
    double frequency;    // the sine's, 0 for the others
    bool louderTarget = true;  // the +12 dB target applies
};

// The 8-bit samples of a result, centred: -128 to 127.
std::vector<double> Samples(const QString& path)
{
    Waveform wave;
    std::vector<double> out;
    if (!ReadWavFile(path, wave) || wave.format.sampleType != SampleType::UInt8)
        return out;
    for (const char c : wave.data)
        out.push_back(double(static_cast<std::uint8_t>(c)) - 128);
    return out;
}

// Least squares fit of a sine of the known frequency plus a constant over
// the steady middle (a quarter second off each end); THD+N in percent.
double ThdN(const std::vector<double>& x, double frequency)
{
    const std::size_t skip = 2000;
    if (x.size() < 3 * skip)
        return -1;
    double ss = 0, cc = 0, sc = 0, sx = 0, cx = 0, s1 = 0, c1 = 0, n = 0, x1 = 0;
    for (std::size_t i = skip; i + skip < x.size(); ++i) {
        const double w = 2 * std::numbers::pi * frequency * double(i) / 8000;
        const double s = std::sin(w), c = std::cos(w);
        ss += s * s, cc += c * c, sc += s * c, sx += s * x[i], cx += c * x[i];
        s1 += s, c1 += c, n += 1, x1 += x[i];
    }
    // Solve the 3x3 normal equations by Cramer's rule.
    const double m[3][3] = {{ss, sc, s1}, {sc, cc, c1}, {s1, c1, n}};
    const double v[3] = {sx, cx, x1};
    const auto det = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0])
               + a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det(m);
    double coef[3];
    for (int k = 0; k < 3; ++k) {
        double t[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                t[r][c] = c == k ? v[r] : m[r][c];
        coef[k] = det(t) / d;
    }
    double residual = 0, fundamental = 0;
    for (std::size_t i = skip; i + skip < x.size(); ++i) {
        const double w = 2 * std::numbers::pi * frequency * double(i) / 8000;
        const double sine = coef[0] * std::sin(w) + coef[1] * std::cos(w);
        residual += std::pow(x[i] - sine - coef[2], 2);
        fundamental += sine * sine;
    }
    return fundamental > 0 ? 100 * std::sqrt(residual / fundamental) : -1;
}

double Rms(const std::vector<double>& x)
{
    double sum = 0;
    for (const double v : x)
        sum += v * v;
    return x.empty() ? 0 : std::sqrt(sum / double(x.size()));
}

double Mean(const std::vector<double>& x)
{
    double sum = 0;
    for (const double v : x)
        sum += v;
    return x.empty() ? 0 : sum / double(x.size()) + 128;
}

qint64 AtTheEnds(const std::vector<double>& x)
{
    qint64 count = 0;
    for (const double v : x)
        count += (v <= -128 || v >= 127) ? 1 : 0;
    return count;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    int seconds = 3;
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QLatin1String("--seconds"))
            seconds = std::max(2, arguments[i + 1].toInt());
    }
    const QStringList pcm16{QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"), QStringLiteral("1"),
                            QStringLiteral("-b"), QStringLiteral("16")};
    const QStringList float32{QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"), QStringLiteral("1"),
                              QStringLiteral("-e"), QStringLiteral("floating-point"), QStringLiteral("-b"),
                              QStringLiteral("32")};
    const QStringList speech{QStringLiteral("pinknoise"), QStringLiteral("tremolo"), QStringLiteral("4"),
                             QStringLiteral("90"), QStringLiteral("vol"), QStringLiteral("0.3")};
    const Source sources[] = {
        {"1 kHz sine", pcm16, {QStringLiteral("sine"), QStringLiteral("1000"), QStringLiteral("vol"), QStringLiteral("0.5")}, 1000},
        {"100 Hz sine", pcm16, {QStringLiteral("sine"), QStringLiteral("100"), QStringLiteral("vol"), QStringLiteral("0.5")}, 100},
        {"speech-like", pcm16, speech, 0},
        {"speech-like, 12 % DC", pcm16, speech + QStringList{QStringLiteral("dcshift"), QStringLiteral("0.12")}, 0},
        // A voiced sound: a 120 Hz buzz through two formants, in syllables.
        {"voiced, 120 Hz buzz", pcm16,
         {QStringLiteral("sawtooth"), QStringLiteral("120"), QStringLiteral("equalizer"), QStringLiteral("700"),
          QStringLiteral("2q"), QStringLiteral("+12"), QStringLiteral("equalizer"), QStringLiteral("1200"),
          QStringLiteral("3q"), QStringLiteral("+9"), QStringLiteral("tremolo"), QStringLiteral("4"),
          QStringLiteral("90"), QStringLiteral("vol"), QStringLiteral("0.1")},
         0, false},
        // SoX's own float writer would clip: made at 0.25 and scaled by 4 below.
        {"float sine, peak 4.0", float32, {QStringLiteral("sine"), QStringLiteral("440"), QStringLiteral("vol"), QStringLiteral("0.25")}, 440},
    };

    QTemporaryDir dir;
    SystemTickClock clock;
    VoiceChain chain(clock, QStringLiteral("sox"), QStringLiteral("sox"));
    bool missed = false;
    qint64 endsTool = 0, endsSox = 0;
    int index = 0;
    std::printf("%-22s %5s  %-24s  %-24s\n", "source", "gain", "tool", "plain sox");
    for (const Source& source : sources) {
        const QString in = dir.filePath(QStringLiteral("in%1.wav").arg(++index));
        if (!bench::Sox(QStringList{QStringLiteral("-R"), QStringLiteral("-n")} + source.format
                 + QStringList{in, QStringLiteral("synth"), QString::number(seconds)} + source.synth)) {
            std::printf("bench_voice_level: sox could not make the sources; is it installed?\n");
            return 0;
        }
        if (source.format == float32) {
            Waveform wave;
            ReadWavFile(in, wave);
            auto* samples = reinterpret_cast<float*>(wave.data.data());
            for (qint64 i = 0; i < wave.data.size() / 4; ++i)
                samples[i] *= 16;
            WriteWavFile(in, wave);
        }
        const MciWave::DeviceId device = MciWave::Open(nullptr, in);
        if (device == 0) {
            std::printf("bench_voice_level: the wave device could not open %s\n", source.name);
            return 0;
        }
        double toolZero = 0, soxZero = 0;
        for (const int gain : kGains) {
            const QString toolOut = dir.filePath(QStringLiteral("tool.wav"));
            const QString soxGain = dir.filePath(QStringLiteral("gain.wav"));
            const QString soxOut = dir.filePath(QStringLiteral("sox.wav"));
            if (!chain.BuildVoiceFile(device, gain, toolOut)
                || !bench::Sox({in, soxGain, QStringLiteral("gain"), QStringLiteral("-n"), QStringLiteral("+%1").arg(gain)})
                || !bench::Sox({soxGain, QStringLiteral("-r"), QStringLiteral("8k"), QStringLiteral("-b"), QStringLiteral("8"),
                         QStringLiteral("-c"), QStringLiteral("1"), soxOut, QStringLiteral("-D")})) {
                std::printf("bench_voice_level: a run failed on %s: %s\n", source.name,
                            qPrintable(chain.LastToolOutput()));
                return 0;
            }
            const std::vector<double> tool = Samples(toolOut);
            const std::vector<double> sox = Samples(soxOut);
            endsTool += AtTheEnds(tool);
            endsSox += AtTheEnds(sox);
            char toolText[64], soxText[64];
            if (source.frequency > 0) {
                const double t = ThdN(tool, source.frequency), s = ThdN(sox, source.frequency);
                std::snprintf(toolText, sizeof toolText, "THD+N %6.2f %%", t);
                std::snprintf(soxText, sizeof soxText, "THD+N %6.2f %%", s);
                if (t > kTargetThdN) {
                    std::printf("TARGET MISSED: THD+N %.2f %% of the %s at +%d dB\n", t, source.name, gain);
                    missed = true;
                }
            } else {
                const double t = Rms(tool), s = Rms(sox);
                if (gain == 0)
                    toolZero = t, soxZero = s;
                const double tm = Mean(tool), sm = Mean(sox);
                std::snprintf(toolText, sizeof toolText, "RMS %+5.1f dB, mean %5.1f", 20 * std::log10(t / toolZero), tm);
                std::snprintf(soxText, sizeof soxText, "RMS %+5.1f dB, mean %5.1f", 20 * std::log10(s / soxZero), sm);
                if (std::abs(tm - 128) > kTargetDcMean) {
                    std::printf("TARGET MISSED: mean sample %.1f of the %s at +%d dB\n", tm, source.name, gain);
                    missed = true;
                }
                if (source.louderTarget && gain == 12 && 20 * std::log10(t / toolZero) < kTargetSpeechDb) {
                    std::printf("TARGET MISSED: the %s at +12 dB only %.1f dB louder\n", source.name,
                                20 * std::log10(t / toolZero));
                    missed = true;
                }
            }
            std::printf("%-22s %+4d  %-24s  %-24s\n", source.name, gain, toolText, soxText);
        }
        MciWave::Close(nullptr, device);
    }
    std::printf("samples at 0 or 255 over all results: tool %lld, plain sox %lld\n", static_cast<long long>(endsTool),
                static_cast<long long>(endsSox));
    if (endsTool > 0) {
        std::printf("TARGET MISSED: %lld samples at 0 or 255\n", static_cast<long long>(endsTool));
        missed = true;
    }
    if (!missed)
        std::printf("all targets met\n");
    return 0;
}
