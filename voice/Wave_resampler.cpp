/*
 * Converts a stretch of audio to another rate, channel count and sample type, a block at a time.
 * The constructor fixes the output length and the filter's reach. Convert then maps output frames
 * to input positions, gathers the input into window_, weighs it with the table from Kernel, mixes
 * the channels and stores the result through Put. An output frame's value depends on its index and
 * not on the block, so blocks join without a seam. Convert rewrites window_, so one object cannot
 * serve two Convert calls at once.
 */
#include "Wave_resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <numeric>

namespace {

// The kernel: a sinc cut off at kCutoff of the lower rate, over kZeros of
// its periods each side, under a Kaiser window. With these the pass band
// is flat to about 0.43 of the lower rate (3440 Hz at 8000 Hz) and
// everything from 0.49 of it on (the images an 8000 Hz message would
// otherwise bring above 4000 Hz) is about 90 dB down.
constexpr int kZeros = 48;
// The middle of the filter's slope, halfway between 0.43 and 0.49: 3680 Hz when the lower rate is
// 8000 Hz.
constexpr double kCutoff = 0.46;
constexpr double kBeta = 9.0;
// Kernel values per period, read with linear interpolation in between.
constexpr int kSteps = 512;

// The modified Bessel function of the first kind, order 0.
double BesselI0(double x)
{
    // Sums the power series, making each term from the last, until a term is too small to change a
    // double.
    double sum = 1, term = 1;
    for (int k = 1; k < 50; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
        if (term < sum * 1e-17)
            break;
    }
    return sum;
}

// Holds one half of the symmetric kernel. It is built on the first call and then shared by all
// resamplers; C++ guards this initialisation across threads.
const std::vector<float>& Kernel()
{
    static const std::vector<float> table = [] {
        std::vector<float> h(static_cast<std::size_t>(kZeros * kSteps + 2), 0.0f);
        const double norm = BesselI0(kBeta);
        for (int i = 0; i <= kZeros * kSteps; ++i) {
            const double x = double(i) / kSteps;
            const double u = 2 * kCutoff * x;
            const double sinc = i == 0 ? 1.0 : std::sin(std::numbers::pi * u) / (std::numbers::pi * u);
            const double r = x / kZeros;
            const double window = BesselI0(kBeta * std::sqrt(std::max(0.0, 1 - r * r))) / norm;
            // The factor 2 * kCutoff gives the kernel an area of about 1, so a steady level passes
            // unchanged.
            h[static_cast<std::size_t>(i)] = static_cast<float>(2 * kCutoff * sinc * window);
        }
        return h;
    }();
    return table;
}

// The kernel at x periods of the lower rate from its centre.
double KernelAt(const std::vector<float>& h, double x)
{
    const double at = std::abs(x) * kSteps;
    const auto i = static_cast<std::size_t>(at);
    // Also keeps h[i + 1] inside the table: the largest i that gets past this test is 24575.
    if (i >= std::size_t{kZeros * kSteps})
        return 0;
    const double f = at - double(i);
    return h[i] + (h[i + 1] - h[i]) * f;
}

int QtSampleBytes(QAudioFormat::SampleFormat format)
{
    switch (format) {
    case QAudioFormat::UInt8: return 1;
    case QAudioFormat::Int16: return 2;
    default: return 4;
    }
}

void Put(QAudioFormat::SampleFormat format, double v, char* out)
{
    v = std::clamp(v, -1.0, 1.0);
    switch (format) {
    case QAudioFormat::UInt8: {
        // The positive end has one step less than the negative, hence the second clamp: 1.0 rounds
        // to 128, is held to 127 and stored as 255.
        const auto u = static_cast<std::uint8_t>(std::clamp<long>(std::lround(v * 128), -128, 127) + 128);
        std::memcpy(out, &u, 1);
        return;
    }
    case QAudioFormat::Int16: {
        const auto s = static_cast<std::int16_t>(std::clamp<long>(std::lround(v * 32768), -32768, 32767));
        std::memcpy(out, &s, 2);
        return;
    }
    case QAudioFormat::Int32: {
        const auto s = static_cast<std::int32_t>(
            std::clamp<long long>(std::llround(v * 2147483648.0), -2147483647LL - 1, 2147483647LL));
        std::memcpy(out, &s, 4);
        return;
    }
    default: {
        const auto f = static_cast<float>(v);
        std::memcpy(out, &f, 4);
        return;
    }
    }
}

} // namespace

WaveResampler::WaveResampler(const Waveform& wave, qint64 fromFrame, qint64 toFrame, const QAudioFormat& output)
    : wave_(wave), from_(fromFrame), to_(std::max(fromFrame, toFrame)), output_(output),
      inRate_(std::max(1, wave.format.sampleRate)), outRate_(std::max(1, output.sampleRate()))
{
    if (output_.channelCount() < 1)
        output_.setChannelCount(1);
    if (output_.sampleFormat() == QAudioFormat::Unknown)
        output_.setSampleFormat(QAudioFormat::Int16);
    output_.setSampleRate(outRate_);
    // Rounded up so that a partial last frame counts: 1000 frames from 44100 to 8000 Hz make
    // 181.4, hence 182.
    frames_ = ((to_ - from_) * outRate_ + inRate_ - 1) / inRate_;
    // Going down in rate, the kernel is stretched to cut at the output's limit: 44100 to 8000 Hz
    // gives a step of 0.181 and a reach of 265 input frames. Going up, they are 1 and 48. Equal
    // rates need no filter.
    step_ = std::min(1.0, double(outRate_) / inRate_);
    reach_ = inRate_ == outRate_ ? 0 : int(std::ceil(kZeros / step_));
}

