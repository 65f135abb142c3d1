/*
 * Moves sound between files and memory through libsndfile in two ways: a whole WAV message as
 * packed bytes in a Waveform, or a stream of mono floats read and written block by block. For
 * whole messages, ReadFrames and WriteFrames mirror each other and translate between libsndfile's
 * number scales and the packed bytes; a change to one needs the same change in the other and in
 * BytesPerSample. A file that cannot be opened gives false, -1 or an object whose calls fail.
 * Writing has succeeded only once the file is closed without error, because closing completes the
 * header.
 */
#include "Wav_file.h"

#include "Sound_file.h"

#include <QFileInfo>

#include <sndfile.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kMaxChannels = 8;
constexpr int kMaxSampleRate = 768000;
// With at most 8 channels of 8 bytes a frame takes up to 64 bytes, so one block is at most 1 MiB.
constexpr sf_count_t kChunkFrames = 16384;

// Drops the result of sf_close, which is fine for reading; WriteWavFile needs that result and
// therefore holds a plain pointer.
struct SndFileCloser final
{
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndFilePtr = std::unique_ptr<SNDFILE, SndFileCloser>;

// Signed 8-bit samples share UInt8 because both kinds arrive as shorts and U8FromShort makes them
// unsigned. Subformats without a case, such as mu-law, are decoded by libsndfile and kept as 16
// bits.
SampleType TypeOf(int subformat)
{
    switch (subformat) {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_S8: return SampleType::UInt8;
    case SF_FORMAT_PCM_24: return SampleType::Int24;
    case SF_FORMAT_PCM_32: return SampleType::Int32;
    case SF_FORMAT_FLOAT: return SampleType::Float32;
    case SF_FORMAT_DOUBLE: return SampleType::Float64;
    default: return SampleType::Int16;
    }
}

int SubformatOf(SampleType type)
{
    switch (type) {
    case SampleType::UInt8: return SF_FORMAT_PCM_U8;
    case SampleType::Int16: return SF_FORMAT_PCM_16;
    case SampleType::Int24: return SF_FORMAT_PCM_24;
    case SampleType::Int32: return SF_FORMAT_PCM_32;
    case SampleType::Float32: return SF_FORMAT_FLOAT;
    case SampleType::Float64: return SF_FORMAT_DOUBLE;
    }
    return SF_FORMAT_PCM_16;
}

// libsndfile maps 8-bit samples to the top byte of a short and 24-bit ones
// to the top three bytes of an int, both ways, so these round trips are exact.
std::uint8_t U8FromShort(short s)
{
    // Unsigned 8-bit sound has its silence at 128: -32768 becomes 0, 0 becomes 128 and 32512
    // becomes 255.
    return static_cast<std::uint8_t>((s >> 8) + 128);
}

short ShortFromU8(std::uint8_t u)
{
    // A multiplication, since shifting a negative number left was undefined before C++20. 200
    // becomes 18432, which U8FromShort turns back into 200.
    return static_cast<short>((u - 128) * 256);
}

// `out` needs room for `frames` whole frames in the packed size of `type`. The result counts
// frames, not samples, and is below `frames` at the end of the file. `scratch` belongs to the
// caller so that its memory is reused from block to block.
sf_count_t ReadFrames(SNDFILE* file, SampleType type, int channels, char* out, sf_count_t frames,
                      std::vector<int>& scratch)
{
    switch (type) {
    case SampleType::Int16: return sf_readf_short(file, reinterpret_cast<short*>(out), frames);
    case SampleType::Int32: return sf_readf_int(file, reinterpret_cast<int*>(out), frames);
    case SampleType::Float32: return sf_readf_float(file, reinterpret_cast<float*>(out), frames);
    case SampleType::Float64: return sf_readf_double(file, reinterpret_cast<double*>(out), frames);
    case SampleType::UInt8: {
        scratch.resize(static_cast<std::size_t>(frames * channels));
        auto* shorts = reinterpret_cast<short*>(scratch.data());
        const sf_count_t got = sf_readf_short(file, shorts, frames);
        auto* bytes = reinterpret_cast<std::uint8_t*>(out);
        for (sf_count_t i = 0; i < got * channels; ++i)
            bytes[i] = U8FromShort(shorts[i]);
        return got;
    }
    case SampleType::Int24: {
        scratch.resize(static_cast<std::size_t>(frames * channels));
        const sf_count_t got = sf_readf_int(file, scratch.data(), frames);
        auto* bytes = reinterpret_cast<std::uint8_t*>(out);
        for (sf_count_t i = 0; i < got * channels; ++i) {
            // The sample sits in the top three bytes, so the shift drops the empty low one, and
            // the bytes are stored lowest first: 0x12345600 becomes 0x123456 and is stored as 56
            // 34 12. Unsigned arithmetic keeps the bit pattern of negative samples: -256 gives FF
            // FF FF.
            const auto v = static_cast<std::uint32_t>(scratch[static_cast<std::size_t>(i)]) >> 8;
            bytes[3 * i] = static_cast<std::uint8_t>(v);
            bytes[3 * i + 1] = static_cast<std::uint8_t>(v >> 8);
            bytes[3 * i + 2] = static_cast<std::uint8_t>(v >> 16);
        }
        return got;
    }
    }
    return 0;
}

sf_count_t WriteFrames(SNDFILE* file, SampleType type, int channels, const char* in, sf_count_t frames,
                       std::vector<int>& scratch)
{
    switch (type) {
    case SampleType::Int16: return sf_writef_short(file, reinterpret_cast<const short*>(in), frames);
    case SampleType::Int32: return sf_writef_int(file, reinterpret_cast<const int*>(in), frames);
    case SampleType::Float32: return sf_writef_float(file, reinterpret_cast<const float*>(in), frames);
    case SampleType::Float64: return sf_writef_double(file, reinterpret_cast<const double*>(in), frames);
    case SampleType::UInt8: {
        scratch.resize(static_cast<std::size_t>(frames * channels));
        auto* shorts = reinterpret_cast<short*>(scratch.data());
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(in);
        for (sf_count_t i = 0; i < frames * channels; ++i)
            shorts[i] = ShortFromU8(bytes[i]);
        return sf_writef_short(file, shorts, frames);
    }
    case SampleType::Int24: {
        scratch.resize(static_cast<std::size_t>(frames * channels));
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(in);
        for (sf_count_t i = 0; i < frames * channels; ++i) {
            const std::uint32_t v = bytes[3 * i] | (bytes[3 * i + 1] << 8) | (std::uint32_t{bytes[3 * i + 2]} << 16);
            // Moving the value to the top puts its sign bit where an int has its own, so no
            // separate sign extension is needed: FF FF FF becomes 0xFFFFFF00, which is -256.
            scratch[static_cast<std::size_t>(i)] = static_cast<int>(v << 8);
        }
        return sf_writef_int(file, scratch.data(), frames);
    }
    }
    // Reached only with a value outside the enumeration; WriteWavFile takes the 0 as a failed
    // write.
    return 0;
}

} // namespace

