/*
 * Finds the loudest sample in a stretch of audio and counts the samples at the ends of their
 * range. MeasureLevel turns the frame range into a byte pointer and a sample count, then runs Scan
 * with the scale, limits and reader that suit the sample type. PeakDbfs later turns the stored
 * peak into decibels.
 */
#include "Wave_level.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Each sample's magnitude as a fraction of full scale, and whether it sits
// at one of the two ends of its type's range.
// Integer samples cannot go past their type's ends; floats can, and their
// true peak is reported (above 1 when the file holds more than full scale).
template <typename Sample, typename Read>
void Scan(const char* data, qint64 samples, double fullScale, Sample low, Sample high, Read read, SoundLevel& level)
{
    double peak = 0;
    qint64 clipped = 0;
    for (qint64 i = 0; i < samples; ++i) {
        const Sample s = read(data, i);
        if (s <= low || s >= high)
            ++clipped;
        peak = std::max(peak, std::abs(double(s)));
    }
    level.peak = std::max(level.peak, peak / fullScale);
    level.clipped += clipped;
}

// Copies the bytes because audio data need not be aligned for T.
template <typename T>
T Load(const char* data, qint64 i)
{
    T value;
    std::memcpy(&value, data + i * qint64(sizeof(T)), sizeof(T));
    return value;
}

} // namespace

double SoundLevel::PeakDbfs() const
{
    // The logarithm of zero is minus infinity, so an empty or all-zero range gets the floor at
    // once. A peak of 0.5 gives about -6.0, and a float peak above 1 gives a positive figure.
    if (peak <= 0)
        return kSilenceDbfs;
    return std::max(kSilenceDbfs, 20.0 * std::log10(peak));
}

SoundLevel MeasureLevel(const Waveform& wave, qint64 fromFrame, qint64 toFrame)
{
    SoundLevel level;
    const qint64 frames = wave.Frames();
    const qint64 first = std::clamp<qint64>(fromFrame, 0, frames);
    // An end before the start becomes the start, which leaves zero samples: frames 500 to 200 of
    // 1000 are measured as 500 to 500.
    const qint64 last = toFrame < 0 ? frames : std::clamp<qint64>(toFrame, first, frames);
    const qint64 samples = (last - first) * wave.format.channels;
    const char* data = wave.data.constData() + first * wave.format.BytesPerFrame();
    level.samples = samples;
    switch (wave.format.sampleType) {
    case SampleType::UInt8:
        Scan<int>(data, samples, 128.0, -128, 127,
                  [](const char* d, qint64 i) { return int(static_cast<std::uint8_t>(d[i])) - 128; }, level);
        break;
    case SampleType::Int16:
        Scan<int>(data, samples, 32768.0, -32768, 32767,
                  [](const char* d, qint64 i) { return int(Load<qint16>(d, i)); }, level);
        break;
    case SampleType::Int24:
        Scan<int>(data, samples, 8388608.0, -8388608, 8388607,
                  [](const char* d, qint64 i) {
                      const auto* b = reinterpret_cast<const std::uint8_t*>(d + 3 * i);
                      // The three little-endian bytes go to the top of the word so that the shift
                      // back copies the sign: FF FF FF becomes FFFFFF00, then -1.
                      const auto u = std::uint32_t{b[0]} << 8 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 24;
                      return static_cast<std::int32_t>(u) >> 8;
                  },
                  level);
        break;
    case SampleType::Int32:
        Scan<qint64>(data, samples, 2147483648.0, std::numeric_limits<qint32>::min(),
                     std::numeric_limits<qint32>::max(), [](const char* d, qint64 i) { return qint64(Load<qint32>(d, i)); },
                     level);
        break;
    case SampleType::Float32:
        Scan<double>(data, samples, 1.0, -1.0, 1.0, [](const char* d, qint64 i) { return double(Load<float>(d, i)); },
                     level);
        break;
    case SampleType::Float64:
        Scan<double>(data, samples, 1.0, -1.0, 1.0, [](const char* d, qint64 i) { return Load<double>(d, i); }, level);
        break;
    }
    return level;
}
