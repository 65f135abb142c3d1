// norvane-cli voice: the voice wizard's job from a terminal. Opens a WAV
// or MP3 file, keeps the part between two marks, applies the gain and writes
// the 8000 Hz, 8-bit, mono WAV file the exchange takes.
#include "Cli_voice.h"
#include "Console.h"

#include "Mci_wave.h"
#include "Tick_clock.h"
#include "Voice_chain.h"
#include "Voice_job.h"
#include "Wave_level.h"
#include "Wav_file.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <csignal>
#include <optional>

namespace {

// Upper bound of --gain in dB, checked by CommandVoice; Mark itself only keeps out values below 0.
constexpr int kMaxGain = 30;

// The tool's own words, shortened to what says why it failed.
QString ToolSays(const QString& why)
{
    // The colon is part of the result, so callers can put it straight after a file name, and
    // silence from the tool adds nothing at all. Output is cut to 400 characters and folded onto
    // one line.
    const QString output = why.trimmed();
    return output.isEmpty() ? QString() : QStringLiteral(": ") + Printable(output.left(400)).simplified();
}

// Why OUT was not written, for the outcomes that concern the destination.
QString DestinationRefused(const VoiceJob::Result& result, const QString& out)
{
    // Used before a conversion, on the result of CheckDestination, and again after Make, since
    // writing can still fail. An empty string means that the outcome does not concern the
    // destination, and the caller goes on.
    switch (result.outcome) {
    case VoiceJob::Outcome::IsInput:
        // `why` holds the input's name when only letter case sets the two apart; it is empty when
        // OUT is the input itself.
        if (!result.why.isEmpty())
            return Cli::tr("refusing to write %1: its name differs from the input %2 only in letter case, which "
                           "many file systems take for the same file; inputs are only read")
                .arg(Printable(out), Printable(result.why));
        return Cli::tr("refusing to write %1: it is an input file, and inputs are only read").arg(Printable(out));
    case VoiceJob::Outcome::IsFolder:
        return Cli::tr("cannot write %1: it is a folder").arg(Printable(out));
    case VoiceJob::Outcome::NotAFile:
        return Cli::tr("cannot write %1: it is not a plain file (a FIFO or a device)").arg(Printable(out));
    case VoiceJob::Outcome::CannotWrite:
        return Cli::tr("cannot write %1: %2").arg(Printable(result.where), Printable(result.why));
    case VoiceJob::Outcome::DiskFull:
        // A full temporary folder is told apart from a full destination, because the user has to
        // make room in a different place; TMPDIR names the setting that moves it.
        if (result.where == VoiceChain::SystemTempFolder())
            return Cli::tr("cannot make %1: the disk of the temporary folder %2 is full (TMPDIR)")
                .arg(Printable(out), Printable(result.where));
        return Cli::tr("cannot make %1: the disk is full (%2)").arg(Printable(out), Printable(result.where));
    default:
        break;
    }
    return QString();
}

// A mark's option, when given; a bad one sets `*status` and is said, and
// the others are still read.
std::optional<int> Mark(const CommandLine& line, const QCommandLineOption& option, int* status)
{
    // An absent option and a bad one both give an empty value; only `*status` tells them apart, so
    // the caller must test it before using the marks.
    if (!line.IsSet(option))
        return std::nullopt;
    int value = 0;
    if (!line.Number(option, 0, &value)) {
        *status = Fail(Cli::tr("--%1 must be a whole number of at least 0, not '%2'")
                           .arg(option.names().constFirst(), Printable(line.Value(option))),
                       2);
        return std::nullopt;
    }
    return value;
}

// Closes the device and deletes the temporary files on every way out.
struct Session final
{
    explicit Session(const Settings& settings) : chain(clock, settings.soxProgram, settings.decoderProgram)
    {
        // Lets the chain ask for itself whether an interrupt has come, next to the direct call
        // that CommandVoice registers.
        chain.interruptAsked = [] { return Interrupted(); };
    }
    ~Session() { CloseDevice(); }
    Q_DISABLE_COPY_MOVE(Session)

    void CloseDevice()
    {
        // 0 stands for no open device. Setting it back lets this be called again without closing
        // twice: before each input and once more from the destructor.
        if (device != 0)
            MciWave::Close(nullptr, device);
        device = 0;
    }

