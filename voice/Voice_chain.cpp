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
#include "Part_file.h"
#include "Places.h"
#include "Process_group.h"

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
            QDir::temp().filePath(QStringLiteral("norvane-voice-%1-XXXXXX").arg(OwnProcessId())));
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
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0 && !InterruptRequested();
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

bool VoiceChain::ResampleForExchange(const QString& input, const QString& output, bool normalise)
{
    // Floating point keeps a quiet take's detail for the normalising at the
    // end; the headroom keeps the filter's overshoot inside the scale.
    QStringList arguments{ToolPath(input), QStringLiteral("-t"), QStringLiteral("wav"), QStringLiteral("-e"),
                          QStringLiteral("floating-point"), QStringLiteral("-b"), QStringLiteral("32"),
                          ToolPath(output)};
    if (normalise)
        arguments << QStringLiteral("gain") << QStringLiteral("-n") << QStringLiteral("-6");
    arguments << QStringLiteral("channels") << QStringLiteral("1") << QStringLiteral("rate") << QStringLiteral("8k");
    return RunTool(soxProgram_, arguments);
}

bool VoiceChain::ConvertForExchange(int level, const QString& input, const QString& output, bool normalise)
{
    QStringList arguments{ToolPath(input),  QStringLiteral("-r"), QStringLiteral("8k"), QStringLiteral("-b"),
                          QStringLiteral("8"), QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-t"),
                          QStringLiteral("wav"), ToolPath(output), QStringLiteral("-D"), QStringLiteral("gain")};
    if (!normalise) {
        // Quiet enough that even the highest level cannot clip it.
        arguments << QStringLiteral("+%1").arg(level);
        return RunTool(soxProgram_, arguments);
    }
    // Peak at -1 dBFS, after the rate change: nothing comes after it but the
    // rounding to 8 bits.
    arguments << QStringLiteral("-n") << QStringLiteral("-1");
    if (level > 0) {
        // An instant compander as a soft limiting curve: level dB more for
        // everything up to -(level + 6) dB, bending over to -1 dB at full
        // scale, so the message gets louder without flat tops.
        arguments << QStringLiteral("compand") << QStringLiteral("0,0")
                  << QStringLiteral("6:-90,-%1,-%2,-6,0,-1").arg(90 - level).arg(level + 6) << QStringLiteral("gain")
                  << QStringLiteral("-n") << QStringLiteral("-1");
    }
    return RunTool(soxProgram_, arguments);
}

bool VoiceChain::DecodeToWav(const QString& source)
{
    if (running_)
        return false;
    interrupt_ = false;
    const std::uint32_t tick = clock_.Now();
    if (files.DecodedFile.isEmpty())
        files.DecodedFile = MakeTempName(QStringLiteral("dw0"), tick);
    if (files.DecodedFile.isEmpty())
        return false;

    SetRunning(true);
    const bool ok = RunTool(decoderProgram_, {ToolPath(source), files.DecodedFile});
    SetRunning(false);
    if (ok || !lastStarted_)
        return ok;
    // A decoder that ran and failed may have left part of its output.
    QFile::remove(files.DecodedFile);
    files.DecodedFile.clear();
    return false;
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
    if (!MciWave::Save(nullptr, device, files.RawFile) || !wave)
        return false;
    lastSourceLevel = MeasureLevel(wave->Wave());
    const qint64 expected = ExpectedFrames(wave->Wave().Frames(), wave->Wave().format.sampleRate);
    const bool normalise = !lastSourceLevel.NearlySilent();
    SetRunning(true);
    bool ok = ResampleForExchange(files.RawFile, files.GainFile, normalise);
    if (ok)
        ok = ConvertAndReplace(level, normalise, files.GainFile, ResolveDestination(ToolPath(destination)), expected);
    SetRunning(false);
    return ok;
}

bool VoiceChain::ConvertAndReplace(int level, bool normalise, const QString& input, const QString& target,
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
    const bool converted = ConvertForExchange(level, input, part.Path(), normalise);
    // A tool can stop early and still report success (SoX does on SIGINT):
    // only a file of the whole length replaces the destination.
    const qint64 frames = WavFileFrames(part.Path());
    const bool whole = frames >= 0 && std::abs(frames - expectedFrames) <= 1;
    if (!converted || !whole) {
        if (!InterruptRequested() && DiskFull(part.Path(), expectedFrames)) {
            lastWrite = {WriteTrouble::Kind::DiskFull, QFileInfo(target).absolutePath(),
                         QString::fromLocal8Bit(std::strerror(ENOSPC))};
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
    if (lastOutput_.contains(QLatin1String("No space left on device")))
        return true;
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
        if (pid == OwnProcessId() || ProcessRuns(pid))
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
