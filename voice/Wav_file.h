#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// How the samples of a waveform are stored: the WAV file's own sample type,
// kept as it was so that a saved file has the format of the opened one.
enum class SampleType
{
    UInt8,    // 8-bit WAV, unsigned
    Int16,
    Int24,    // packed, three bytes a sample
    Int32,
    Float32,
    Float64,
};

struct WaveFormat final
{
    int sampleRate = 44100;
    int channels = 1;
    SampleType sampleType = SampleType::Int16;

    int BytesPerSample() const;
    int BytesPerFrame() const { return BytesPerSample() * channels; }
    int BitsPerSample() const { return BytesPerSample() * 8; }
    bool operator==(const WaveFormat&) const = default;
};

// A PCM waveform in memory: interleaved frames in the host's byte order.
struct Waveform final
{
    WaveFormat format;
    QByteArray data;

    qint64 Frames() const { return data.size() / format.BytesPerFrame(); }
    // Whole milliseconds, rounded down, as the device reports its length.
    std::uint32_t LengthMs() const;
    // The frame at a millisecond position, never past the end; the length in
    // milliseconds itself (when not 0) maps to the end, so the part of a
    // millisecond after it is not left behind.
    qint64 FrameAt(std::uint32_t ms) const;
};

// Reads a RIFF WAVE file: PCM of 8, 16, 24 or 32 bits, or float of 32 or 64
// bits, at any rate and with 1 to 8 channels, keeping its sample type; other
// encodings inside a WAV (ADPCM, A-law, ...) are decoded to 16-bit PCM. A
// truncated file yields the frames that are there. The file is only read.
// Returns false for anything else and leaves `out` unchanged.
bool ReadWavFile(const QString& path, Waveform& out);

// The frames a WAV file's header gives (as far as its data chunk holds
// them), without reading the samples; -1 when it is not a WAV file.
qint64 WavFileFrames(const QString& path);

// Writes the waveform as a RIFF WAVE file in its own format.
bool WriteWavFile(const QString& path, const Waveform& wave);

// The length of a WAV file in seconds, from its header (as far as its data
// chunk holds the frames); -1 when it is not a WAV file.
double WavFileSeconds(const QString& path);

// A sound file read a chunk at a time as float frames mixed to one channel
// (the mean of its channels). Float samples above full scale keep their value.
class MonoFloatReader final
{
public:
    explicit MonoFloatReader(const QString& path);
    ~MonoFloatReader();
    MonoFloatReader(const MonoFloatReader&) = delete;
    MonoFloatReader& operator=(const MonoFloatReader&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    int SampleRate() const { return sampleRate_; }
    // Up to `frames` frames into `out`; 0 at the end.
    qint64 Read(float* out, qint64 frames);
    // Back to the first frame.
    bool Rewind();

private:
    void* file_ = nullptr;
    int sampleRate_ = 0;
    int channels_ = 0;
    std::vector<float> scratch_;
};

// Writes a one-channel 32-bit float WAV file a chunk at a time.
class FloatWavWriter final
{
public:
    FloatWavWriter(const QString& path, int sampleRate);
    ~FloatWavWriter();
    FloatWavWriter(const FloatWavWriter&) = delete;
    FloatWavWriter& operator=(const FloatWavWriter&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    bool Write(const float* samples, qint64 count);
    // Completes the header; false when anything could not be written.
    bool Close();
    // libsndfile's words for the first failure.
    QString ErrorString() const { return error_; }

private:
    void* file_ = nullptr;
    QString error_;
};
