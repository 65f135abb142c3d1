#pragma once

#include "Mci_wave.h"
#include "Voice_chain.h"

#include <QString>
#include <QStringList>

#include <functional>

// One voice message from its source to the exchange's file: open (a file
// ending exactly in ".wav" directly, anything else decoded first), cut to the
// kept range by frames, then gain, conversion and the commit over the
// destination. The voice pages and norvane-cli voice both drive it, so each
// step and each refusal is written once; the faces only gather the choices
// and show progress and results, each in its own words for the outcome.
class VoiceJob final
{
public:
    enum class Outcome
    {
        Done,
        CannotDecode,   // the decoder failed on the source; `why` has its words
        CannotOpen,     // the wave device cannot read the file
        CannotCut,      // the range does not lie within the message
        EmptyRange,     // the range keeps no sound at all
        EmptyMessage,   // the message holds no sound (an empty take or file)
        TooShort,       // the message is shorter than one millisecond
        IsInput,        // the destination is a file this job reads; `why` names
                        // the input when only letter case tells them apart
        IsFolder,       // the destination names a folder
        NotAFile,       // the destination is a FIFO, a device or a socket
        CannotWrite,    // `where` (a folder or the file) cannot be written; `why` says why
        DiskFull,       // the disk that holds `where` is full
        Failed,         // a tool failed; `why` has its words
        Interrupted,    // stopped on request; the destination is as it was
    };

    struct Result final
    {
        Outcome outcome = Outcome::Done;
        // The destination or folder concerned, as written (links followed).
        QString where;
        // The tool's or the system's own words, for the report.
        QString why;
        bool Ok() const { return outcome == Outcome::Done; }
        // The last line of `why` that says something: what a tool printed
        // last is usually its reason.
        QString LastLine() const;
    };

    explicit VoiceJob(VoiceChain& chain);
    VoiceJob(const VoiceJob&) = delete;
    VoiceJob& operator=(const VoiceJob&) = delete;

    // Files that are only ever read: the source opened last is added by
    // Open; a batch adds all of its inputs before it starts.
    QStringList inputs;

    // Only the exact ending ".wav", with its letter case, opens directly.
    static bool NeedsDecoding(const QString& path);

    // Closes `device` (when not 0) and opens the source into a new one; 0 is
    // left there when that fails. `decoding` is told true before a decoding
    // starts and false after it ended.
    Result Open(QObject* window, const QString& source, MciWave::DeviceId& device,
                const std::function<void(bool)>& decoding = {});

    // Keeps [startMs, endMs) of the device's message. Both positions are
    // taken on the uncut message and turned into frames there, so a range of
    // one millisecond keeps exactly its frames; an empty range is refused.
    static Result Cut(QObject* window, MciWave::DeviceId device, qint64 startMs, qint64 endMs);

    // Whether `target` may be written at all: never one of the inputs (also
    // through a link, under another name or in other letter case), never a
    // folder, a FIFO or a device. Every path counts where the system takes
    // it (FileSystem::RealPath). `replaceInput` lets an input be replaced
    // (the user said so).
    Result CheckDestination(const QString& target, bool replaceInput = false) const;

    // Gain, conversion to the exchange's format and the commit: `target`
    // empty builds the test file. Checks the destination first and writes
    // where the system takes the path.
    Result Make(MciWave::DeviceId device, int level, const QString& target, bool replaceInput = false);

    // The destination's name as it will be written: ".wav" added to a name
    // without an extension, unless a device or a FIFO stands under the
    // name as given (that is refused, never turned into a file beside it).
    static QString OutputName(const QString& given);

    // True when both name the same existing file, after following links.
    static bool SameFile(const QString& a, const QString& b);
    // True when writing `a` could write `b`: the same existing file, or the
    // same name in the same real folder, letter case aside.
    static bool SamePlace(const QString& a, const QString& b);

private:
    Result ChainFailure(const QString& target) const;

    VoiceChain& chain_;
};