void WaveResampler::Position(qint64 k, qint64& whole, double& fraction) const
{
    // Whole-number arithmetic from the index keeps rounding errors from adding up. From 44100 to
    // 8000 Hz, k = 3 gives 132300, which is 16 whole frames and 4300 / 8000 = 0.5375.
    const qint64 at = k * inRate_;
    whole = from_ + at / outRate_;
    fraction = double(at % outRate_) / outRate_;
}

double WaveResampler::InputSample(qint64 frame, int channel) const
{
    const char* p = wave_.data.constData() + frame * wave_.format.BytesPerFrame()
                    + qint64(channel) * wave_.format.BytesPerSample();
    switch (wave_.format.sampleType) {
    case SampleType::UInt8: return (static_cast<std::uint8_t>(*p) - 128) / 128.0;
    case SampleType::Int16: {
        std::int16_t s;
        std::memcpy(&s, p, 2);
        return s / 32768.0;
    }
    case SampleType::Int24: {
        const auto* b = reinterpret_cast<const std::uint8_t*>(p);
        const auto v = static_cast<std::int32_t>((std::uint32_t{b[0]} << 8) | (std::uint32_t{b[1]} << 16)
                                                 | (std::uint32_t{b[2]} << 24));
        return v / 2147483648.0;
    }
    case SampleType::Int32: {
        std::int32_t s;
        std::memcpy(&s, p, 4);
        return s / 2147483648.0;
    }
    case SampleType::Float32: {
        float f;
        std::memcpy(&f, p, 4);
        return f;
    }
    case SampleType::Float64: {
        double d;
        std::memcpy(&d, p, 8);
        return d;
    }
    }
    return 0;
}

void WaveResampler::Convert(qint64 first, qint64 count, char* out)
{
    first = std::clamp<qint64>(first, 0, frames_);
    // Frames past the end are dropped and their part of `out` is left as it was.
    count = std::clamp<qint64>(count, 0, frames_ - first);
    if (count == 0)
        return;
    const int inChannels = wave_.format.channels;
    const int outChannels = output_.channelCount();
    const QAudioFormat::SampleFormat type = output_.sampleFormat();
    const int sampleBytes = QtSampleBytes(type);
    const qint64 waveFrames = std::min(to_, wave_.Frames());

    // The input frames these outputs draw on, as floats; silence outside
    // the range.
    qint64 lastWhole;
    double unused;
    Position(first + count - 1, lastWhole, unused);
    qint64 firstWhole;
    Position(first, firstWhole, unused);
    // The window runs from the first tap of the first output to the last tap of the last. With a
    // reach of 48 and whole positions 100 to 110 it covers 53 to 158, which is 106 frames.
    const qint64 begin = firstWhole - std::max(reach_ - 1, 0);
    const qint64 span = lastWhole + reach_ - begin + 1;
    window_.assign(static_cast<std::size_t>(span * inChannels), 0.0f);
    for (qint64 f = std::max(begin, from_); f < std::min(begin + span, waveFrames); ++f)
        for (int c = 0; c < inChannels; ++c)
            window_[static_cast<std::size_t>(c * span + (f - begin))] = static_cast<float>(InputSample(f, c));

    const std::vector<float>& h = Kernel();
    std::vector<double> weights(static_cast<std::size_t>(2 * std::max(reach_, 1)));
    std::vector<double> in(static_cast<std::size_t>(inChannels));
    for (qint64 k = 0; k < count; ++k) {
        qint64 whole;
        double fraction;
        Position(first + k, whole, fraction);
        const qint64 base = whole - begin;  // where `whole` sits in the window
        if (reach_ == 0) {
            for (int c = 0; c < inChannels; ++c)
                in[static_cast<std::size_t>(c)] = window_[static_cast<std::size_t>(c * span + base)];
        } else {
            // Taps whole - reach + 1 ... whole + reach.
            for (int j = 0; j < 2 * reach_; ++j) {
                const double distance = fraction + reach_ - 1 - j;  // t minus the tap
                // A stretched kernel takes in more taps; the factor step_ lowers each weight to
                // match, so their sum stays near 1.
                weights[static_cast<std::size_t>(j)] = KernelAt(h, distance * step_) * step_;
            }
            for (int c = 0; c < inChannels; ++c) {
                const float* x = window_.data() + c * span + base - reach_ + 1;
                double sum = 0;
                for (int j = 0; j < 2 * reach_; ++j)
                    sum += x[j] * weights[static_cast<std::size_t>(j)];
                in[static_cast<std::size_t>(c)] = sum;
            }
        }
        char* frame = out + k * sampleBytes * outChannels;
        for (int c = 0; c < outChannels; ++c) {
            double v = 0;
            // Channels that do not fall under the first two cases pair up by index: stereo to six
            // leaves the last four silent, six to stereo drops the last four.
            if (inChannels == 1)
                v = in[0];
            else if (outChannels == 1)
                v = std::accumulate(in.begin(), in.end(), 0.0) / inChannels;
            else if (c < inChannels)
                v = in[static_cast<std::size_t>(c)];
            Put(type, v, frame + c * sampleBytes);
        }
    }
}

void WaveResampler::Silence(qint64 count, char* out) const
{
    // Put is used because silence is not always zero bytes: UInt8 stores it as 128.
    const int sampleBytes = QtSampleBytes(output_.sampleFormat());
    for (qint64 i = 0; i < count * output_.channelCount(); ++i)
        Put(output_.sampleFormat(), 0, out + i * sampleBytes);
}
