#pragma once

#include "Wav_file.h"

#include <QObject>
#include <QString>

#include <memory>

class QAudioSink;
class WaveformReader;

// Plays finished WAV files, always in the background: once, or over and
// over until stopped. A new play ends the one before, as does Stop, which is
// harmless when nothing plays. Independent of the wave device.
class SoundPlayer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SoundPlayer)

public:
    explicit SoundPlayer(QObject* parent = nullptr);
    ~SoundPlayer() override;

    // False when the file cannot be read or there is no output; then
    // nothing plays. The file is read whole first, so it may change or go
    // while it plays.
    bool Play(const QString& path, bool loop);
    void Stop();
    bool IsPlaying() const;

Q_SIGNALS:
    // A play that was not looped reached its end.
    void finished();

private:
    void OnState();

    std::unique_ptr<QAudioSink> sink_;
    std::unique_ptr<WaveformReader> reader_;
};
