#include "Voice_chain.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTimer>

#include "File_system.h"
#include "Gain_stage.h"
#include "Part_file.h"
#include "Places.h"
#include "Process_group.h"
#include "Translations.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// The tools run in the program folder, so every path they get is absolute;
// that also keeps a name starting with a dash or a pipe from being read as
// an option or a command.
QString ToolPath(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

// Enough of a tool's messages to say why it failed.
constexpr qsizetype kOutputKept = 4096;

// The header of the 8-bit WAV file SoX writes, as far as it counts for the
// room a file needs.
constexpr qint64 kWavHeaderBytes = 44;

// How much shorter than the source's header says a decoding may be: an
// MP3's length is an estimate, and decoders drop the encoder's padding.
constexpr double kDecodedShortfall = 0.03;
constexpr double kDecodedSlackSeconds = 0.2;
// Less room than this left on the temporary folder's disk after a write
// failed: the disk is full.
constexpr qint64 kTempRoomNeeded = 256 * 1024;

} // namespace

VoiceChain::VoiceChain(const TickClock& clock, QString soxProgram, QString decoderProgram, QObject* parent)
    : QObject(parent), programFolder(QCoreApplication::applicationDirPath()), clock_(clock),
      soxProgram_(std::move(soxProgram)), decoderProgram_(std::move(decoderProgram))
{
    static const bool cleaned = [] {
        CleanStaleFiles();
        return true;
    }();
    Q_UNUSED(cleaned);
}

VoiceChain::~VoiceChain()
{
    DeleteAll();
}

QString VoiceChain::TempFolder()
{
    if (!folder_) {
        // mkdtemp: a fresh folder of mode 0700 that no other user can have
        // prepared or can look into.
        auto dir = std::make_unique<QTemporaryDir>(
            QDir::temp().filePath(QStringLiteral("norvane-voice-%1-XXXXXX").arg(Processes::OwnId())));
        if (!dir->isValid())
            return QString();
        folder_ = std::move(dir);
    }
    return folder_->path();
}

QString VoiceChain::MakeTempName(const QString& prefix, std::uint32_t tick)
{
    const QString folder = TempFolder();
    if (folder.isEmpty())
        return QString();
    return QDir(folder).filePath(
        QStringLiteral("%1%2.TMP.wav").arg(prefix, QString::number(tick & 0xFFFFu, 16).toUpper()));
}

QString VoiceChain::Resolve(const QString& program) const
{
    return Places::ProgramIn(programFolder, program);
}

bool VoiceChain::RunTool(const QString& program, const QStringList& arguments)
{
    lastOutput_.clear();
    lastStarted_ = false;
    lastCrashed_ = false;
    lastExitCode_ = 0;
    if (InterruptRequested()) {
        lastOutput_ = tr("(interrupted)");
        return false;
    }
    QProcess tool;
    tool.setProgram(Resolve(program));
    tool.setArguments(arguments);
    tool.setWorkingDirectory(programFolder);
    tool.setStandardInputFile(QProcess::nullDevice());
    tool.setProcessChannelMode(QProcess::MergedChannels);
    ProcessGroup group(tool);

    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    bool timedOut = false;
    connect(&tool, &QProcess::finished, &loop, &QEventLoop::quit);
    connect(&tool, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            loop.quit();
    });
    connect(&tool, &QProcess::readyReadStandardOutput, &loop, [&] {
        const QByteArray text = tool.readAllStandardOutput();
        if (lastOutput_.size() < kOutputKept)
            lastOutput_ += QString::fromLocal8Bit(text.left(kOutputKept - lastOutput_.size()));
    });
    connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });

    tool.start();
    limit.start(toolTimeoutMs);
    toolGroup_ = &group;
    toolLoop_ = &loop;
    // Also returns when the application quits or Interrupt is called; the
    // tool is then ended below.
    if (tool.state() != QProcess::NotRunning && !InterruptRequested())
        loop.exec();
    toolLoop_ = nullptr;
    toolGroup_ = nullptr;

    if (tool.state() != QProcess::NotRunning) {
        lastStarted_ = true;
        // Whatever the tool started goes with it.
        group.KillAll();
        tool.kill();
        tool.waitForFinished(5000);
        if (timedOut)
            lastOutput_ += QLatin1Char('\n') + tr("(ended after %1 ms)").arg(toolTimeoutMs);
        else if (InterruptRequested())
            lastOutput_ += QLatin1Char('\n') + tr("(interrupted)");
        return false;
    }
    if (tool.error() == QProcess::FailedToStart) {
        lastOutput_ = QStringLiteral("%1: %2").arg(program, tool.errorString());
        return false;
    }
    lastStarted_ = true;
    lastCrashed_ = tool.exitStatus() != QProcess::NormalExit;
    lastExitCode_ = tool.exitCode();
    return !lastCrashed_ && lastExitCode_ == 0 && !InterruptRequested();
}

