#include "Gain_stage.h"

#include "Wav_file.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <numbers>

DcBlocker::DcBlocker(double sampleRate, double cutoffHz)
{
    // The audio cookbook's high-pass with Q = 1/sqrt(2).
    const double w = 2 * std::numbers::pi * std::min(cutoffHz, sampleRate / 4) / sampleRate;
    const double alpha = std::sin(w) / std::numbers::sqrt2;
    const double cosw = std::cos(w);
    const double a0 = 1 + alpha;
    b0_ = (1 + cosw) / 2 / a0;
    b1_ = -(1 + cosw) / a0;
    b2_ = b0_;
    a1_ = -2 * cosw / a0;
    a2_ = (1 - alpha) / a0;
}

void DcBlocker::Prime(double level)
{
    x1_ = x2_ = level;
    y1_ = y2_ = 0;
}

double DcBlocker::Process(double x)
{
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
}

BandLimiter::BandLimiter(double sampleRate, double cutoffHz)
{
    pass_ = cutoffHz >= sampleRate * 0.45;
    const double w = 2 * std::numbers::pi * std::min(cutoffHz, sampleRate * 0.45) / sampleRate;
    const double cosw = std::cos(w);
    // The two sections' Q of a fourth-order Butterworth filter.
    const double qs[2] = {0.54119610, 1.30656296};
    for (int i = 0; i < 2; ++i) {
        const double alpha = std::sin(w) / (2 * qs[i]);
        const double a0 = 1 + alpha;
        Section& s = sections_[i];
        s.b0 = (1 - cosw) / 2 / a0;
        s.b1 = (1 - cosw) / a0;
        s.b2 = s.b0;
        s.a1 = -2 * cosw / a0;
        s.a2 = (1 - alpha) / a0;
    }
}

double BandLimiter::Process(double x)
{
    if (pass_)
        return x;
    for (Section& s : sections_) {
        const double y = s.b0 * x + s.b1 * s.x1 + s.b2 * s.x2 - s.a1 * s.y1 - s.a2 * s.y2;
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = y;
        x = y;
    }
    return x;
}

PeakLimiter::PeakLimiter(double sampleRate, double ceiling)
    : ceiling_(ceiling), attack_(std::max(1, int(std::lround(kAttackMs * sampleRate / 1000)))),
      window_(attack_ + int(std::lround(kHoldMs * sampleRate / 1000))),
      release_(1 - std::exp(-1000.0 / (kReleaseMs * sampleRate))),
      fastRelease_(1 - std::exp(-1000.0 / (kFastReleaseMs * sampleRate))),
      baseFollow_(1 - std::exp(-1000.0 / (kBaseMs * sampleRate))),
      ramp_(static_cast<std::size_t>(attack_), 1.0), rampSum_(attack_),
      delay_(static_cast<std::size_t>(attack_), 0.0)
{
}

double PeakLimiter::Process(double x, double judged)
{
    // The gain this sample needs, and the least one needed over the window
    // that ends here: it covers the attack ahead of the delayed sample.
    const double magnitude = std::abs(judged);
    const double needed = magnitude > ceiling_ ? ceiling_ / magnitude : 1.0;
    while (!minima_.empty() && minima_.back().second >= needed)
        minima_.pop_back();
    minima_.emplace_back(n_, needed);
    while (minima_.front().first <= n_ - window_)
        minima_.pop_front();
    // Falls at once to what is needed, rises no faster than the release:
    // quickly back to the gain of the last half second (a single peak's
    // dip is short), slowly above it.
    if (held_ < 1) {
        // The step of an exponential in decibels, worked out anew every
        // few samples: the gain moves too little in between to matter.
        if (fallen_ || n_ % kStepEvery == 0) {
            rise_ = std::exp(-std::log(held_) * (held_ < baseGain_ ? fastRelease_ : release_));
            fallen_ = false;
        }
        held_ = std::min(1.0, held_ * rise_);
    }
    if (minima_.front().second < held_) {
        held_ = minima_.front().second;
        fallen_ = true;
    }
    // The gain of the last half second (plain arithmetic: the same
    // samples on every system's maths library).
    baseGain_ += (held_ - baseGain_) * baseFollow_;
    // The mean of the last `attack_` held gains: a ramp down that is
    // complete when the sample that needed it comes out. Each of them is at
    // most the gain that sample needs, so the mean is too.
    const std::size_t slot = static_cast<std::size_t>(at_);
    rampSum_ += held_ - ramp_[slot];
    ramp_[slot] = held_;
    const double gain = std::min(1.0, rampSum_ / attack_);
    // The sample `attack_ - 1` before this one sits in the next slot.
    delay_[slot] = x;
    at_ = (at_ + 1) % attack_;
    const double delayed = delay_[static_cast<std::size_t>(at_)];
    ++n_;
    return delayed * gain;
}

namespace {

constexpr qint64 kChunk = 16384;
constexpr double kNearlySilent = 0.01;  // -40 dBFS
// The peaks that count are those of the band the rate change keeps.
constexpr double kJudgedBandHz = 3400;

// The DC filter's starting level: the mean of the first 20 ms.
double LeadingMean(const std::vector<float>& chunk, qint64 got, int sampleRate)
{
    const qint64 count = std::min<qint64>(got, std::max(1, sampleRate / 50));
    double sum = 0;
    for (qint64 i = 0; i < count; ++i)
        sum += chunk[static_cast<std::size_t>(i)];
    return count > 0 ? sum / double(count) : 0.0;
}

} // namespace

