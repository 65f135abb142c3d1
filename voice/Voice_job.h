#pragma once

#include "Mci_wave.h"
#include "Voice_chain.h"

#include <QString>

#include <functional>

// One voice message from its source to the exchange's file: open (a file
// ending exactly in ".wav" directly, anything else decoded first), cut to the
// kept range, then gain, conversion and the commit over the destination. The
// voice pages and norvane-cli voice both drive it, so each step is written
// once; the faces only gather the choices and show progress and results, each
// in its own words for the outcome.
class VoiceJob final
{
public:
    enum class Outcome
    {
        Done,
        CannotDecode,  // the decoder failed on the source
        CannotOpen,    // the wave device cannot read the file
        CannotCut,     // the range does not lie within the message
        Failed,        // a tool or the commit failed; see `why`
        Interrupted,   // stopped on request; the destination is as it was
    };

    struct Result final
    {
        Outcome outcome = Outcome::Done;
        // The tool's or the system's own words, for the report.
        QString why;
        bool Ok() const { return outcome == Outcome::Done; }
    };

    explicit VoiceJob(VoiceChain& chain);
    VoiceJob(const VoiceJob&) = delete;
    VoiceJob& operator=(const VoiceJob&) = delete;

    // Only the exact ending ".wav", with its letter case, opens directly.
    static bool NeedsDecoding(const QString& path);

    // Closes `device` (when not 0) and opens the source into a new one; 0 is
    // left there when that fails. `decoding` is told true before a decoding
    // starts and false after it ended.
    Result Open(QObject* window, const QString& source, MciWave::DeviceId& device,
                const std::function<void(bool)>& decoding = {});

    // Keeps [startMs, endMs) of the device's message: the tail goes first,
    // while the positions still refer to the uncut message.
    static Result Cut(QObject* window, MciWave::DeviceId device, qint64 startMs, qint64 endMs);

    // Gain, conversion to the exchange's format and the commit: `target`
    // empty builds the test file.
    Result Make(MciWave::DeviceId device, int level, const QString& target);

private:
    Result ChainFailure() const;

    VoiceChain& chain_;
};