void VoiceChain::Interrupt()
{
    interrupt_ = true;
    if (toolGroup_)
        toolGroup_->KillAll();
    if (toolLoop_)
        static_cast<QEventLoop*>(toolLoop_)->quit();
}

bool VoiceChain::InterruptRequested() const
{
    return interrupt_ || (interruptAsked && interruptAsked());
}

bool VoiceChain::ApplyGain(int level, const QString& input, const QString& output, bool normalise)
{
    lastOutput_.clear();
    GainStage stage;
    const bool ok = stage.Run(ToolPath(input), ToolPath(output), level, normalise);
    lastNormalised = stage.normalised;
    if (ok)
        return true;
    lastOutput_ = stage.error;
    if (stage.writeFailed) {
        // Our own file in the temporary folder: a full disk there is said
        // as such, not as a file that cannot be made.
        const qint64 needed = stage.frames * qint64(sizeof(float)) + kWavHeaderBytes - QFileInfo(output).size();
        if (TempDiskFull(needed))
            lastWrite = {WriteTrouble::Kind::DiskFull, SystemTempFolder(), QString::fromLocal8Bit(std::strerror(ENOSPC))};
        else
            lastWrite = {WriteTrouble::Kind::CannotWrite, ToolPath(output), stage.error};
    }
    return false;
}

bool VoiceChain::ConvertForExchange(int level, const QString& input, const QString& output, bool normalised)
{
    if (!RunTool(soxProgram_, {ToolPath(input), QStringLiteral("-r"), QStringLiteral("8k"), QStringLiteral("-c"),
                               QStringLiteral("1"), QStringLiteral("-e"), QStringLiteral("floating-point"),
                               QStringLiteral("-b"), QStringLiteral("32"), QStringLiteral("-t"), QStringLiteral("wav"),
                               ToolPath(output), QStringLiteral("rate"), QStringLiteral("8k")}))
        return false;
    FinishStage finish;
    if (finish.Run(ToolPath(output), ToolPath(output), level, normalised))
        return true;
    lastOutput_ = finish.error;
    return false;
}

bool VoiceChain::DecodeToWav(const QString& source)
{
    if (running_)
        return false;
    interrupt_ = false;
    lastDecode = {};
    const std::uint32_t tick = clock_.Now();
    if (files.DecodedFile.isEmpty())
        files.DecodedFile = MakeTempName(QStringLiteral("dw0"), tick);
    if (files.DecodedFile.isEmpty()) {
        if (TempDiskFull(1))
            lastDecode = {DecodeReport::Kind::DiskFull, QString::fromLocal8Bit(std::strerror(ENOSPC)), SystemTempFolder()};
        return false;
    }

    SetRunning(true);
    bool ok = RunTool(decoderProgram_, {ToolPath(source), files.DecodedFile});
    const bool started = lastStarted_;
    if (started && !InterruptRequested())
        ok = CheckDecoded(source, ok);
    SetRunning(false);
    if (ok || !started)
        return ok;
    // A decoder that ran and failed may have left part of its output.
    QFile::remove(files.DecodedFile);
    files.DecodedFile.clear();
    return false;
}

