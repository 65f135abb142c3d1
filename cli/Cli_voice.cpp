// norvane-cli voice: the voice wizard's chain from a terminal. Opens a WAV
// or MP3 file, keeps the part between two marks, applies the gain and writes
// the 8000 Hz, 8-bit, mono WAV file the exchange takes.
#include "Cli_common.h"

#include "Mci_wave.h"
#include "Tick_clock.h"
#include "Voice_chain.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <optional>

namespace {

constexpr int kMaxGain = 30;

// The tool's own words, shortened to what says why it failed.
QString ToolSays(const VoiceChain& chain)
{
    const QString output = chain.LastToolOutput().trimmed();
    return output.isEmpty() ? QString() : QStringLiteral(": ") + Printable(output.left(400)).simplified();
}

std::optional<int> Number(const QCommandLineParser& parser, const QString& option, const QString& name,
                          int* status)
{
    if (!parser.isSet(option))
        return std::nullopt;
    bool ok = false;
    const int value = parser.value(option).toInt(&ok, 10);
    if (!ok || value < 0) {
        *status = Fail(QStringLiteral("%1 must be a whole number of at least 0, not '%2'")
                           .arg(name, Printable(parser.value(option))),
                       2);
        return std::nullopt;
    }
    return value;
}

// Closes the device and deletes the temporary files on every way out.
struct Session final
{
    explicit Session(const Settings& settings) : chain(clock, settings.soxProgram, settings.decoderProgram) {}
    ~Session()
    {
        if (device != 0)
            MciWave::Close(nullptr, device);
    }
    Q_DISABLE_COPY_MOVE(Session)

    SystemTickClock clock;
    VoiceChain chain;
    MciWave::DeviceId device = 0;
};

} // namespace

int CommandVoice(const CliContext& context)
{
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.setApplicationDescription(
        QStringLiteral("Makes a voice message for the exchange from a WAV or MP3 file: keeps the part from "
                       "--start to --end, normalises it, applies the gain and writes OUT as WAV, 8000 Hz, "
                       "8 bits, mono. IN is only read. Put -- before file names that start with a dash."));
    parser.addPositionalArgument(QStringLiteral("IN"), QStringLiteral("The WAV or MP3 file to start from."));
    parser.addPositionalArgument(QStringLiteral("OUT"), QStringLiteral("The message file to write."));
    parser.addOption({QStringLiteral("gain"), QStringLiteral("Gain after normalising, 0 to 30 dB (default 0)."),
                      QStringLiteral("N")});
    parser.addOption({QStringLiteral("start"), QStringLiteral("First millisecond to keep (default 0)."),
                      QStringLiteral("MS")});
    parser.addOption({QStringLiteral("end"), QStringLiteral("Millisecond where the kept part ends (default: the end)."),
                      QStringLiteral("MS")});
    if (!parser.parse(context.arguments))
        return Fail(parser.errorText(), 2);
    if (parser.isSet(QStringLiteral("help"))) {
        PrintLine(parser.helpText().replace(QCoreApplication::applicationName(), QStringLiteral("norvane-cli voice")));
        return 0;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() != 2)
        return Fail(QStringLiteral("voice needs IN and OUT (see norvane-cli voice --help)"), 2);

    int status = 0;
    const std::optional<int> gain = Number(parser, QStringLiteral("gain"), QStringLiteral("--gain"), &status);
    const std::optional<int> start = Number(parser, QStringLiteral("start"), QStringLiteral("--start"), &status);
    const std::optional<int> end = Number(parser, QStringLiteral("end"), QStringLiteral("--end"), &status);
    if (status != 0)
        return status;
    if (gain.value_or(0) > kMaxGain)
        return Fail(QStringLiteral("--gain must lie between 0 and %1 dB").arg(kMaxGain), 2);
    if (start && end && *start > *end)
        return Fail(QStringLiteral("--start (%1 ms) lies after --end (%2 ms)").arg(*start).arg(*end), 2);

    const QString in = files[0];
    const QString out = files[1];
    if (!QFileInfo(in).isFile())
        return Fail(QStringLiteral("no such file: %1").arg(Printable(in)));

    QuitOnInterrupt();
    Session session(context.settings);

    // As in the window: only the exact ending ".wav" opens directly.
    QString opened = in;
    const QString name = QFileInfo(in).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || name.mid(dot) != QLatin1String(".wav")) {
        if (!session.chain.DecodeToWav(in))
            return Fail(QStringLiteral("cannot decode %1%2").arg(Printable(in), ToolSays(session.chain)));
        opened = session.chain.files.DecodedFile;
    }
    session.device = MciWave::Open(nullptr, opened);
    if (session.device == 0)
        return Fail(QStringLiteral("cannot open %1: not a WAV file the tool reads").arg(Printable(in)));

    std::uint32_t length = 0;
    MciWave::GetLength(nullptr, session.device, length);
    const std::uint32_t first = static_cast<std::uint32_t>(start.value_or(0));
    const std::uint32_t last = end ? static_cast<std::uint32_t>(*end) : length;
    if (last > length || first > last)
        return Fail(QStringLiteral("the marks %1 to %2 ms do not lie within the %3 ms of %4")
                        .arg(first)
                        .arg(last)
                        .arg(length)
                        .arg(Printable(in)),
                    2);
    // The tail first, while the positions still refer to the whole message.
    if (!MciWave::Delete(nullptr, session.device, last, length) || !MciWave::Delete(nullptr, session.device, 0, first))
        return Fail(QStringLiteral("cannot cut %1").arg(Printable(in)));

    if (!session.chain.BuildVoiceFile(session.device, gain.value_or(0), out)) {
        if (Interrupted())
            return Fail(QStringLiteral("interrupted; %1 was left as it was").arg(Printable(out)), 130);
        return Fail(QStringLiteral("cannot make %1%2").arg(Printable(out), ToolSays(session.chain)));
    }
    PrintLine(QStringLiteral("%1: 8000 Hz, 8 bits, mono, %2 ms (%3 to %4 ms of %5, gain +%6 dB)")
                  .arg(Printable(out))
                  .arg(last - first)
                  .arg(first)
                  .arg(last)
                  .arg(Printable(in))
                  .arg(gain.value_or(0)));
    return 0;
}