int WaveFormat::BytesPerSample() const
{
    // Packed sizes: a 24-bit sample takes three bytes with no padding. The position of every frame
    // in Waveform::data depends on these numbers.
    switch (sampleType) {
    case SampleType::UInt8: return 1;
    case SampleType::Int16: return 2;
    case SampleType::Int24: return 3;
    case SampleType::Int32: return 4;
    case SampleType::Float32: return 4;
    case SampleType::Float64: return 8;
    }
    return 2;
}

std::uint32_t Waveform::LengthMs() const
{
    // Rounded down, so a message under one millisecond has length 0. The product is made in 64
    // bits; in 32 bits it would overflow after about 48 seconds at 44100 Hz. The rate must not be
    // 0.
    return static_cast<std::uint32_t>(Frames() * 1000 / format.sampleRate);
}

qint64 Waveform::FrameAt(std::uint32_t ms) const
{
    // Must come before the end test: in a message under one millisecond LengthMs is 0 too, and
    // position 0 would be taken for the end.
    if (ms == 0)
        return 0;
    // The last position means the true end, not the rounded one: 100 frames at 44100 Hz are 2 ms
    // long, and 2 gives 100 where the formula would give 88. Position 1 gives 44.
    if (ms >= LengthMs())
        return Frames();
    return std::min(Frames(), static_cast<qint64>(ms) * format.sampleRate / 1000);
}