bool VoiceChain::CheckDecoded(const QString& source, bool ran)
{
    const QString said = lastOutput_;
    const bool crashed = lastCrashed_;
    const int code = lastExitCode_;
    lastDecode.clipped = ClippedReported(said);
    const QString failure = FailureReported(said);
    const double decoded = WavFileSeconds(files.DecodedFile);
    lastDecode.decodedSeconds = decoded;

    const auto diskFull = [&] {
        lastDecode.kind = DecodeReport::Kind::DiskFull;
        lastDecode.where = SystemTempFolder();
        lastDecode.why = failure.isEmpty() ? QString::fromLocal8Bit(std::strerror(ENOSPC)) : failure;
        lastOutput_ = said;
        return false;
    };
    if (said.contains(QLatin1String("No space left on device")))
        return diskFull();
    if (crashed) {
        lastDecode.kind = DecodeReport::Kind::Killed;
        lastDecode.why = tr("Dekoder został zakończony sygnałem %1").arg(code);
        lastOutput_ = said;
        return false;
    }
    if (code != 0 || !ran) {
        // An exit code, or ended by us (the time limit): its words say why.
        lastDecode.kind = DecodeReport::Kind::Failed;
        lastDecode.why = failure;
        lastOutput_ = said;
        return false;
    }
    if (!failure.isEmpty()) {
        lastDecode.kind = DecodeReport::Kind::Failed;
        lastDecode.why = failure;
        lastOutput_ = said;
        return false;
    }
    // The length the source's header gives, asked of SoX (an MP3's is an
    // estimate, hence the tolerance); a source SoX cannot tell is taken as
    // the decoder gives it.
    double expected = -1;
    if (RunTool(soxProgram_, {QStringLiteral("--i"), QStringLiteral("-D"), ToolPath(source)})) {
        for (const QString& line : lastOutput_.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            bool number = false;
            const double seconds = line.trimmed().toDouble(&number);
            if (number) {
                expected = seconds;
                break;
            }
        }
    }
    lastOutput_ = said;
    lastDecode.sourceSeconds = expected;
    // A decoding cut short on a disk that has no room left.
    const bool whole = decoded >= 0 && !(expected > 0 && decoded < expected * (1 - kDecodedShortfall) - kDecodedSlackSeconds);
    if (!whole && TempDiskFull(kTempRoomNeeded))
        return diskFull();
    if (decoded < 0) {
        lastDecode.kind = DecodeReport::Kind::Failed;
        lastDecode.why = tr("Dekoder nie zapisał pliku WAV");
        return false;
    }
    if (!whole) {
        lastDecode.kind = DecodeReport::Kind::Short;
        lastDecode.why = tr("Zdekodowano tylko %1 s z %2 s: dekoder został przerwany albo plik jest uszkodzony")
                             .arg(ChosenLocale().toString(decoded, 'f', 1), ChosenLocale().toString(expected, 'f', 1));
        return false;
    }
    return true;
}

bool VoiceChain::TempDiskFull(qint64 bytesNeeded) const
{
    QStorageInfo disk(folder_ ? folder_->path() : QDir::tempPath());
    disk.refresh();
    return disk.isValid() && disk.bytesAvailable() < std::max<qint64>(bytesNeeded, 1);
}

QString VoiceChain::SystemTempFolder()
{
    return QDir::toNativeSeparators(QDir::tempPath());
}

qint64 VoiceChain::ClippedReported(const QString& toolOutput)
{
    static const QRegularExpression clipped(QStringLiteral("clipped (\\d+) samples"));
    qint64 total = 0;
    for (auto match = clipped.globalMatch(toolOutput); match.hasNext();)
        total += match.next().captured(1).toLongLong();
    return total;
}

QString VoiceChain::FailureReported(const QString& toolOutput)
{
    static const QRegularExpression fail(QStringLiteral("^\\S+ FAIL\\b.*$"), QRegularExpression::MultilineOption);
    return fail.match(toolOutput).captured(0).trimmed();
}

