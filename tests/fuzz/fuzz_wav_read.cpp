// Whatever file the user opens as a WAV, reading it either refuses it and
// leaves the waveform alone, or yields whole frames in a format the device
// handles, which save and read back unchanged. Most inputs are given a RIFF
// header with fields taken from the input, so the reader gets past its
// first check.
#include "Wav_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void Broken(int line)
{
    std::fprintf(stderr, "fuzz_wav_read: check at line %d failed\n", line);
    std::abort();
}

void Put16(QByteArray& out, std::uint16_t v)
{
    out.append(char(v & 0xFF)).append(char(v >> 8));
}

void Put32(QByteArray& out, std::uint32_t v)
{
    Put16(out, std::uint16_t(v & 0xFFFF));
    Put16(out, std::uint16_t(v >> 16));
}

// A header of plausible but untrusted fields, then the rest as data.
QByteArray WithHeader(const std::uint8_t* data, std::size_t size)
{
    std::uint8_t f[12] = {};
    std::memcpy(f, data, size < sizeof f ? size : sizeof f);
    const std::size_t used = size < sizeof f ? size : sizeof f;
    static const std::uint16_t tags[] = {1, 3, 6, 7, 2, 0x11, 0xFFFE, 0};
    static const std::uint16_t bits[] = {8, 16, 24, 32, 64, 4, 0, 12};
    static const std::uint32_t rates[] = {8000, 11025, 44100, 48000, 1, 0, 384000, 0xFFFFFFFFu};
    const std::uint16_t tag = tags[f[0] % 8];
    const std::uint16_t channels = f[1] % 4 == 3 ? f[2] : f[1] % 4;
    const std::uint16_t bitsPerSample = bits[f[3] % 8];
    const std::uint32_t rate = rates[f[4] % 8];
    const std::uint16_t align = f[5] % 2 ? f[6] : std::uint16_t(channels * bitsPerSample / 8);
    const std::uint32_t dataSize = f[7] % 2 ? std::uint32_t(f[8] | f[9] << 8 | f[10] << 16) : std::uint32_t(size - used);

    QByteArray out("RIFF");
    Put32(out, f[11] % 2 ? 0xFFFFFFFFu : std::uint32_t(36 + size - used));
    out.append("WAVEfmt ");
    Put32(out, 16);
    Put16(out, tag);
    Put16(out, channels);
    Put32(out, rate);
    Put32(out, rate * align);
    Put16(out, align);
    Put16(out, bitsPerSample);
    out.append("data");
    Put32(out, dataSize);
    out.append(reinterpret_cast<const char*>(data) + used, qsizetype(size - used));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 1 << 16)
        return 0;
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("fuzz.wav"));
    static const QString saved = dir.filePath(QStringLiteral("saved.wav"));
    const QByteArray content = data[0] % 4 == 0 ? QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1))
                                                : WithHeader(data + 1, size - 1);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(content);
    }
    Waveform wave;
    wave.data = "before";
    if (!ReadWavFile(path, wave)) {
        if (wave.data != "before")
            Broken(__LINE__);
        return 0;
    }
    const WaveFormat format = wave.format;
    if (format.channels < 1 || format.channels > 8 || format.sampleRate < 1)
        Broken(__LINE__);
    if (wave.data.size() % format.BytesPerFrame() != 0)
        Broken(__LINE__);
    // Positions never run past the end.
    if (wave.FrameAt(0) != 0 || (wave.LengthMs() > 0 && wave.FrameAt(wave.LengthMs()) != wave.Frames()))
        Broken(__LINE__);
    if (!WriteWavFile(saved, wave))
        Broken(__LINE__);
    Waveform again;
    if (!ReadWavFile(saved, again) || !(again.format == format) || again.data != wave.data)
        Broken(__LINE__);
    return 0;
}
