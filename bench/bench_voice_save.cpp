// Saving a voice message through the tool's chain against running the same
// two SoX commands by hand, and the memory that opening, cutting and saving a
// long recording takes.
//
//   bench_voice_save [--seconds N] [--runs N] [--memory-minutes N]
//
// Speed: a 60 s message (44.1 kHz, 16 bits, mono) on an open wave device is
// saved with VoiceChain::BuildVoiceFile (raw file, the gain step in the
// tool's own code, SoX's rate change, the 8-bit end, the length check and the
// move into place); the baseline runs the two plain SoX commands of a gain
// and a conversion, "sox raw gain gain -n +10" and "sox gain -r 8k -b 8 -c 1
// -t wav out -D", as child processes on the same raw file and waits for each. Runs alternate (9 of each by default); the medians are compared.
// Target: ratio under 1.15.
//
// Memory: a fresh process of this program opens a 10-minute recording, cuts a
// second from each end and saves it through the chain; its peak resident size
// above what it had before opening is compared with the waveform's size.
// Target: under three times.

#include "Mci_wave.h"
#include "Tick_clock.h"
#include "Voice_chain.h"
#include "Bench_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double kTargetRatio = 1.15;
constexpr double kTargetMemory = 3.0;
constexpr int kGain = 10;

bool MakeRecording(const QString& path, int seconds)
{
    // Speech-like enough for the gain step: a tone with a slow swell.
    return bench::Sox({QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-b"),
                QStringLiteral("16"), QStringLiteral("-c"), QStringLiteral("1"), path, QStringLiteral("synth"),
                QString::number(seconds), QStringLiteral("sine"), QStringLiteral("300-900"), QStringLiteral("tremolo"),
                QStringLiteral("0.5"), QStringLiteral("60"), QStringLiteral("vol"), QStringLiteral("0.3")});
}

// The child's side of the memory measurement: prints
// "<waveform bytes> <resident KiB before> <peak KiB after>".
int MemoryProbe(const QString& recording, const QString& target)
{
    SystemTickClock clock;
    VoiceChain chain(clock, QStringLiteral("sox"), QStringLiteral("sox"));
    const qint64 before = bench::StatusKib("VmRSS:");
    const MciWave::DeviceId device = MciWave::Open(nullptr, recording);
    std::uint32_t length = 0;
    if (device == 0 || !MciWave::GetLength(nullptr, device, length))
        return 1;
    const qint64 bytes = WaveDevices::Find(device)->Wave().data.size();
    if (!MciWave::Delete(nullptr, device, length - 1000, length) || !MciWave::Delete(nullptr, device, 0, 1000))
        return 1;
    if (!chain.BuildVoiceFile(device, kGain, target))
        return 1;
    const qint64 peak = bench::StatusKib("VmHWM:");
    MciWave::Close(nullptr, device);
    std::printf("%lld %lld %lld\n", static_cast<long long>(bytes), static_cast<long long>(before),
                static_cast<long long>(peak));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments[1] == QLatin1String("--memory-probe"))
        return MemoryProbe(arguments[2], arguments[3]);

    int seconds = 60;
    int runs = 9;
    int memoryMinutes = 10;
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QLatin1String("--seconds"))
            seconds = std::max(1, arguments[i + 1].toInt());
        else if (arguments[i] == QLatin1String("--runs"))
            runs = std::max(1, arguments[i + 1].toInt());
        else if (arguments[i] == QLatin1String("--memory-minutes"))
            memoryMinutes = std::max(1, arguments[i + 1].toInt());
    }

    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("message.wav"));
    if (!MakeRecording(recording, seconds)) {
        std::printf("bench_voice_save: sox could not make the recording; is it installed?\n");
        return 0;
    }

    // Speed.
    SystemTickClock clock;
    VoiceChain chain(clock, QStringLiteral("sox"), QStringLiteral("sox"));
    const MciWave::DeviceId device = MciWave::Open(nullptr, recording);
    const QString raw = dir.filePath(QStringLiteral("raw.wav"));
    const QString gain = dir.filePath(QStringLiteral("gain.wav"));
    if (device == 0 || !MciWave::Save(nullptr, device, raw)) {
        std::printf("bench_voice_save: the wave device could not open the recording\n");
        return 0;
    }
    std::vector<double> tool;
    std::vector<double> direct;
    std::vector<double> rawOnly;
    bool ok = true;
    for (int run = 0; run < runs && ok; ++run) {
        QElapsedTimer timer;
        timer.start();
        ok = MciWave::Save(nullptr, device, dir.filePath(QStringLiteral("raw-only.wav")));
        rawOnly.push_back(double(timer.nsecsElapsed()) / 1e6);

        timer.start();
        ok = ok && chain.BuildVoiceFile(device, kGain, dir.filePath(QStringLiteral("tool.wav")));
        tool.push_back(double(timer.nsecsElapsed()) / 1e6);

        timer.start();
        ok = ok
             && bench::Sox({raw, gain, QStringLiteral("gain"), QStringLiteral("-n"), QStringLiteral("+%1").arg(kGain)})
             && bench::Sox({gain, QStringLiteral("-r"), QStringLiteral("8k"), QStringLiteral("-b"), QStringLiteral("8"),
                     QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-t"), QStringLiteral("wav"),
                     dir.filePath(QStringLiteral("direct.wav")), QStringLiteral("-D")});
        direct.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    MciWave::Close(nullptr, device);
    if (!ok) {
        std::printf("bench_voice_save: a run failed\n");
        return 0;
    }
    std::printf("save a %d s message, %d runs each\n", seconds, runs);
    for (int run = 0; run < runs; ++run)
        std::printf("  run %d: tool %.1f ms, sox by hand %.1f ms\n", run + 1, tool[std::size_t(run)],
                    direct[std::size_t(run)]);
    const double ratio = bench::Median(tool) / bench::Median(direct);
    std::printf("median: tool %.1f ms (writing the raw file alone: %.1f ms), sox by hand %.1f ms, ratio %.3f "
                "(target under %.2f)\n",
                bench::Median(tool), bench::Median(rawOnly), bench::Median(direct), ratio, kTargetRatio);
    if (ratio >= kTargetRatio)
        std::printf("TARGET MISSED: save ratio %.3f\n", ratio);

    // Memory, in a fresh process.
    const QString longRecording = dir.filePath(QStringLiteral("long.wav"));
    if (!MakeRecording(longRecording, memoryMinutes * 60)) {
        std::printf("bench_voice_save: sox could not make the long recording\n");
        return 0;
    }
    QProcess probe;
    probe.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--memory-probe"), longRecording, dir.filePath(QStringLiteral("long-out.wav"))});
    if (!probe.waitForFinished(600000) || probe.exitCode() != 0) {
        std::printf("bench_voice_save: the memory probe failed\n");
        return 0;
    }
    const QList<QByteArray> figures = probe.readAllStandardOutput().trimmed().split(' ');
    if (figures.size() != 3) {
        std::printf("bench_voice_save: the memory probe said nothing useful\n");
        return 0;
    }
    const double waveform = figures[0].toDouble();
    const double grown = (figures[2].toDouble() - figures[1].toDouble()) * 1024.0;
    const double times = grown / waveform;
    std::printf("open, cut and save a %d-minute recording: waveform %.1f MB, peak resident growth %.1f MB, "
                "%.2f times the waveform (target under %.1f)\n",
                memoryMinutes, waveform / 1e6, grown / 1e6, times, kTargetMemory);
    if (times >= kTargetMemory)
        std::printf("TARGET MISSED: memory %.2f times the waveform\n", times);
    return 0;
}