    // Declared in the order of use: chain is built with clock and job with chain. The destructor's
    // body runs before any of them goes, so the device is closed while they still exist.
    SystemTickClock clock;
    VoiceChain chain;
    VoiceJob job{chain};
    MciWave::DeviceId device = 0;
};

// An empty member means that the option was not given, which is not the same as 0: without an end
// mark the sound's own length is used, and that is known only after opening the file.
struct Marks final
{
    std::optional<int> gain;
    std::optional<int> start;
    std::optional<int> end;
};

// Follows the shell convention of 128 plus the signal's number: 130 for SIGINT, 143 for SIGTERM.
// When no signal is on record, SIGINT is assumed.
int InterruptedExit()
{
    return 128 + (InterruptSignal() != 0 ? InterruptSignal() : SIGINT);
}

// Uses the same fallback as InterruptedExit, so the message and the exit code speak of the same
// signal.
QString SignalName()
{
    return QLatin1String(Console::SignalName(InterruptSignal() != 0 ? InterruptSignal() : SIGINT));
}

// One message: IN to OUT with the marks. Returns 0 or the exit code after
// printing the reason.
int MakeMessage(Session& session, const QString& in, const QString& out, const Marks& marks)
{
    if (!QFileInfo(in).isFile())
        return Fail(Cli::tr("no such file: %1").arg(Printable(in)));
    // The messages of a batch share one Session, so the previous input's device is closed before
    // the next one is opened.
    session.CloseDevice();
    const auto interrupted = [&] {
        return Fail(Cli::tr("interrupted by %1; %2 was left as it was").arg(SignalName(), Printable(out)),
                    InterruptedExit());
    };

    const VoiceJob::Result opened = session.job.Open(nullptr, in, session.device);
    // An interrupt may surface as some other failure, for example when it stops the decoder
    // midway, so any failed opening with an interrupt pending is reported as the interrupt.
    if (opened.outcome == VoiceJob::Outcome::Interrupted || (!opened.Ok() && Interrupted()))
        return interrupted();
    if (opened.outcome == VoiceJob::Outcome::DiskFull)
        return Fail(Cli::tr("cannot decode %1: the disk of the temporary folder %2 is full (TMPDIR); %3 was left "
                            "as it was")
                        .arg(Printable(in), Printable(opened.where), Printable(out)));
    // The reason is the last line: ours after the decoder's own words.
    if (opened.outcome == VoiceJob::Outcome::CannotDecode)
        return Fail(Cli::tr("cannot decode %1%2; %3 was left as it was")
                        .arg(Printable(in), ToolSays(opened.LastLine()), Printable(out)));
    if (!opened.Ok())
        return Fail(Cli::tr("cannot open %1: not a WAV file the tool reads").arg(Printable(in)));

    const WaveAudioDevice* wave = WaveDevices::Find(session.device);
    // No frames at all is told apart from a length of 0 below: the length is in whole
    // milliseconds, so 20 frames at 44100 Hz, about 0.45 ms, are sound that is still too short.
    if (!wave || wave->Wave().Frames() == 0)
        return Fail(Cli::tr("%1 holds no sound; %2 was not written").arg(Printable(in), Printable(out)));
    std::uint32_t length = 0;
    MciWave::GetLength(nullptr, session.device, length);
    if (length == 0)
        return Fail(Cli::tr("%1 is too short: less than 1 ms of sound; %2 was not written")
                        .arg(Printable(in), Printable(out)));
    // The casts cannot wrap, since Mark lets no negative number through.
    const std::uint32_t first = static_cast<std::uint32_t>(marks.start.value_or(0));
    const std::uint32_t last = marks.end ? static_cast<std::uint32_t>(*marks.end) : length;
    // CommandVoice can compare the marks only when both are given; here the defaults are known
    // too. In a sound of 5000 ms, --start 6000 fails because it lies after the end at 5000, and
    // --end 7000 because it goes past the length.
    if (last > length || first > last)
        return Fail(Cli::tr("the marks %1 to %2 ms do not lie within the %3 ms of %4")
                        .arg(first)
                        .arg(last)
                        .arg(length)
                        .arg(Printable(in)),
                    2);
    const VoiceJob::Result cut = VoiceJob::Cut(nullptr, session.device, first, last);
    // first == last passes the test above, as with --start 5000 in a sound of 5000 ms, so it is
    // left to Cut to report the empty range. The marks are at fault, hence exit code 2.
    if (cut.outcome == VoiceJob::Outcome::EmptyRange)
        return Fail(Cli::tr("the range %1 to %2 ms of %3 holds no sound; %4 was not written")
                        .arg(first)
                        .arg(last)
                        .arg(Printable(in), Printable(out)),
                    2);
    if (!cut.Ok())
        return Fail(Cli::tr("cannot cut %1").arg(Printable(in)));

    const int gain = marks.gain.value_or(0);
    const VoiceJob::Result made = session.job.Make(session.device, gain, out);
    // The reasons are tried from the outside in: an interrupt first, then an input without enough
    // sound, then the destination, and only then the tool's own words.
    if (!made.Ok()) {
        if (made.outcome == VoiceJob::Outcome::Interrupted || Interrupted())
            return interrupted();
        if (made.outcome == VoiceJob::Outcome::EmptyMessage)
            return Fail(Cli::tr("%1 holds no sound; %2 was not written").arg(Printable(in), Printable(out)));
        if (made.outcome == VoiceJob::Outcome::TooShort)
            return Fail(Cli::tr("%1 is too short: less than 1 ms of sound; %2 was not written")
                            .arg(Printable(in), Printable(out)));
        const QString refused = DestinationRefused(made, out);
        if (!refused.isEmpty())
            return Fail(refused);
        return Fail(Cli::tr("cannot make %1%2").arg(Printable(out), ToolSays(made.why)));
    }
    // The length printed is that of the kept range: marks 1000 and 3500 give 2500 ms.
    PrintLine(Cli::tr("%1: 8000 Hz, 8 bits, mono, %2 ms (%3 to %4 ms of %5, gain +%6 dB)")
                  .arg(Printable(out))
                  .arg(last - first)
                  .arg(first)
                  .arg(last)
                  .arg(Printable(in))
                  .arg(gain));
    // The chain is shared by the whole batch, so lastDecode says something about this input only
    // if this input went through the decoder.
    if (VoiceJob::NeedsDecoding(in) && session.chain.lastDecode.clipped > 0)
        PrintLine(Cli::tr("%1: the decoder clipped %2 samples (the source is louder than full scale)")
                      .arg(Printable(in))
                      .arg(session.chain.lastDecode.clipped));
    if (session.chain.lastSourceLevel.NearlySilent())
        PrintLine(Cli::tr("%1: nearly silent (peak %2 dBFS): not normalised; check the microphone or "
                          "record it again")
                      .arg(Printable(in))
                      .arg(DecimalText(session.chain.lastSourceLevel.PeakDbfs(), 1)));
    Waveform result;
    // The level is measured on the file read back from disk, so it describes what was really
    // written. If it cannot be read back, the line is left out and the message still counts as
    // made.
    if (ReadWavFile(out, result)) {
        const SoundLevel level = MeasureLevel(result);
        PrintLine(Cli::tr("%1: peak %2 dBFS, %3 clipped samples of %4")
                      .arg(Printable(out))
                      .arg(DecimalText(level.PeakDbfs(), 1))
                      .arg(level.clipped)
                      .arg(level.samples));
    }
    return 0;
}

} // namespace

