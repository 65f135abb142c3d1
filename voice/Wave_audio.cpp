/*
 * Plays and records waveforms held in memory over Qt's audio streams and posts a command's outcome
 * to the window that asked for it. For a play, the sink pulls from a WaveformReader, which
 * converts frames on demand through the resampler; for a recording, the source pushes into a
 * Recorder, which appends to the waveform. Both starts supersede the running command first.
 * Completion, failure, abort and superseding all meet in End, which stops the streams, lets go of
 * the samples and posts. WaveDevices owns the devices by id.
 */
#include "Wave_audio.h"

#include "Audio_output.h"
#include "Wave_resampler.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QAudioSource>
#include <QCoreApplication>
#include <QMediaDevices>

#include <algorithm>
#include <cstring>
#include <map>

namespace {


// What the recorder hands over, in the type Qt records, to storage.
void FromQt(SampleType type, const char* in, qint64 samples, char* out)
{
    switch (type) {
    case SampleType::UInt8:
    case SampleType::Int16:
    case SampleType::Int32:
    case SampleType::Float32:
        std::memcpy(out, in, static_cast<std::size_t>(samples * WaveFormat{1, 1, type}.BytesPerSample()));
        return;
    case SampleType::Int24:
        for (qint64 i = 0; i < samples; ++i) {
            std::uint32_t v;
            std::memcpy(&v, in + 4 * i, 4);
            // The lowest byte is dropped and the upper three are stored low byte first: 0x12345678
            // becomes 56 34 12.
            out[3 * i] = static_cast<char>(v >> 8);
            out[3 * i + 1] = static_cast<char>(v >> 16);
            out[3 * i + 2] = static_cast<char>(v >> 24);
        }
        return;
    case SampleType::Float64:
        for (qint64 i = 0; i < samples; ++i) {
            float f;
            std::memcpy(&f, in + 4 * i, 4);
            const double d = f;
            std::memcpy(out + 8 * i, &d, 8);
        }
        return;
    }
}

// Bytes a sample takes in the stream, not in storage: Int24 arrives in 4 bytes but is kept in 3,
// and Float64 arrives as a 4-byte float but is kept in 8.
int QtBytesPerSample(SampleType type)
{
    switch (QtSampleFormat(type)) {
    case QAudioFormat::UInt8: return 1;
    case QAudioFormat::Int16: return 2;
    default: return 4;
    }
}

// Ends every stream object with its owner's event loop rather than inside
// one of its own signals.
template <typename T>
void Dispose(std::unique_ptr<T>& object)
{
    // Disconnecting first keeps a discarded stream's late state changes from reaching the device.
    // release leaves the owner's pointer null at once, although the object lives on until the loop
    // deletes it.
    if (object) {
        object->disconnect();
        object.release()->deleteLater();
    }
}

} // namespace

MciNotifyEvent::MciNotifyEvent(std::uint32_t outcome, std::uint32_t device)
    : QEvent(EventType()), outcome(outcome), device(device)
{
}

