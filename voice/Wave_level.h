#pragma once

#include "Wav_file.h"

#include <cstdint>

// How loud a waveform is: its highest sample and how many samples sit at
// the very end of the scale (clipped, or about to be).
struct SoundLevel final
{
    double peak = 0;          // of full scale, over all channels; a float's true peak may pass 1
    qint64 clipped = 0;       // samples at the lowest or highest value the type holds (floats: at or past full scale)
    qint64 samples = 0;

    // Decibels below full scale; a very low figure for silence.
    double PeakDbfs() const;
    // Below -40 dBFS: amplifying it would only bring up noise.
    bool NearlySilent() const { return samples > 0 && PeakDbfs() < kNearlySilentDbfs; }

    static constexpr double kNearlySilentDbfs = -40.0;
    static constexpr double kSilenceDbfs = -120.0;
};

// Measures frames [fromFrame, toFrame) of the waveform (toFrame < 0: to the end).
SoundLevel MeasureLevel(const Waveform& wave, qint64 fromFrame = 0, qint64 toFrame = -1);
