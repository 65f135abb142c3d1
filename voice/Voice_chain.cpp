#include "Voice_chain.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>

#include <cstdio>
#include <utility>

#include <sys/stat.h>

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

} // namespace

VoiceChain::VoiceChain(const TickClock& clock, QString soxProgram, QString decoderProgram, QObject* parent)
    : QObject(parent), programFolder(QCoreApplication::applicationDirPath()), clock_(clock),
      soxProgram_(std::move(soxProgram)), decoderProgram_(std::move(decoderProgram))
{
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
        auto dir = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("norvane-voice-XXXXXX")));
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
    if (program.contains(QLatin1Char('/')))
        return program;
    const QFileInfo beside(QDir(programFolder).filePath(program));
    return beside.isFile() && beside.isExecutable() ? beside.filePath() : program;
}

bool VoiceChain::RunTool(const QString& program, const QStringList& arguments)
{
    lastOutput_.clear();
    lastStarted_ = false;
    QProcess tool;
    tool.setProgram(Resolve(program));
    tool.setArguments(arguments);
    tool.setWorkingDirectory(programFolder);
    tool.setStandardInputFile(QProcess::nullDevice());
    tool.setProcessChannelMode(QProcess::MergedChannels);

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
    // Also returns when the application quits; the tool is then ended below.
    if (tool.state() != QProcess::NotRunning)
        loop.exec();

    if (tool.state() != QProcess::NotRunning) {
        lastStarted_ = true;
        tool.kill();
        tool.waitForFinished(5000);
        if (timedOut)
            lastOutput_ += QStringLiteral("\n(ended after %1 ms)").arg(toolTimeoutMs);
        return false;
    }
    if (tool.error() == QProcess::FailedToStart) {
        lastOutput_ = QStringLiteral("%1: %2").arg(program, tool.errorString());
        return false;
    }
    lastStarted_ = true;
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool VoiceChain::ApplyGain(int level, const QString& input, const QString& output)
{
    return RunTool(soxProgram_, {ToolPath(input), ToolPath(output), QStringLiteral("gain"), QStringLiteral("-n"),
                                 QStringLiteral("+%1").arg(level)});
}

bool VoiceChain::ConvertForExchange(const QString& input, const QString& output)
{
    return RunTool(soxProgram_, {ToolPath(input), QStringLiteral("-r"), QStringLiteral("8k"), QStringLiteral("-b"),
                                 QStringLiteral("8"), QStringLiteral("-c"), QStringLiteral("1"), ToolPath(output),
                                 QStringLiteral("-D")});
}

bool VoiceChain::DecodeToWav(const QString& source)
{
    if (running_)
        return false;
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

    if (!MciWave::Save(nullptr, device, files.RawFile))
        return false;
    SetRunning(true);
    bool ok = ApplyGain(level, files.RawFile, files.GainFile);
    if (ok) {
        // Built beside the destination and moved over it at the end, so a
        // failed or interrupted save leaves an existing file as it was. The
        // name keeps the destination's ending, which tells SoX the format.
        const QFileInfo info(ToolPath(destination));
        QTemporaryFile built(info.dir().filePath(QStringLiteral(".%1.XXXXXX%2").arg(
            info.completeBaseName(), info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix())));
        built.setAutoRemove(true);
        ok = built.open();
        if (ok) {
            built.close();
            ok = ConvertForExchange(files.GainFile, built.fileName()) && ReplaceTarget(built.fileName(), info.filePath());
            if (ok)
                built.setAutoRemove(false);
        }
    }
    SetRunning(false);
    return ok;
}

bool VoiceChain::ReplaceTarget(const QString& built, const QString& target)
{
    const QFileInfo existing(target);
    if (existing.exists() && !existing.isWritable())
        return false;
    // The new file gets the old one's permissions, or those a newly made
    // file would have had (the temporary one was made for its owner only).
    QFile::Permissions permissions = existing.exists() ? existing.permissions() : QFile::Permissions();
    if (!existing.exists()) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        const mode_t mode = 0666 & ~mask;
        const std::pair<mode_t, QFile::Permission> bits[] = {
            {S_IRUSR, QFile::ReadOwner}, {S_IWUSR, QFile::WriteOwner}, {S_IRGRP, QFile::ReadGroup},
            {S_IWGRP, QFile::WriteGroup}, {S_IROTH, QFile::ReadOther}, {S_IWOTH, QFile::WriteOther}};
        for (const auto& [bit, permission] : bits) {
            if (mode & bit)
                permissions |= permission;
        }
    }
    QFile::setPermissions(built, permissions);
    return std::rename(QFile::encodeName(built).constData(), QFile::encodeName(target).constData()) == 0;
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