QEvent::Type MciNotifyEvent::EventType()
{
    // registerEventType hands out a new number at each call, so the static keeps the first one and
    // sender and receiver compare the same type.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QAudioFormat::SampleFormat QtSampleFormat(SampleType type)
{
    switch (type) {
    case SampleType::UInt8: return QAudioFormat::UInt8;
    case SampleType::Int16: return QAudioFormat::Int16;
    case SampleType::Int24:
    case SampleType::Int32: return QAudioFormat::Int32;
    case SampleType::Float32:
    case SampleType::Float64: return QAudioFormat::Float;
    }
    return QAudioFormat::Int16;
}

QAudioFormat QtAudioFormat(const WaveFormat& format)
{
    QAudioFormat qt;
    qt.setSampleRate(format.sampleRate);
    qt.setChannelCount(format.channels);
    qt.setSampleFormat(QtSampleFormat(format.sampleType));
    return qt;
}

QAudioFormat PlaybackFormat(const QAudioDevice& output, const WaveFormat& wave)
{
    if (const std::optional<QAudioFormat> mix = SystemMixFormat(output))
        return *mix;
    QAudioFormat format = output.preferredFormat();
    if (format.sampleRate() <= 0 || format.channelCount() <= 0 || format.sampleFormat() == QAudioFormat::Unknown)
        return QtAudioFormat(wave);
    return format;
}

// Members are initialised in the order of their declaration, so loop_ and end_ can ask the
// resampler. An empty range never loops: with end_ at 0, readData would wrap forever without
// writing a byte. A tail of 200000 us at 48000 Hz adds 9600 frames, so a range of 480 output
// frames ends at 10080.
WaveformReader::WaveformReader(const Waveform& wave, qint64 fromFrame, qint64 toFrame, bool loop,
                               const QAudioFormat& output, qint64 tailUs, QObject* parent)
    : QIODevice(parent), resampler_(std::make_unique<WaveResampler>(wave, fromFrame, toFrame, output)),
      loop_(loop && resampler_->Frames() > 0),
      end_(resampler_->Frames() + (loop_ ? 0 : resampler_->Output().framesForDuration(tailUs)))
{
    open(QIODevice::ReadOnly);
}

WaveformReader::~WaveformReader() = default;

void WaveformReader::Release()
{
    resampler_.reset();
    at_ = 0;
    loop_ = false;
}

bool WaveformReader::atEnd() const
{
    return !loop_ && (!resampler_ || at_ >= end_);
}

qint64 WaveformReader::bytesAvailable() const
{
    if (!resampler_)
        return QIODevice::bytesAvailable();
    return (end_ - at_) * resampler_->Output().bytesPerFrame() + QIODevice::bytesAvailable();
}

qint64 WaveformReader::readData(char* data, qint64 maxSize)
{
    if (!resampler_)
        return 0;
    const qint64 total = resampler_->Frames();
    const qint64 frameBytes = resampler_->Output().bytesPerFrame();
    qint64 written = 0;
    // Writes whole frames only: with 4-byte frames a request for 4098 bytes gets at most 4096.
    // Each pass fills from one stretch, the range or its tail, so a read across their border or a
    // loop's wrap takes several passes.
    while (written + frameBytes <= maxSize) {
        if (at_ >= end_) {
            if (!loop_)
                break;
            at_ = 0;
        }
        const qint64 room = (maxSize - written) / frameBytes;
        qint64 frames;
        if (at_ < total) {
            frames = std::min(room, total - at_);
            resampler_->Convert(at_, frames, data + written);
        } else {
            frames = std::min(room, end_ - at_);
            resampler_->Silence(frames, data + written);
        }
        at_ += frames;
        written += frames * frameBytes;
    }
    return written;
}

// Takes what the audio source delivers and appends it to the waveform,
// keeping a partial frame until the rest of it arrives.
class WaveAudioDevice::Recorder final : public QIODevice
{
public:
    explicit Recorder(Waveform& wave) : wave_(&wave) { open(QIODevice::WriteOnly); }

    // From here on whatever still arrives is dropped.
    void Release() { wave_ = nullptr; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }

    qint64 writeData(const char* data, qint64 size) override
    {
        if (!wave_)
            return size;
        pending_.append(data, size);
        const SampleType type = wave_->format.sampleType;
        const qint64 inFrameBytes = QtBytesPerSample(type) * wave_->format.channels;
        // A delivery may end inside a frame. For stereo Int24 a frame is 8 bytes here and 6 in
        // storage: 20 bytes give 2 frames, 12 bytes are appended and 4 wait in pending_.
        const qint64 frames = pending_.size() / inFrameBytes;
        if (frames > 0) {
            const qint64 have = wave_->data.size();
            wave_->data.resize(have + frames * wave_->format.BytesPerFrame());
            FromQt(type, pending_.constData(), frames * wave_->format.channels, wave_->data.data() + have);
            pending_.remove(0, frames * inFrameBytes);
        }
        return size;
    }

private:
    Waveform* wave_;
    QByteArray pending_;
};

WaveAudioDevice::WaveAudioDevice(std::uint32_t id, Waveform wave) : id_(id), wave_(std::move(wave)) {}

WaveAudioDevice::~WaveAudioDevice()
{
    // A command still running is aborted, so its window hears of it; the event carries the id and
    // not a pointer, so it can arrive after the device is gone.
    End(MCI_NOTIFY_ABORTED);
}

std::pair<qint64, qint64> WaveAudioDevice::PlayingFrames() const
{
    return activity_ == Activity::Playing ? playing_ : std::pair<qint64, qint64>{0, 0};
}

qint64 WaveAudioDevice::PlayedFrame() const
{
    if (activity_ != Activity::Playing)
        return -1;
    if (!sink_)
        return playing_.first;
    // 1500000 us at 8000 Hz are 12000 frames past the start. The silence after the range is
    // processed too, hence the clamp to the range's end.
    const qint64 played = sink_->processedUSecs() * wave_.format.sampleRate / 1000000;
    return std::clamp(playing_.first + played, playing_.first, playing_.second);
}

void WaveAudioDevice::KeepFrames(qint64 fromFrame, qint64 toFrame)
{
    // The running stream must go first: a reader shares the samples and a recorder appends to
    // them.
    Supersede();
    const qint64 frames = wave_.Frames();
    // A reversed range keeps nothing. With 1000 frames of 4 bytes, [800, 5000) becomes [800,
    // 1000): 800 bytes from offset 3200.
    const qint64 first = std::clamp<qint64>(fromFrame, 0, frames);
    const qint64 last = std::clamp<qint64>(toFrame, first, frames);
    const qint64 frameBytes = wave_.format.BytesPerFrame();
    wave_.data = wave_.data.mid(first * frameBytes, (last - first) * frameBytes);
}

std::uint32_t WaveAudioDevice::StartRecording(QObject* window)
{
    const QAudioDevice input = QMediaDevices::defaultAudioInput();
    // Checked before Supersede, so a missing input leaves the running command alone.
    if (input.isNull())
        return kWaveErrNoInput;
    Supersede();
    ++commands_;
    window_ = window;
    recorder_ = std::make_unique<Recorder>(wave_);
    source_ = std::make_unique<QAudioSource>(input, QtAudioFormat(wave_.format));
    source_->setBufferSize(QtAudioFormat(wave_.format).bytesForDuration(kStreamBufferUs));
    connect(source_.get(), &QAudioSource::stateChanged, this, [this](QAudio::State state) {
        if (state == QAudio::StoppedState && source_ && source_->error() != QAudio::NoError)
            End(MCI_NOTIFY_FAILURE);
    });
    activity_ = Activity::Recording;
    source_->start(recorder_.get());
    if (source_->state() == QAudio::StoppedState && source_->error() != QAudio::NoError) {
        // With window_ cleared, End tears the stream down without posting, and the 0 passed as its
        // outcome reaches nobody.
        window_ = nullptr;
        End(0);
        return kWaveErrNoInput;
    }
    return 0;
}

std::uint32_t WaveAudioDevice::StartPlaying(QObject* window, qint64 fromFrame, qint64 toFrame)
{
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull())
        return kWaveErrNoOutput;
    Supersede();
    window_ = window;
    playing_ = {fromFrame, toFrame};
    activity_ = Activity::Playing;
    // The number identifies this command to the queued call below. If a newer play or recording
    // starts before the event loop gets there, commands_ has moved on and the call does not end
    // the wrong one.
    const std::uint64_t command = ++commands_;
    if (fromFrame >= toFrame) {
        // Nothing to play: done at once, but still reported from the loop.
        QMetaObject::invokeMethod(
            this, [this, command] {
                if (commands_ == command)
                    End(MCI_NOTIFY_SUCCESSFUL);
            },
            Qt::QueuedConnection);
        return 0;
    }
    const QAudioFormat format = PlaybackFormat(output, wave_.format);
    reader_ = std::make_unique<WaveformReader>(wave_, fromFrame, toFrame, false, format, kPlaybackTailUs);
    sink_ = std::make_unique<QAudioSink>(output, format);
    sink_->setBufferSize(format.bytesForDuration(kStreamBufferUs));
    connect(sink_.get(), &QAudioSink::stateChanged, this, &WaveAudioDevice::OnSinkState);
    sink_->start(reader_.get());
    if (sink_->state() == QAudio::StoppedState && sink_->error() != QAudio::NoError) {
        window_ = nullptr;
        End(0);
        return kWaveErrNoOutput;
    }
    return 0;
}

