// The waveform picture of the trimming page: the peak envelope of a long
// recording, computed off the main thread, against one plain pass over the
// same samples; and the memory that opening the file and computing it takes.
//
//   bench_voice_envelope [--minutes N] [--runs N]
//
// Speed: a 10-minute recording (44.1 kHz, 16 bits, stereo) is read once;
// then EnvelopeWorker computes its envelope (request until the result is
// delivered on the main thread), and the baseline finds the highest sample
// magnitude in one loop over the same data. Runs alternate (5 of each by
// default); the medians are compared. Target: the envelope under 0.5 s.
//
// Memory: a fresh process of this program reads the recording and computes
// its envelope; its peak resident size above what it had before reading is
// compared with the waveform's size. Target: under 1.5 times.

#include "Wav_file.h"
#include "Wave_envelope.h"
#include "Bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr double kTargetSeconds = 0.5;
constexpr double kTargetMemory = 1.5;

bool MakeRecording(const QString& path, int minutes)
{
    QProcess sox;
    sox.setStandardOutputFile(QProcess::nullDevice());
    sox.setStandardErrorFile(QProcess::nullDevice());
    sox.start(QStringLiteral("sox"),
              {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-b"),
               QStringLiteral("16"), QStringLiteral("-c"), QStringLiteral("2"), path, QStringLiteral("synth"),
               QString::number(minutes * 60), QStringLiteral("sine"), QStringLiteral("300-900"),
               QStringLiteral("tremolo"), QStringLiteral("0.5"), QStringLiteral("60"), QStringLiteral("vol"),
               QStringLiteral("0.3")});
    return sox.waitForFinished(600000) && sox.exitStatus() == QProcess::NormalExit && sox.exitCode() == 0;
}

// As the window gets it: asked for, computed on a pool thread, delivered by
// the event loop.
std::shared_ptr<const WaveEnvelope> Envelope(const Waveform& wave)
{
    EnvelopeWorker worker;
    std::shared_ptr<const WaveEnvelope> result;
    QEventLoop loop;
    QObject::connect(&worker, &EnvelopeWorker::ready, &loop, [&](std::shared_ptr<const WaveEnvelope> envelope) {
        result = std::move(envelope);
        loop.quit();
    });
    worker.Request(wave);
    loop.exec();
    return result;
}

// The child's side of the memory measurement: prints
// "<waveform bytes> <resident KiB before> <peak KiB after>".
int MemoryProbe(const QString& recording)
{
    const qint64 before = bench::StatusKib("VmRSS:");
    Waveform wave;
    if (!ReadWavFile(recording, wave))
        return 1;
    const auto envelope = Envelope(wave);
    if (!envelope || envelope->Columns() == 0)
        return 1;
    const qint64 peak = bench::StatusKib("VmHWM:");
    std::printf("%lld %lld %lld\n", static_cast<long long>(wave.data.size()), static_cast<long long>(before),
                static_cast<long long>(peak));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--memory-probe"))
        return MemoryProbe(arguments[2]);

    int minutes = 10;
    int runs = 5;
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QLatin1String("--minutes"))
            minutes = std::max(1, arguments[i + 1].toInt());
        else if (arguments[i] == QLatin1String("--runs"))
            runs = std::max(1, arguments[i + 1].toInt());
    }

    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("long.wav"));
    if (!MakeRecording(recording, minutes)) {
        std::printf("bench_voice_envelope: sox could not make the recording; is it installed?\n");
        return 0;
    }
    Waveform wave;
    if (!ReadWavFile(recording, wave)) {
        std::printf("bench_voice_envelope: the recording could not be read\n");
        return 0;
    }

    std::vector<double> tool;
    std::vector<double> plain;
    long long sink = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const auto envelope = Envelope(wave);
        tool.push_back(double(timer.nsecsElapsed()) / 1e6);
        sink += envelope ? envelope->Columns() : 0;

        timer.start();
        const auto* samples = reinterpret_cast<const qint16*>(wave.data.constData());
        const qsizetype count = wave.data.size() / 2;
        int highest = 0;
        for (qsizetype i = 0; i < count; ++i)
            highest = std::max(highest, std::abs(int(samples[i])));
        plain.push_back(double(timer.nsecsElapsed()) / 1e6);
        sink += highest;
    }
    std::printf("envelope of a %d-minute recording, 44.1 kHz, 16 bits, stereo (%.1f MB), %d runs each\n", minutes,
                double(wave.data.size()) / 1e6, runs);
    for (int run = 0; run < runs; ++run)
        std::printf("  run %d: envelope %.1f ms, one plain pass %.1f ms\n", run + 1, tool[std::size_t(run)],
                    plain[std::size_t(run)]);
    const double seconds = bench::Median(tool) / 1000.0;
    std::printf("median: envelope %.1f ms, one plain pass %.1f ms, ratio %.2f; target under %.0f ms%s\n",
                bench::Median(tool), bench::Median(plain), bench::Median(tool) / std::max(bench::Median(plain), 0.001), kTargetSeconds * 1000,
                sink == 0 ? " (nothing computed?)" : "");
    if (seconds >= kTargetSeconds)
        std::printf("TARGET MISSED: envelope %.3f s\n", seconds);
    wave = Waveform();

    QProcess probe;
    probe.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory-probe"), recording});
    if (!probe.waitForFinished(600000) || probe.exitCode() != 0) {
        std::printf("bench_voice_envelope: the memory probe failed\n");
        return 0;
    }
    const QList<QByteArray> figures = probe.readAllStandardOutput().trimmed().split(' ');
    if (figures.size() != 3) {
        std::printf("bench_voice_envelope: the memory probe said nothing useful\n");
        return 0;
    }
    const double waveform = figures[0].toDouble();
    const double grown = (figures[2].toDouble() - figures[1].toDouble()) * 1024.0;
    const double times = grown / waveform;
    std::printf("read and compute the envelope: waveform %.1f MB, peak resident growth %.1f MB, %.2f times the "
                "waveform (target under %.1f)\n",
                waveform / 1e6, grown / 1e6, times, kTargetMemory);
    if (times >= kTargetMemory)
        std::printf("TARGET MISSED: memory %.2f times the waveform\n", times);
    return 0;
}