bool VoiceChain::BuildVoiceFile(MciWave::DeviceId device, int level, const QString& target)
{
    if (running_)
        return false;
    interrupt_ = false;
    lastWrite = {};
    const std::uint32_t tick = clock_.Now();
    if (files.RawFile.isEmpty())
        files.RawFile = MakeTempName(QStringLiteral("dw1"), tick);
    if (files.GainFile.isEmpty())
        files.GainFile = MakeTempName(QStringLiteral("dw2"), tick);
    if (files.TestFile.isEmpty())
        files.TestFile = MakeTempName(QStringLiteral("dw3"), tick);
    if (files.RawFile.isEmpty() || files.GainFile.isEmpty() || files.TestFile.isEmpty())
        return false;
    const QString destination = target.isEmpty() ? files.TestFile : target;

    const WaveAudioDevice* wave = device != 0 ? WaveDevices::Find(device) : nullptr;
    if (!wave)
        return false;
    if (!MciWave::Save(nullptr, device, files.RawFile)) {
        if (TempDiskFull(kTempRoomNeeded))
            lastWrite = {WriteTrouble::Kind::DiskFull, SystemTempFolder(), QString::fromLocal8Bit(std::strerror(ENOSPC))};
        return false;
    }
    lastSourceLevel = MeasureLevel(wave->Wave());
    const qint64 expected = ExpectedFrames(wave->Wave().Frames(), wave->Wave().format.sampleRate);
    SetRunning(true);
    bool ok = ApplyGain(level, files.RawFile, files.GainFile, !lastSourceLevel.NearlySilent());
    if (ok)
        ok = ConvertAndReplace(level, lastNormalised, files.GainFile, ResolveDestination(ToolPath(destination)),
                               expected);
    SetRunning(false);
    return ok;
}

bool VoiceChain::ConvertAndReplace(int level, bool normalised, const QString& input, const QString& target,
                                   qint64 expectedFrames)
{
    // Built beside the destination and moved over it at the end, so a
    // failed or interrupted save leaves an existing file as it was.
    PartFile part(target);
    if (!part.IsOpen()) {
        lastWrite = {WriteTrouble::Kind::CannotWrite, QFileInfo(target).absolutePath(), part.ErrorString()};
        lastOutput_ = QStringLiteral("%1: %2").arg(lastWrite.where, lastWrite.why);
        return false;
    }
    const bool converted = ConvertForExchange(level, input, part.Path(), normalised);
    // A tool can stop early and still report success (SoX does on SIGINT):
    // only a file of the whole length replaces the destination.
    const qint64 frames = WavFileFrames(part.Path());
    const bool whole = frames >= 0 && std::abs(frames - expectedFrames) <= 1;
    if (!converted || !whole) {
        if (!InterruptRequested() && DiskFull(part.Path(), expectedFrames)) {
            // SoX's normalising keeps the whole message in a file of its own
            // in the temporary folder: when the destination's disk has room,
            // that is the one that is full.
            const QString where = TempDiskFull(kTempRoomNeeded) && !DestinationDiskFull(part.Path(), expectedFrames)
                                      ? SystemTempFolder()
                                      : QFileInfo(target).absolutePath();
            lastWrite = {WriteTrouble::Kind::DiskFull, where, QString::fromLocal8Bit(std::strerror(ENOSPC))};
            lastOutput_ += (lastOutput_.isEmpty() ? QString() : QStringLiteral("\n"))
                           + QStringLiteral("%1: %2").arg(lastWrite.where, lastWrite.why);
        } else if (converted) {
            lastOutput_ = tr("the converted file has %1 frames, not %2").arg(frames).arg(expectedFrames);
        }
        return false;
    }
    if (InterruptRequested())
        return false;
    if (!part.Commit()) {
        lastWrite = {WriteTrouble::Kind::CannotWrite, target, part.ErrorString()};
        lastOutput_ = QStringLiteral("%1: %2").arg(lastWrite.where, lastWrite.why);
        return false;
    }
    return true;
}

