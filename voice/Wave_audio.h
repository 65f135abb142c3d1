#pragma once

#include "Wav_file.h"

#include <QAudioFormat>
#include <QEvent>
#include <QIODevice>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <utility>

class QAudioDevice;
class QAudioSink;
class QAudioSource;

// How a notifying command ended, as the notification's first value.
inline constexpr std::uint32_t MCI_NOTIFY_SUCCESSFUL = 1;
inline constexpr std::uint32_t MCI_NOTIFY_SUPERSEDED = 2;
inline constexpr std::uint32_t MCI_NOTIFY_ABORTED = 4;
inline constexpr std::uint32_t MCI_NOTIFY_FAILURE = 8;

// The end-of-command notification (the window message MM_MCINOTIFY): posted
// to the notification window, so it is handled on the main thread from the
// event loop, after the command that caused it has returned.
class MciNotifyEvent final : public QEvent
{
public:
    MciNotifyEvent(std::uint32_t outcome, std::uint32_t device);
    static QEvent::Type EventType();

    const std::uint32_t outcome;
    const std::uint32_t device;
};

// The sample format Qt Multimedia is given for a stored sample type: the
// types it has no name for travel as the nearest wider one.
QAudioFormat::SampleFormat QtSampleFormat(SampleType type);
QAudioFormat QtAudioFormat(const WaveFormat& format);

// Short stream buffers: the sound server then keeps little queued, so a
// stop is heard at once, a recording is handed over as it goes and the end
// of a play is reported when it is heard.
inline constexpr qint64 kStreamBufferUs = 100000;
// Silence after a play, so that the output's end comes when the last of
// the play has been heard: what the output and the server still hold.
inline constexpr qint64 kPlaybackTailUs = 2 * kStreamBufferUs;

// The format a waveform is played in on an output: the one the system
// mixes in where it tells (Windows), else the device's own preferred one
// (an 8000 Hz, 8-bit message may be refused as it is, as Windows does in
// shared mode), or the waveform's when the device names none.
QAudioFormat PlaybackFormat(const QAudioDevice& output, const WaveFormat& wave);

class WaveResampler;

// Streams frames of a waveform to an audio sink in the sink's format (rate,
// channels, sample type), once or over and over. Played once, the range is
// followed by `tail` of silence: an output reports its end when it has been
// handed the last bytes, not when they are heard, and stopping it then
// would cut off what it still holds. It shares the samples (no copy) until
// Release, after which it yields nothing; release it before the waveform
// changes.
class WaveformReader final : public QIODevice
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WaveformReader)

public:
    WaveformReader(const Waveform& wave, qint64 fromFrame, qint64 toFrame, bool loop, const QAudioFormat& output,
                   qint64 tailUs = 0, QObject* parent = nullptr);
    ~WaveformReader() override;

    void Release();
    bool isSequential() const override { return true; }
    bool atEnd() const override;
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::unique_ptr<WaveResampler> resampler_;
    bool loop_;
    qint64 end_;     // the range's output frames and the silence after them
    qint64 at_ = 0;  // the next output frame
};

// One open wave device: a waveform held in memory, recorded into from the
// default input and played from in millisecond ranges to the default output.
// At most one notifying command runs at a time; a newer one supersedes it.
class WaveAudioDevice final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WaveAudioDevice)

public:
    enum class Activity { Idle, Recording, Playing };

    WaveAudioDevice(std::uint32_t id, Waveform wave);
    ~WaveAudioDevice() override;

    std::uint32_t Id() const { return id_; }
    Waveform& Wave() { return wave_; }
    const Waveform& Wave() const { return wave_; }
    Activity Current() const { return activity_; }
    // The frames of the play running now, {0, 0} when nothing plays.
    std::pair<qint64, qint64> PlayingFrames() const;
    // The frame being heard now, as far as the output tells; -1 when
    // nothing plays.
    qint64 PlayedFrame() const;

    // Both return 0 or an error code; on an error nothing starts and nothing
    // is posted. Recording appends to the end of the waveform.
    std::uint32_t StartRecording(QObject* window);
    std::uint32_t StartPlaying(QObject* window, qint64 fromFrame, qint64 toFrame);

    // Keeps frames [fromFrame, toFrame) of the waveform and drops the rest;
    // a play or recording running over them is superseded first.
    void KeepFrames(qint64 fromFrame, qint64 toFrame);

    // End the running command, if any, posting its outcome.
    void Abort() { End(MCI_NOTIFY_ABORTED); }
    void Supersede() { End(MCI_NOTIFY_SUPERSEDED); }

private:
    class Recorder;

    void End(std::uint32_t outcome);
    void OnSinkState();
    void Post(std::uint32_t outcome);

    const std::uint32_t id_;
    Waveform wave_;
    Activity activity_ = Activity::Idle;
    QPointer<QObject> window_;
    std::unique_ptr<QAudioSource> source_;
    std::unique_ptr<QAudioSink> sink_;
    std::unique_ptr<WaveformReader> reader_;
    std::unique_ptr<Recorder> recorder_;
    std::pair<qint64, qint64> playing_{0, 0};
    std::uint64_t commands_ = 0;
};

// The devices open in this process, by identifier (never 0). Main thread only.
namespace WaveDevices {
std::uint32_t Add(Waveform wave);
WaveAudioDevice* Find(std::uint32_t id);
bool Remove(std::uint32_t id);
} // namespace WaveDevices

// The error codes of the wave device layer, reported through LastError.
inline constexpr std::uint32_t kWaveErrInvalidDevice = 257;
inline constexpr std::uint32_t kWaveErrFileNotFound = 275;
inline constexpr std::uint32_t kWaveErrOutOfRange = 282;
inline constexpr std::uint32_t kWaveErrFileNotSaved = 286;
inline constexpr std::uint32_t kWaveErrInvalidFile = 296;
inline constexpr std::uint32_t kWaveErrNotApplicable = 303;
inline constexpr std::uint32_t kWaveErrNoInput = 320;
inline constexpr std::uint32_t kWaveErrNoOutput = 321;