void WaveAudioDevice::OnSinkState()
{
    if (!sink_)
        return;
    // Idle with the reader at its end: the output has played what it was
    // given. Idle before that is an output that ran dry on a busy machine;
    // it goes on as the reader delivers.
    if (sink_->state() == QAudio::IdleState) {
        if (reader_ && reader_->atEnd())
            End(MCI_NOTIFY_SUCCESSFUL);
    }
    else if (sink_->state() == QAudio::StoppedState && sink_->error() != QAudio::NoError)
        End(MCI_NOTIFY_FAILURE);
}

void WaveAudioDevice::End(std::uint32_t outcome)
{
    // Only a running command ends, so its outcome is posted once even when several causes follow
    // each other, such as an abort after the sink's end.
    if (activity_ == Activity::Idle)
        return;
    // The streams stop while the reader and recorder still exist, because a sink pulls from the
    // one and a source writes to the other.
    if (source_)
        source_->stop();
    if (sink_)
        sink_->stop();
    Dispose(source_);
    Dispose(sink_);
    // Stopped streams may still hold them until the loop deletes them: let
    // go of the samples now, so the waveform can change without a copy.
    if (reader_)
        reader_->Release();
    if (recorder_)
        recorder_->Release();
    Dispose(reader_);
    Dispose(recorder_);
    activity_ = Activity::Idle;
    playing_ = {0, 0};
    Post(outcome);
}