bool GainStage::Run(const QString& input, const QString& output, int level, bool normalise)
{
    MonoFloatReader reader(input);
    if (!reader.IsOpen()) {
        error = QCoreApplication::translate("GainStage", "Nie można odczytać %1").arg(input);
        return false;
    }
    const int rate = reader.SampleRate();
    std::vector<float> chunk(kChunk);

    // First pass: the peak once the DC is gone.
    double prime = 0;
    {
        DcBlocker dc(rate);
        bool first = true;
        frames = 0;
        sourcePeak = 0;
        for (qint64 got; (got = reader.Read(chunk.data(), kChunk)) > 0;) {
            if (first) {
                prime = LeadingMean(chunk, got, rate);
                dc.Prime(prime);
                first = false;
            }
            for (qint64 i = 0; i < got; ++i)
                sourcePeak = std::max(sourcePeak, std::abs(dc.Process(chunk[static_cast<std::size_t>(i)])));
            frames += got;
        }
    }
    if (!reader.Rewind()) {
        error = QCoreApplication::translate("GainStage", "Nie można odczytać %1").arg(input);
        return false;
    }

    normalised = normalise && sourcePeak >= kNearlySilent;
    const double gain = std::pow(10.0, level / 20.0);
    const double scale = (normalised ? kHeadroom / sourcePeak : 1.0) * gain;
    // Level 0 of a normalised message is the plain normalised conversion.
    const bool limit = !(normalised && level == 0);

    FloatWavWriter writer(output, rate);
    if (!writer.IsOpen()) {
        error = writer.ErrorString();
        writeFailed = true;
        return false;
    }
    DcBlocker dc(rate);
    dc.Prime(prime);
    PeakLimiter limiter(rate, kHeadroom);
    BandLimiter band(rate, kJudgedBandHz);
    int skip = limit ? limiter.Latency() : 0;
    std::vector<float> out(kChunk);
    const auto flush = [&](qint64 count) {
        if (count > 0 && !writer.Write(out.data(), count)) {
            error = writer.ErrorString();
            writeFailed = true;
            return false;
        }
        return true;
    };
    qint64 read = 0;
    for (qint64 got; (got = reader.Read(chunk.data(), kChunk)) > 0;) {
        read += got;
        qint64 count = 0;
        for (qint64 i = 0; i < got; ++i) {
            const double y = dc.Process(chunk[static_cast<std::size_t>(i)]) * scale;
            const double z = limit ? limiter.Process(y, band.Process(y)) : y;
            if (skip > 0) {
                --skip;
                continue;
            }
            out[static_cast<std::size_t>(count++)] = static_cast<float>(z);
        }
        if (!flush(count))
            return false;
    }
    // The limiter's last samples.
    if (limit) {
        qint64 count = 0;
        for (int i = 0; i < limiter.Latency(); ++i) {
            const double z = limiter.Process(0, band.Process(0));
            if (skip > 0) {
                --skip;
                continue;
            }
            out[static_cast<std::size_t>(count++)] = static_cast<float>(z);
        }
        if (!flush(count))
            return false;
    }
    if (read != frames) {
        error = QCoreApplication::translate("GainStage", "%1 zmienił się w trakcie odczytu").arg(input);
        return false;
    }
    if (!writer.Close()) {
        error = writer.ErrorString();
        writeFailed = true;
        return false;
    }
    return true;
}

bool FinishStage::Run(const QString& input, const QString& output, int level, bool normalised)
{
    std::vector<float> samples;
    int rate = 0;
    {
        MonoFloatReader reader(input);
        if (!reader.IsOpen()) {
            error = QCoreApplication::translate("GainStage", "Nie można odczytać %1").arg(input);
            return false;
        }
        rate = reader.SampleRate();
        std::vector<float> chunk(kChunk);
        for (qint64 got; (got = reader.Read(chunk.data(), kChunk)) > 0;)
            samples.insert(samples.end(), chunk.begin(), chunk.begin() + got);
    }
    frames = qint64(samples.size());
    double peak = 0;
    for (const float v : samples)
        peak = std::max(peak, double(std::abs(v)));

    const bool plain = normalised && level == 0;
    const double scale = plain ? (peak > 0 ? kCeiling / peak : 1.0) : normalised ? kCeiling / GainStage::kHeadroom : 1.0;
    Waveform wave;
    wave.format = {rate, 1, SampleType::UInt8};
    wave.data.resize(static_cast<qsizetype>(samples.size()));
    auto* bytes = reinterpret_cast<std::uint8_t*>(wave.data.data());
    const auto put = [&](std::size_t at, double x) {
        // Rounded, never to the two ends of the scale.
        bytes[at] = static_cast<std::uint8_t>(std::clamp<long>(std::lround(x * 128), -127, 126) + 128);
    };
    if (plain || peak * scale <= kCeiling) {
        for (std::size_t i = 0; i < samples.size(); ++i)
            put(i, samples[i] * scale);
    } else {
        PeakLimiter limiter(rate, kCeiling);
        const std::size_t latency = static_cast<std::size_t>(limiter.Latency());
        for (std::size_t i = 0; i < samples.size() + latency; ++i) {
            const double z = limiter.Process(i < samples.size() ? samples[i] * scale : 0.0);
            if (i >= latency)
                put(i - latency, z);
        }
    }
    if (!WriteWavFile(output, wave)) {
        error = QCoreApplication::translate("GainStage", "Nie można zapisać %1").arg(output);
        writeFailed = true;
        return false;
    }
    return true;
}