// Takes the count from the opened file's information without reading the sound. 0 is a WAV file
// with no sound; -1 means it could not be opened or is not WAV.
qint64 WavFileFrames(const QString& path)
{
    SF_INFO info{};
    SndFilePtr file(SoundFile::Open(path, SFM_READ, &info));
    if (!file)
        return -1;
    const int container = info.format & SF_FORMAT_TYPEMASK;
    if (container != SF_FORMAT_WAV && container != SF_FORMAT_WAVEX)
        return -1;
    return info.frames;
}

bool ReadWavFile(const QString& path, Waveform& out)
{
    SF_INFO info{};
    SndFilePtr file(SoundFile::Open(path, SFM_READ, &info));
    if (!file)
        return false;
    const int container = info.format & SF_FORMAT_TYPEMASK;
    if (container != SF_FORMAT_WAV && container != SF_FORMAT_WAVEX)
        return false;
    // Checked before use: the rate is a divisor in LengthMs, and the channel count sets the size
    // of each block.
    if (info.channels < 1 || info.channels > kMaxChannels || info.samplerate < 1 || info.samplerate > kMaxSampleRate)
        return false;

    Waveform wave;
    wave.format.sampleRate = info.samplerate;
    wave.format.channels = info.channels;
    wave.format.sampleType = TypeOf(info.format & SF_FORMAT_SUBMASK);
    const qint64 frameBytes = wave.format.BytesPerFrame();

    // Room for the whole waveform at once, so a long file is not copied while
    // it grows; the header's frame count is not trusted beyond the file's size.
    const qint64 fileSize = QFileInfo(path).size();
    // Sound can take more room in memory than in the file: 4-bit ADPCM grows fourfold as 16-bit
    // samples. This is only an estimate for the reserve; the loop below reads on past it if there
    // is more.
    const qint64 expected = info.frames > 0 ? std::min<qint64>(info.frames * frameBytes, fileSize * 4) : 0;
    // One block extra, because the loop enlarges the data by a full block before each read, the
    // last one included.
    wave.data.reserve(expected + kChunkFrames * frameBytes);

    std::vector<int> scratch;
    for (;;) {
        const qint64 have = wave.data.size();
        wave.data.resize(have + kChunkFrames * frameBytes);
        const sf_count_t got = ReadFrames(file.get(), wave.format.sampleType, wave.format.channels,
                                          wave.data.data() + have, kChunkFrames, scratch);
        // Cut back to what arrived, with a negative count taken as 0, so the data stays a whole
        // number of frames. 40000 frames come as 16384, 16384 and 7232, and the short block ends
        // the loop.
        wave.data.resize(have + std::max<sf_count_t>(got, 0) * frameBytes);
        if (got < kChunkFrames)
            break;
    }
    // `out` is assigned only here, so a failed call leaves the caller's waveform as it was.
    out = std::move(wave);
    return true;
}

bool WriteWavFile(const QString& path, const Waveform& wave)
{
    SF_INFO info{};
    info.samplerate = wave.format.sampleRate;
    info.channels = wave.format.channels;
    info.format = SF_FORMAT_WAV | SubformatOf(wave.format.sampleType);
    SNDFILE* raw = SoundFile::Open(path, SFM_WRITE, &info);
    if (!raw)
        return false;
    const qint64 frameBytes = wave.format.BytesPerFrame();
    const qint64 frames = wave.Frames();
    std::vector<int> scratch;
    bool ok = true;
    // The last block may be shorter, and the first incomplete write ends the loop. Without frames
    // the loop does not run, and a file with no sound is written.
    for (qint64 at = 0; ok && at < frames; at += kChunkFrames) {
        const sf_count_t count = std::min<qint64>(kChunkFrames, frames - at);
        ok = WriteFrames(raw, wave.format.sampleType, wave.format.channels, wave.data.constData() + at * frameBytes,
                         count, scratch)
             == count;
    }
    // sf_close stands first so that it runs even after a failed write; with the operands swapped,
    // the file would stay open then.
    return sf_close(raw) == 0 && ok;
}

