#include "Sound_player.h"

#include "Wave_audio.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>

SoundPlayer::SoundPlayer(QObject* parent) : QObject(parent) {}

SoundPlayer::~SoundPlayer()
{
    Stop();
}

bool SoundPlayer::Play(const QString& path, bool loop)
{
    Stop();
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    Waveform wave;
    if (output.isNull() || !ReadWavFile(path, wave))
        return false;
    // In the device's own format: the sound server is not asked to take
    // an 8000 Hz, 8-bit stream, which some refuse.
    const QAudioFormat format = PlaybackFormat(output, wave.format);
    reader_ = std::make_unique<WaveformReader>(wave, 0, wave.Frames(), loop, format, kPlaybackTailUs);
    sink_ = std::make_unique<QAudioSink>(output, format);
    sink_->setBufferSize(format.bytesForDuration(kStreamBufferUs));
    connect(sink_.get(), &QAudioSink::stateChanged, this, &SoundPlayer::OnState);
    sink_->start(reader_.get());
    if (sink_->state() == QAudio::StoppedState && sink_->error() != QAudio::NoError) {
        Stop();
        return false;
    }
    return true;
}

void SoundPlayer::Stop()
{
    if (sink_) {
        sink_->disconnect(this);
        sink_->stop();
        // Possibly inside the sink's own signal: let the loop delete it.
        sink_.release()->deleteLater();
    }
    if (reader_)
        reader_.release()->deleteLater();
}

bool SoundPlayer::IsPlaying() const
{
    return sink_ != nullptr;
}

void SoundPlayer::OnState()
{
    if (!sink_)
        return;
    const QAudio::State state = sink_->state();
    // Idle before the reader's end is an output that ran dry on a busy
    // machine, not the end of the play.
    if ((state == QAudio::IdleState && reader_ && reader_->atEnd())
        || (state == QAudio::StoppedState && sink_->error() != QAudio::NoError)) {
        Stop();
        Q_EMIT finished();
    }
}
