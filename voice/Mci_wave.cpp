/*
 * Carries out commands on wave devices known by number, translating millisecond positions into
 * frames for the WaveAudioDevice behind the number. Most commands go through Reach, which finds
 * the device and records whether it exists, then through Result when the action itself can fail.
 * All devices share the one error code, and a later command overwrites it, so it has to be read
 * straight after the call it concerns.
 */
#include "Mci_wave.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

std::uint32_t lastError = 0;

// Looks the device up and records the outcome of the lookup as the command's
// error, as every command that reaches the device layer does.
WaveAudioDevice* Reach(MciWave::DeviceId device)
{
    WaveAudioDevice* found = WaveDevices::Find(device);
    lastError = found ? 0 : kWaveErrInvalidDevice;
    return found;
}

// Records the action's own outcome over the one Reach left and turns it into the return value,
// zero being success.
bool Result(std::uint32_t error)
{
    lastError = error;
    return error == 0;
}

} // namespace

MciWave::DeviceId MciWave::Open(QObject* window, const QString& element)
{
    Q_UNUSED(window);
    Waveform wave;
    if (element.isEmpty()) {
        // A new waveform starts in the device's default format until the
        // recording format is set.
        wave.format = WaveFormat{11025, 1, SampleType::UInt8};
    } else if (!ReadWavFile(element, wave)) {
        // ReadWavFile gives only a yes or no, so the file's existence is what separates a bad file
        // from a missing one.
        lastError = QFileInfo::exists(element) ? kWaveErrInvalidFile : kWaveErrFileNotFound;
        return 0;
    }
    lastError = 0;
    return WaveDevices::Add(std::move(wave));
}

bool MciWave::SetRecordFormat(QObject* window, DeviceId device)
{
    Q_UNUSED(window);
    WaveAudioDevice* wave = Reach(device);
    if (!wave)
        return false;
    // The format of samples already held cannot change under them.
    if (!wave->Wave().data.isEmpty() || wave->Current() != WaveAudioDevice::Activity::Idle)
        return Result(kWaveErrNotApplicable);
    wave->Wave().format = WaveFormat{kRecordSampleRate, kRecordChannels, SampleType::Int16};
    return true;
}

void MciWave::Record(QObject* window, DeviceId device)
{
    if (WaveAudioDevice* wave = Reach(device))
        Result(wave->StartRecording(window));
}

bool MciWave::Stop(QObject* window, DeviceId device)
{
    Q_UNUSED(window);
    if (device == 0)
        return true;
    WaveAudioDevice* wave = Reach(device);
    if (!wave)
        return false;
    wave->Abort();
    return true;
}

bool MciWave::Save(QObject* window, DeviceId device, const QString& path)
{
    Q_UNUSED(window);
    // Device 0 is refused before the lookup, so LastError() still gives the code of an earlier
    // command.
    if (device == 0)
        return false;
    WaveAudioDevice* wave = Reach(device);
    if (!wave)
        return false;
    return Result(WriteWavFile(path, wave->Wave()) ? 0 : kWaveErrFileNotSaved);
}

bool MciWave::Close(QObject* window, DeviceId device)
{
    Q_UNUSED(window);
    if (device == 0)
        return false;
    // Remove itself tells whether the device existed, so no lookup through Reach comes first.
    return Result(WaveDevices::Remove(device) ? 0 : kWaveErrInvalidDevice);
}

void MciWave::Play(QObject* window, DeviceId device, std::uint32_t from, std::uint32_t to)
{
    if (device == 0)
        return;
    WaveAudioDevice* wave = Reach(device);
    if (!wave)
        return;
    const std::uint32_t length = wave->Wave().LengthMs();
    const std::uint32_t first = from == kNotGiven ? 0 : from;
    const std::uint32_t last = to == kNotGiven ? length : to;
    // Both bounds may equal the length, so an empty range passes: on a 2000 ms waveform 2000 to
    // 2000 is accepted, 1500 to 2001 is not.
    if (first > length || last > length || first > last) {
        Result(kWaveErrOutOfRange);
        return;
    }
    Result(wave->StartPlaying(window, wave->Wave().FrameAt(first), wave->Wave().FrameAt(last)));
}

bool MciWave::Delete(QObject* window, DeviceId device, std::uint32_t from, std::uint32_t to)
{
    if (device == 0)
        return false;
    WaveAudioDevice* wave = Reach(device);
    if (!wave)
        return false;
    const std::uint32_t length = wave->Wave().LengthMs();
    // Checked before Supersede, so a refused range leaves a running play or recording alone.
    if (from > length || to > length || from > to)
        return Result(kWaveErrOutOfRange);
    // A play or recording must not run over samples that move.
    wave->Supersede();
    Waveform& data = wave->Wave();
    const qint64 first = data.FrameAt(from);
    const qint64 last = data.FrameAt(to);
    const qint64 frameBytes = data.format.BytesPerFrame();
    // Whole frames go, which keeps the samples aligned: with 2-byte frames, removing frames 100 to
    // 150 takes 100 bytes from offset 200.
    data.data.remove(first * frameBytes, (last - first) * frameBytes);
    // Posted rather than sent, so the window handles it from its event loop, after the samples
    // have moved. Qt's queue owns the event.
    if (window)
        QCoreApplication::postEvent(window, new MciNotifyEvent(MCI_NOTIFY_SUCCESSFUL, device));
    return Result(0);
}

bool MciWave::GetLength(QObject* window, DeviceId device, std::uint32_t& length)
{
    Q_UNUSED(window);
    if (device == 0)
        return false;
    // Even this query clears an earlier error when the device is found.
    WaveAudioDevice* wave = Reach(device);
    if (!wave)
        return false;
    length = wave->Wave().LengthMs();
    return true;
}

std::uint32_t MciWave::LastError()
{
    return lastError;
}