void WaveAudioDevice::Post(std::uint32_t outcome)
{
    // window_ is a QPointer and turns null if the window is destroyed; the outcome is then
    // dropped. The event queue owns the posted event.
    if (window_)
        QCoreApplication::postEvent(window_, new MciNotifyEvent(outcome, id_));
    window_ = nullptr;
}

namespace WaveDevices {

namespace {

std::map<std::uint32_t, std::unique_ptr<WaveAudioDevice>>& Open()
{
    static std::map<std::uint32_t, std::unique_ptr<WaveAudioDevice>> devices;
    return devices;
}

} // namespace

std::uint32_t Add(Waveform wave)
{
    // Devices left open when the application object goes are closed with
    // it, while their audio streams can still be torn down.
    static const bool cleanupRegistered = [] {
        qAddPostRoutine([] { Open().clear(); });
        return true;
    }();
    Q_UNUSED(cleanupRegistered);
    static std::uint32_t next = 0;
    // After 4294967295 the counter wraps to 0, which is no valid id and is skipped, as are ids
    // still in use.
    do {
        ++next;
    } while (next == 0 || Open().count(next) != 0);
    Open()[next] = std::make_unique<WaveAudioDevice>(next, std::move(wave));
    return next;
}

// The map keeps ownership, so the pointer holds only until Remove or the clean-up at the
// application's end.
WaveAudioDevice* Find(std::uint32_t id)
{
    const auto it = Open().find(id);
    return it == Open().end() ? nullptr : it->second.get();
}

bool Remove(std::uint32_t id)
{
    const auto it = Open().find(id);
    if (it == Open().end())
        return false;
    // Out of the map first: the device's last notification must not find it.
    std::unique_ptr<WaveAudioDevice> device = std::move(it->second);
    Open().erase(it);
    device.reset();
    return true;
}

} // namespace WaveDevices
