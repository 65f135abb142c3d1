#pragma once

#include <QString>

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

// Takes the DC out of a signal: a second-order Butterworth high-pass far
// below speech, so a recording with an offset does not thump at the start
// and end of every playback.
// A fourth-order Butterworth low-pass (two second-order sections): the
// band the exchange's 8000 Hz keep, for judging peaks as they will be.
class BandLimiter final
{
public:
    BandLimiter(double sampleRate, double cutoffHz);
    double Process(double x);

private:
    struct Section
    {
        double b0, b1, b2, a1, a2;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    Section sections_[2];
    bool pass_ = false;  // the cutoff lies at or above the rate's half: nothing to take away
};

class DcBlocker final
{
public:
    DcBlocker(double sampleRate, double cutoffHz = kCutoffHz);
    // Starts as if `level` had been the input for ever: an offset that is
    // there from the first sample gives no step at the start.
    void Prime(double level);
    double Process(double x);

    static constexpr double kCutoffHz = 30.0;

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// A look-ahead peak limiter: no output sample exceeds the ceiling, and the
// gain that keeps it there moves smoothly. The gain needed at a sample is
// held over a window (the attack and a hold of about a period of a voice at
// 120 Hz, so the gain does not follow each wave), falls along the attack's
// ramp and recovers exponentially in decibels: fast up to the gain of the
// last half second, so the dip of a single peak is short, and slowly above
// it, so the level does not pump. A steady tone gets one constant gain and
// no harmonics, and nothing that a curve would fold back into the band is
// made.
class PeakLimiter final
{
public:
    PeakLimiter(double sampleRate, double ceiling);
    // The output lags the input by this many samples.
    int Latency() const { return attack_ - 1; }
    // Takes one sample and gives the one Latency() samples before it.
    double Process(double x) { return Process(x, x); }
    // The same, with the gain judged on `judged` (the part of the signal
    // that will be kept) instead of on `x`.
    double Process(double x, double judged);

    static constexpr double kAttackMs = 1.0;
    static constexpr double kHoldMs = 7.0;
    static constexpr double kReleaseMs = 25.0;
    static constexpr double kFastReleaseMs = 2.0;
    static constexpr double kBaseMs = 500.0;

private:
    double ceiling_;
    int attack_;
    int window_;
    double release_;  // per sample: the share of the gain's decibels below 0 that may go
    double fastRelease_;  // the same below the recent gain
    double baseFollow_;   // per sample: the recent gain's share of a new one
    double baseGain_ = 1;  // the recent gain
    std::int64_t n_ = 0;
    std::deque<std::pair<std::int64_t, double>> minima_;  // (sample, gain needed), rising
    double held_ = 1;
    double rise_ = 1;      // the factor the gain rises by per sample
    bool fallen_ = false;  // the gain fell since rise_ was worked out
    static constexpr int kStepEvery = 32;
    std::vector<double> ramp_;  // the last `attack_` held gains
    double rampSum_;
    std::vector<double> delay_;  // the last `attack_` inputs
    int at_ = 0;
};

// The gain step of a voice message, in floating point at the source's rate,
// before the rate change to 8000 Hz: mixes to one channel, takes the DC
// out, brings the peak (also a float's peak above full scale) to the
// headroom, then `level` dB more through the limiter. Without `normalise`,
// or for a source nearly silent once its DC is gone, the level alone is
// applied. Writes a one-channel 32-bit float WAV file.
struct GainStage final
{
    // The peak the output is brought to: room for the rate change's
    // filter, whose overshoot would otherwise clip.
    static constexpr double kHeadroom = 0.5;

    bool normalised = false;       // the output's peak was brought to the headroom
    double sourcePeak = 0;         // the highest magnitude once the DC was taken out
    qint64 frames = 0;
    QString error;                 // why it failed, when it did
    bool writeFailed = false;      // the output could not be written (as opposed to read)

    bool Run(const QString& input, const QString& output, int level, bool normalise);
};

// The last step, on the message at the exchange's 8000 Hz: the peak the
// rate change's filter left is brought to the ceiling, -1 dBFS (room for
// the rounding to 8 bits). Level 0 of a normalised message is the plain
// normalised conversion: one factor for the whole message. Above 0 the
// message keeps the gain step's scale and the same limiter takes off what
// the filter added over the ceiling, where it did. Then rounded to 8 bits
// (no dither) and written as an 8-bit WAV file.
struct FinishStage final
{
    static constexpr double kCeiling = 0.8912509381337456;  // -1 dBFS

    qint64 frames = 0;
    QString error;
    bool writeFailed = false;

    // `input` and `output` may be the same file.
    bool Run(const QString& input, const QString& output, int level, bool normalised);
};