bool VoiceChain::DiskFull(const QString& part, qint64 expectedFrames)
{
    // The tool's own words, when it runs in English; else the room left:
    // less than the rest of the file needs.
    return lastOutput_.contains(QLatin1String("No space left on device")) || DestinationDiskFull(part, expectedFrames);
}

bool VoiceChain::DestinationDiskFull(const QString& part, qint64 expectedFrames)
{
    QStorageInfo disk(QFileInfo(part).absolutePath());
    disk.refresh();
    const qint64 needed = expectedFrames + kWavHeaderBytes - QFileInfo(part).size();
    return disk.isValid() && needed > 0 && disk.bytesAvailable() < needed;
}

QString VoiceChain::WithWavExtension(const QString& path)
{
    return QFileInfo(path).suffix().isEmpty() && !path.isEmpty()
                   && !QDir::fromNativeSeparators(path).endsWith(QLatin1Char('/'))
               ? path + QStringLiteral(".wav")
               : path;
}

QString VoiceChain::ResolveDestination(const QString& path)
{
    QString resolved = path;
    // A bounded walk: a loop of links ends as a failed write, not a hang.
    for (int hop = 0; hop < 40; ++hop) {
        const QFileInfo info(resolved);
        // A real link only: a Windows shortcut (.lnk) is a file of its own.
        if (!info.isSymbolicLink())
            break;
        resolved = info.symLinkTarget();
    }
    return resolved;
}

qint64 VoiceChain::ExpectedFrames(qint64 frames, int sampleRate)
{
    if (sampleRate <= 0)
        return 0;
    return (frames * 8000 + sampleRate / 2) / sampleRate;
}

void VoiceChain::CleanStaleFiles()
{
    PartFile::CleanStale();
    // Exactly what TempFolder makes: our process number and mkdtemp's six
    // characters; inside, only the names MakeTempName forms and the part
    // files of a gain test.
    static const QRegularExpression ourFolder(QStringLiteral("^norvane-voice-([1-9][0-9]{0,9})-[A-Za-z0-9]{6}$"));
    static const QRegularExpression ourFile(
        QStringLiteral("^(dw[0-3][0-9A-F]{1,4}\\.TMP\\.wav|\\.dw3[0-9A-F]{1,4}\\.TMP\\.wav\\.[0-9a-z]+\\.norvane-part)$"));
    const QDir temp = QDir::temp();
    for (const QFileInfo& folder : temp.entryInfoList({QStringLiteral("norvane-voice-*")}, QDir::Dirs | QDir::Hidden)) {
        const QRegularExpressionMatch match = ourFolder.match(folder.fileName());
        if (!match.hasMatch() || folder.isSymLink() || folder.isJunction() || !FileSystem::OwnedByUs(folder.filePath()))
            continue;
        const qint64 pid = match.captured(1).toLongLong();
        if (pid == Processes::OwnId() || Processes::Runs(pid))
            continue;
        const QDir dir(folder.filePath());
        const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        const bool onlyOurs = std::all_of(entries.begin(), entries.end(), [](const QFileInfo& entry) {
            return entry.isFile() && !entry.isSymLink() && ourFile.match(entry.fileName()).hasMatch();
        });
        if (!onlyOurs)
            continue;
        for (const QFileInfo& entry : entries)
            QFile::remove(entry.filePath());
        temp.rmdir(folder.fileName());
    }
}

void VoiceChain::DeleteTempFiles()
{
    for (QString* name : {&files.RawFile, &files.GainFile, &files.TestFile, &files.DecodedFile}) {
        if (!name->isEmpty() && QFile::remove(*name))
            name->clear();
    }
}

void VoiceChain::DeleteAll()
{
    for (QString* name : {&files.RawFile, &files.GainFile, &files.TestFile, &files.DecodedFile}) {
        if (!name->isEmpty())
            QFile::remove(*name);
        name->clear();
    }
    folder_.reset();
}

void VoiceChain::SetRunning(bool running)
{
    if (running_ == running)
        return;
    running_ = running;
    Q_EMIT runningChanged(running);
}