// Checks all arguments first, pairs each IN with its OUT, and then converts the pairs one by one
// with a single Session. A message that is refused or fails does not stop the others; an interrupt
// does.
int CommandVoice(const CliContext& context)
{
    CommandLine line(
        QStringLiteral("voice"),
        Cli::tr("Makes a voice message for the exchange from a WAV or MP3 file: keeps the part from "
                "--start to --end, applies the gain and writes OUT as WAV, 8000 Hz, 8 bits, mono "
                "(\".wav\" is added to a name without an extension), normalised after the change to "
                "8000 Hz so that no sample is clipped. IN is only read: an OUT that is an input (also "
                "through a link) is refused, as are folders, FIFOs and devices. With --out-dir, every IN "
                "becomes DIR/<name>.wav. Prints the peak level and the number of clipped samples of each "
                "result. Put -- before file names that start with a dash."));
    line.AddHelp();  // first in this command's list
    line.SetSynopsis(QStringLiteral("[options] IN OUT | [options] --out-dir DIR IN..."));
    line.AddArgument(QStringLiteral("IN"), Cli::tr("The WAV or MP3 file to start from."));
    line.AddArgument(QStringLiteral("OUT"), Cli::tr("The message file to write."));
    const QCommandLineOption gain(QStringLiteral("gain"),
                                  Cli::tr("Extra loudness, 0 to 30 dB (default 0); a limiter holds the "
                                          "peaks below full scale instead of clipping them."),
                                  QStringLiteral("N"));
    const QCommandLineOption start(QStringLiteral("start"), Cli::tr("First millisecond to keep (default 0)."),
                                   QStringLiteral("MS"));
    const QCommandLineOption end(QStringLiteral("end"),
                                 Cli::tr("Millisecond where the kept part ends (default: the end)."),
                                 QStringLiteral("MS"));
    const QCommandLineOption outDir(
        QStringLiteral("out-dir"),
        Cli::tr("Converts every IN given into this folder, each to its name with \".wav\"."),
        QStringLiteral("DIR"));
    line.AddOptions({gain, start, end, outDir});
    // The number of files depends on --out-dir: checked below.
    if (const auto done = line.Parse(context.arguments))
        return *done;
    const QStringList files = line.Arguments();
    const bool batch = line.IsSet(outDir);
    if (batch && files.isEmpty())
        return Fail(Cli::tr("voice --out-dir DIR needs at least one IN (see norvane-cli voice --help)"), 2);
    if (!batch && files.size() != 2)
        return Fail(Cli::tr("voice needs IN and OUT (see norvane-cli voice --help)"), 2);

    int status = 0;
    Marks marks;
    marks.gain = Mark(line, gain, &status);
    marks.start = Mark(line, start, &status);
    marks.end = Mark(line, end, &status);
    if (status != 0)
        return status;
    if (marks.gain.value_or(0) > kMaxGain)
        return Fail(Cli::tr("--gain must lie between 0 and %1 dB").arg(kMaxGain), 2);
    // Only a pair can be judged here. A lone mark is checked in MakeMessage, against the length of
    // the sound.
    if (marks.start && marks.end && *marks.start > *marks.end)
        return Fail(Cli::tr("--start (%1 ms) lies after --end (%2 ms)").arg(*marks.start).arg(*marks.end), 2);
    if (marks.start && marks.end && *marks.start == *marks.end)
        return Fail(Cli::tr("--start and --end are both %1 ms: that keeps no sound").arg(*marks.start), 2);
    // Bytes that are not UTF-8 have no name here: two such outputs would
    // fall on one file, an input could not be found.
    QStringList names = files;
    // The folder's name goes through the same test as the files. It is added to a copy, because
    // `files` is still needed for the pairs.
    if (batch)
        names.prepend(line.Value(outDir));
    for (const QString& name : names) {
        if (Undecodable(name))
            return Fail(Cli::tr("cannot use %1: the name is not valid UTF-8; rename it or choose another")
                            .arg(Printable(name)),
                        2);
    }

    // Each IN with its OUT.
    QList<std::pair<QString, QString>> jobs;
    if (batch) {
        const QString folder = line.Value(outDir);
        // The folder must exist already; it is not created here.
        if (!QFileInfo(folder).isDir())
            return Fail(Cli::tr("no such folder: %1").arg(Printable(folder)));
        for (const QString& in : files) {
            // completeBaseName drops only the last extension, so a.b.mp3 becomes a.b.wav.
            const QString out = QDir(folder).filePath(QFileInfo(in).completeBaseName() + QStringLiteral(".wav"));
            // Where they land, and letter case aside: Msg.wav and msg.wav
            // are one file on many file systems.
            for (const auto& [otherIn, taken] : jobs) {
                // Each output is held against those already taken: x/msg.wav and y/msg.mp3 would
                // both become msg.wav in the folder, and the second would overwrite the first. The
                // whole batch is refused before anything is converted.
                if (taken == out || VoiceJob::SamePlace(taken, out))
                    return Fail(Cli::tr("two inputs would both become %1: %2 and %3")
                                    .arg(Printable(out), Printable(otherIn), Printable(in)),
                                2);
            }
            jobs.append({in, out});
        }
    } else {
        // The count test above guarantees exactly two names here.
        jobs.append({files[0], VoiceJob::OutputName(files[1])});
    }

    QuitOnInterrupt();
    // The messages are the work, the lines about them only a report: a
    // reader that stops early ("| head -1") ends neither the batch nor its
    // clean-up.
    Console::SurviveBrokenPipe();
    Session session(context.settings);
    // The registered handler can outlast the session. The QPointer turns null when the chain is
    // destroyed, so a late interrupt finds nothing to call instead of a dead object.
    QPointer<VoiceChain> chain(&session.chain);
    OnInterrupt([chain] {
        if (chain)
            chain->Interrupt();
    });

    // Every output against every input before anything is converted: in a
    // batch, one input's result must not land on another input either.
    for (const auto& [in, out] : jobs)
        session.job.inputs.append(in);
    int failures = 0;
    // Keeps the code of the latest failure. For a single message that is the command's exit code;
    // a batch with failures ends with 1 instead.
    int last = 0;
    for (const auto& [in, out] : jobs) {
        // Asked again for each message just before its conversion, so a refused destination costs
        // no decoding and only this message is skipped.
        const QString refused = DestinationRefused(session.job.CheckDestination(out), out);
        if (!refused.isEmpty()) {
            ++failures;
            last = Fail(refused);
            continue;
        }
        const int code = MakeMessage(session, in, out, marks);
        // Tested after a success as well, so that the rest of the batch is not begun once an
        // interrupt has come.
        if (Interrupted())
            return InterruptedExit();
        if (code != 0) {
            ++failures;
            last = code;
        }
    }
    if (batch && failures > 0)
        return Fail(Cli::tr("%1 of %2 messages could not be made").arg(failures).arg(jobs.size()), 1);
    return last;
}
