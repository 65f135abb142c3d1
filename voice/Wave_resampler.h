#pragma once

#include "Wav_file.h"

#include <QAudioFormat>

#include <vector>

// Turns a range of a waveform into the format an output device asks for:
// another rate through a band-limited interpolation (a Kaiser-windowed sinc
// whose pass band ends just below the lower rate's half, about 90 dB down
// beyond it), another channel count (one channel to all, all to one by
// their mean, otherwise channel by channel) and another sample type.
// Outside the range the waveform counts as silence, so a range sounds the
// same wherever it lies. Any frame of the output can be asked for, in any
// order; the waveform is shared, not copied, and only read.
class WaveResampler final
{
public:
    WaveResampler(const Waveform& wave, qint64 fromFrame, qint64 toFrame, const QAudioFormat& output);

    const QAudioFormat& Output() const { return output_; }
    // The output frames the whole range makes: as long as the range, by time.
    qint64 Frames() const { return frames_; }
    // Writes output frames [first, first + count) into `out`, in the
    // output's sample type, clipped at full scale.
    void Convert(qint64 first, qint64 count, char* out);
    // Writes `count` frames of silence in the output's sample type.
    void Silence(qint64 count, char* out) const;

private:
    // The input frame under output frame k, as a whole frame and a fraction.
    void Position(qint64 k, qint64& whole, double& fraction) const;
    double InputSample(qint64 frame, int channel) const;

    Waveform wave_;
    qint64 from_;
    qint64 to_;
    QAudioFormat output_;
    int inRate_;
    int outRate_;
    qint64 frames_;
    double step_;    // the kernel's scale: 1 up, the rates' ratio down
    int reach_;      // input frames each side that a sample draws on
    std::vector<float> window_;  // input frames as floats, one channel after another
};