double WavFileSeconds(const QString& path)
{
    SF_INFO info{};
    SndFilePtr file(SoundFile::Open(path, SFM_READ, &info));
    // The rate is tested before it divides. The division is in floating point, so 4000 frames at
    // 8000 Hz give 0.5.
    if (!file || info.samplerate <= 0)
        return -1;
    const int container = info.format & SF_FORMAT_TYPEMASK;
    if (container != SF_FORMAT_WAV && container != SF_FORMAT_WAVEX)
        return -1;
    return double(info.frames) / info.samplerate;
}

// A constructor cannot return failure: when the file is refused, `file_` is not set, Read gives 0
// and Rewind gives false. Unlike ReadWavFile, this does not ask for a WAV container.
MonoFloatReader::MonoFloatReader(const QString& path)
{
    SF_INFO info{};
    SNDFILE* file = SoundFile::Open(path, SFM_READ, &info);
    if (!file)
        return;
    if (info.channels < 1 || info.channels > kMaxChannels || info.samplerate < 1 || info.samplerate > kMaxSampleRate) {
        sf_close(file);
        return;
    }
    file_ = file;
    sampleRate_ = info.samplerate;
    channels_ = info.channels;
}

MonoFloatReader::~MonoFloatReader()
{
    if (file_)
        sf_close(static_cast<SNDFILE*>(file_));
}

qint64 MonoFloatReader::Read(float* out, qint64 frames)
{
    if (!file_ || frames <= 0)
        return 0;
    auto* file = static_cast<SNDFILE*>(file_);
    // One channel goes straight into `out`, without the scratch buffer and the mixing.
    if (channels_ == 1)
        return std::max<sf_count_t>(0, sf_readf_float(file, out, frames));
    scratch_.resize(static_cast<std::size_t>(frames * channels_));
    const sf_count_t got = std::max<sf_count_t>(0, sf_readf_float(file, scratch_.data(), frames));
    for (sf_count_t i = 0; i < got; ++i) {
        // The mean, not the sum, so full-scale channels cannot add up past full scale: 0.5 and
        // -0.1 give 0.2. Equal and opposite channels cancel to 0.
        double sum = 0;
        for (int c = 0; c < channels_; ++c)
            sum += scratch_[static_cast<std::size_t>(i * channels_ + c)];
        out[i] = static_cast<float>(sum / channels_);
    }
    return got;
}

bool MonoFloatReader::Rewind()
{
    // sf_seek returns the new position, so 0 is success and -1 an error. After it, Read starts
    // again from the first frame, which allows a second pass over the same file.
    return file_ && sf_seek(static_cast<SNDFILE*>(file_), 0, SEEK_SET) == 0;
}

FloatWavWriter::FloatWavWriter(const QString& path, int sampleRate)
{
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    // Float samples keep values above full scale, which an integer format would have to clip.
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    file_ = SoundFile::Open(path, SFM_WRITE, &info);
    // With no file to ask, sf_strerror(nullptr) gives the reason the last open failed.
    if (!file_)
        error_ = QString::fromLocal8Bit(sf_strerror(nullptr));
}

FloatWavWriter::~FloatWavWriter()
{
    // The result is lost here, so a caller that must know whether the file is complete calls Close
    // itself first.
    Close();
}

bool FloatWavWriter::Write(const float* samples, qint64 count)
{
    // The first error sticks: later writes are refused, so the file gets no sound after a gap and
    // the first reason is kept.
    if (!file_ || !error_.isEmpty())
        return false;
    auto* file = static_cast<SNDFILE*>(file_);
    if (sf_writef_float(file, samples, count) != count) {
        error_ = QString::fromLocal8Bit(sf_strerror(file));
        return false;
    }
    return true;
}

bool FloatWavWriter::Close()
{
    if (!file_)
        return false;
    auto* file = static_cast<SNDFILE*>(file_);
    // Cleared before closing, so the destructor cannot close the file again. A second Close
    // returns false even when the first succeeded.
    file_ = nullptr;
    // Writing the header's sizes can fail on a full disk too.
    const int closed = sf_close(file);
    // An earlier write error is kept as the real cause. The text is looked up by number because
    // the handle is no longer valid after sf_close.
    if (closed != 0 && error_.isEmpty())
        error_ = QString::fromLocal8Bit(sf_error_number(closed));
    return error_.isEmpty();
}
