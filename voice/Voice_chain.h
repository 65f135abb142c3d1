#pragma once

#include "Mci_wave.h"
#include "Tick_clock.h"
#include "Wave_level.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <memory>

class ProcessGroup;

// The four temporary WAV files of the voice wizard; each empty until first
// needed, then kept and reused until the wizard starts over.
struct VoiceTempFiles final
{
    QString DecodedFile;  // "dw0": the WAV decoding of a non-WAV source
    QString RawFile;      // "dw1": the wave device's contents
    QString GainFile;     // "dw2": RawFile in one channel, normalised and amplified, with headroom
    QString TestFile;     // "dw3": GainFile in the exchange's format, for the gain test
};

// Turns the wave device's waveform into the exchange's format (8000 Hz,
// 8 bits, mono) with a chosen gain, and decodes non-WAV sources: the gain
// and the 8-bit end in its own code (Gain_stage), the rate change and the
// decoding by SoX and the decoder as child processes. Runs on the main thread; while a
// tool runs the event loop keeps going, so the window stays live.
class VoiceChain final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VoiceChain)

public:
    VoiceChain(const TickClock& clock, QString soxProgram, QString decoderProgram, QObject* parent = nullptr);
    ~VoiceChain() override;

    VoiceTempFiles files;

    // A tool that runs longer is ended and its step fails.
    int toolTimeoutMs = 120000;
    // Where the tools are looked for first and run: the program's folder.
    QString programFolder;

    // The private folder that holds the temporary files (readable by its
    // owner only, named with our process number), made on first use; empty
    // if it cannot be made.
    QString TempFolder();
    // The temporary name rule: folder, three-letter prefix, the low 16 bits
    // of the tick in hexadecimal, ".TMP" and ".wav".
    QString MakeTempName(const QString& prefix, std::uint32_t tick);

    // Runs one tool with its working directory in the program folder and
    // waits for it; true when it started and ended with exit code 0. The tool
    // runs in a process group of its own, so a Ctrl-C in a terminal reaches
    // only us, and it dies with us.
    bool RunTool(const QString& program, const QStringList& arguments);
    // The gain step, in floating point at the source's rate: one channel,
    // the DC taken out, the peak (also a float's above full scale) brought
    // to -6 dBFS, then `level` dB more through a look-ahead limiter that
    // holds that peak. Level 0 is the plain normalised message. A source
    // that is nearly silent once its DC is gone is not normalised (that
    // would only amplify its noise): it gets the level alone. Writes a
    // 32-bit float WAV file. True when it was written whole.
    bool ApplyGain(int level, const QString& input, const QString& output, bool normalise = true);
    // The last step: the change to 8000 Hz (SoX, in floating point), then
    // the peak brought to -1 dBFS, room for the rounding to 8 bits: at level
    // 0 of a normalised message by one factor (the plain normalised
    // conversion), above it by the same limiter where the rate change's
    // filter went over; then the 8-bit WAV, whatever the output's name,
    // without dither. `normalised` says whether the gain step normalised.
    bool ConvertForExchange(int level, const QString& input, const QString& output, bool normalised = true);
    // True when DecodedFile now holds the WAV decoding of the whole source.
    // The decoder's exit code is not enough: its messages are read (SoX
    // says "FAIL" and "clipped N samples" there, and exits 0 after an
    // interrupt or a full disk), and the decoded length is checked against
    // the length the source's header gives (asked of SoX).
    bool DecodeToWav(const QString& source);

    // What the last DecodeToWav found.
    struct DecodeReport final
    {
        enum class Kind { None, Failed, Killed, Short, DiskFull };
        Kind kind = Kind::None;
        QString why;          // the reason, for the report
        QString where;        // DiskFull: the folder whose disk is full
        qint64 clipped = 0;   // samples the decoder said it clipped
        double sourceSeconds = -1;   // from the source's header; -1 unknown
        double decodedSeconds = -1;
    };
    DecodeReport lastDecode;
    // Saves the device's waveform to RawFile, changes its rate into GainFile
    // and converts that with the gain into the target (TestFile when the
    // target is empty). An existing target is replaced only when the whole
    // chain succeeded.
    bool BuildVoiceFile(MciWave::DeviceId device, int level, const QString& target);

    // Stops the running tool at once and fails the chain; the destination is
    // then left as it was. Holds until the next chain starts.
    void Interrupt();
    bool InterruptRequested() const;
    // Also asked before the destination is replaced (a signal that arrived
    // while the loop was not running, for instance).
    std::function<bool()> interruptAsked;

    // The level of the waveform the last BuildVoiceFile started from.
    SoundLevel lastSourceLevel;
    // Whether the last gain step normalised the message (it does not when
    // the message is nearly silent once its DC is gone).
    bool lastNormalised = false;

    // Why the last BuildVoiceFile could not write its target, when that was
    // the reason it failed.
    struct WriteTrouble final
    {
        enum class Kind { None, CannotWrite, DiskFull };
        Kind kind = Kind::None;
        QString where;  // the folder or file that could not be written
        QString why;    // the system's words
    };
    WriteTrouble lastWrite;

    // Start-over: deletes each named file and empties the names of the files
    // that were deleted.
    void DeleteTempFiles();
    // Program end: deletes every named file and the private folder.
    void DeleteAll();

    bool Running() const { return running_; }
    // The standard output and error of the last tool, for reports.
    QString LastToolOutput() const { return lastOutput_; }

    // A name without an extension gets ".wav".
    static QString WithWavExtension(const QString& path);
    // Where a destination is really written: a symbolic link is followed to
    // its target, also one that does not exist yet.
    static QString ResolveDestination(const QString& path);
    // The temporary files' folder as the user knows it (TMPDIR): where a
    // full disk is reported when our own files could not be written.
    static QString SystemTempFolder();
    // The sum of the "clipped N samples" that SoX's messages report.
    static qint64 ClippedReported(const QString& toolOutput);
    // The first line of a tool's messages that says it failed (SoX: "FAIL").
    static QString FailureReported(const QString& toolOutput);
    // The frames the exchange's format has for `frames` at `sampleRate`.
    static qint64 ExpectedFrames(qint64 frames, int sampleRate);
    // Deletes what runs that were killed outright left behind: the hidden
    // part files of their saves and their private folders, only in the exact
    // form this program makes them ("norvane-voice-<pid>-XXXXXX" holding
    // nothing but our temporary files), only when that process is gone. Runs
    // once per process by itself.
    static void CleanStaleFiles();

Q_SIGNALS:
    void runningChanged(bool running);

private:
    QString Resolve(const QString& program) const;
    bool ConvertAndReplace(int level, bool normalised, const QString& input, const QString& target,
                           qint64 expectedFrames);
    // Reads what the decoder said and checks what it wrote; `ran` is
    // whether it ended with exit code 0.
    bool CheckDecoded(const QString& source, bool ran);
    bool TempDiskFull(qint64 bytesNeeded) const;
    bool DiskFull(const QString& part, qint64 expectedFrames);
    static bool DestinationDiskFull(const QString& part, qint64 expectedFrames);
    void SetRunning(bool running);

    const TickClock& clock_;
    const QString soxProgram_;
    const QString decoderProgram_;
    std::unique_ptr<QTemporaryDir> folder_;
    QString lastOutput_;
    bool lastStarted_ = false;
    bool lastCrashed_ = false;   // ended by a signal; lastExitCode_ is its number
    int lastExitCode_ = 0;
    bool running_ = false;
    bool interrupt_ = false;
    ProcessGroup* toolGroup_ = nullptr;
    QObject* toolLoop_ = nullptr;
};
