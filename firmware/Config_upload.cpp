/*
 * Hands a firmware file's configuration part to an external FTP client and turns its output and
 * exit code into one UploadEnding. PrepareImage comes first and leaves uploadRunning set; Run then
 * writes the script beside the image and starts the process, whose signals lead to TestLine and
 * OnClientFinished. Once Run has got past its first check, its outcome passes through Finish,
 * which records the result, deletes both files and emits finished(). Another upload therefore
 * needs another PrepareImage.
 */
#include "Config_upload.h"

#include "Places.h"
#include "Process_group.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

ConfigUpload::ConfigUpload(const TickClock& clock, QObject* parent) : QObject(parent), clock_(clock) {}

ConfigUpload::~ConfigUpload()
{
    // Disconnected before the kill, so that the client's end does not call slots of an object
    // being destroyed.
    if (process_) {
        process_->disconnect(this);
        group_->KillAll();
        process_->waitForFinished(2000);
    }
    Cleanup();
}

QString ConfigUpload::ResolveProgram(const QString& program)
{
    return Places::ProgramIn(QCoreApplication::applicationDirPath(), program);
}

bool ConfigUpload::PrepareImage(FirmwareImage& firmware)
{
    if (uploadRunning)
        return false;
    Cleanup();
    imageComplete_ = false;
    uploadRunning = true;
    uploadSucceeded = false;
    // A folder only we can enter, so no one can plant a link at the
    // predictable image name.
    folder_ = std::make_unique<QTemporaryDir>(QDir(Places::UploadFolderBase()).filePath(QStringLiteral("norvane-upload-XXXXXX")));
    if (!folder_->isValid()) {
        folder_.reset();
        uploadRunning = false;  // nothing runs: the wizard stays where it is
        return false;
    }
    imagePath_ = folder_->filePath(QStringLiteral("~%1.tmp").arg(clock_.Now()));
    QFile image(imagePath_);
    if (!image.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        Cleanup();
        uploadRunning = false;
        return false;
    }
    // Buffered bytes may fail to reach the disk only at flush or close, so the file's error is
    // read once more after closing.
    imageComplete_ = firmware.CopyConfigPart(image) && image.flush();
    image.close();
    imageComplete_ = imageComplete_ && image.error() == QFileDevice::NoError;
    if (!imageComplete_) {
        // A full disk, or no run to upload from: nothing may leave half made.
        Cleanup();
        uploadRunning = false;
        return false;
    }
    return true;
}

void ConfigUpload::Run(const QString& host, const Client& client)
{
    // Tests the process and not uploadRunning, which PrepareImage has already set by the time Run
    // is called.
    if (ClientState() != QProcess::NotRunning)
        return;
    uploadRunning = true;
    closeRequested = false;
    broken_ = false;
    sawGreeting = false;
    sawLogin = false;
    wentPassive = false;
    askedPassive_ = client.passive;
    failureReason.clear();
    lastLine_.clear();
    lastOwnLine_.clear();
    pending_.clear();
    if (!imageComplete_) {
        Finish(UploadEnding::Failed);
        return;
    }

    QFile script;
    bool written = false;
    // imageComplete_ stays true after an upload although Finish dropped the folder, so a second
    // Run without a new image gets no script and ends as PrepareFailed.
    if (folder_ && !imagePath_.isEmpty()) {
        scriptPath_ = folder_->filePath(QStringLiteral("%1.scr").arg(QRandomGenerator::global()->generate()));
        script.setFileName(scriptPath_);
        // Created owner-only: it holds the password. In UTF-8, as the
        // client reads names on every system.
        if (script.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            const QByteArray lines = client.userName.toUtf8() + "\r\n" + client.password.toUtf8() + "\r\n"
                                     + "put \"" + imagePath_.toUtf8() + "\"\r\n" + "bye\r\n";
            written = script.write(lines) == lines.size();
            script.close();
        }
    }
    if (!written) {
        Finish(UploadEnding::PrepareFailed);
        return;
    }
    // Only a dotted address ever reaches the client, and as one argument.
    if (!IsDottedIPv4(host)) {
        Finish(UploadEnding::Failed);
        return;
    }

    process_ = std::make_unique<QProcess>();
    group_ = std::make_unique<ProcessGroup>(*process_);
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->setProgram(ResolveProgram(client.program));
    // Passive mode on port 2121 gives "-p", "-s:<script>", the host, "2121"; active mode on port
    // 21 gives only the middle two.
    QStringList arguments{QStringLiteral("-s:") + scriptPath_, host};
    if (client.passive)
        arguments.prepend(QStringLiteral("-p"));
    if (client.port != 21)
        arguments << QString::number(client.port);
    process_->setArguments(arguments);
    connect(process_.get(), &QProcess::readyReadStandardOutput, this, &ConfigUpload::OnOutput);
    connect(process_.get(), &QProcess::finished, this, &ConfigUpload::OnClientFinished);
    connect(process_.get(), &QProcess::errorOccurred, this, &ConfigUpload::OnClientError);
    process_->start(QIODevice::ReadOnly);
}

void ConfigUpload::OnOutput()
{
    // A read can end anywhere in a line: "22" followed by "0 ready\n" is tested once, as "220
    // ready", because the rest waits in pending_.
    pending_ += process_->readAllStandardOutput();
    qsizetype end;
    while ((end = pending_.indexOf('\n')) >= 0) {
        TestLine(pending_.left(end));
        pending_.remove(0, end + 1);
    }
}

void ConfigUpload::TestLine(const QByteArray& line)
{
    if (line.contains("przerwane"))
        broken_ = true;
    // The blank after the code matters: a continuation line such as "220-Welcome" does not count.
    if (line.startsWith("220 "))
        sawGreeting = true;
    if (line.startsWith("230 "))
        sawLogin = true;
    if (line.startsWith("227 ") && !askedPassive_)
        wentPassive = true;
    const QByteArray text = line.trimmed();
    if (text.isEmpty())
        return;
    lastLine_ = text;
    // A prefix of two bytes is just ": " with no program name, and must not mark a line as the
    // client's own.
    const QByteArray own = Places::ProgramName(process_ ? process_->program() : QString()).toUtf8() + ": ";
    if (own.size() > 2 && text.startsWith(own))
        lastOwnLine_ = text.mid(own.size());
}

void ConfigUpload::OnClientFinished(int exitCode, QProcess::ExitStatus status)
{
    if (!uploadRunning)
        return;
    // Output still unread may hold the line that sets broken_, so it is drained before the ending
    // is chosen.
    OnOutput();
    if (!pending_.isEmpty())
        TestLine(pending_);  // the last line may have no line end
    // The order ranks the causes: a requested stop outranks a bad exit code, and "przerwane"
    // decides only when the client exited with 0.
    if (closeRequested)
        Finish(UploadEnding::Stopped);
    else if (status != QProcess::NormalExit || exitCode != 0)
        Finish(UploadEnding::Failed);
    else if (broken_)
        Finish(UploadEnding::Broken);
    else
        Finish(UploadEnding::Succeeded);
}

void ConfigUpload::OnClientError(QProcess::ProcessError error)
{
    // A client that never started sends no finished signal, so it is ended here; a crash does send
    // one and is left to OnClientFinished.
    if (error == QProcess::FailedToStart && uploadRunning)
        Finish(UploadEnding::StartFailed);
}

void ConfigUpload::RequestStop()
{
    closeRequested = true;
    if (!uploadRunning)
        return;
    // Without the disconnect, waitForFinished would deliver the client's end to OnClientFinished
    // and finished() would be emitted twice. With an image prepared but no client started, this
    // block is skipped and Finish just removes the image.
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->disconnect(this);
        group_->KillAll();
        process_->waitForFinished(2000);
    }
    Finish(UploadEnding::Stopped);
}

void ConfigUpload::Finish(UploadEnding how)
{
    const bool succeeded = how == UploadEnding::Succeeded;
    if (!succeeded && how != UploadEnding::Stopped && how != UploadEnding::PrepareFailed) {
        const QByteArray why = lastOwnLine_.isEmpty() ? lastLine_ : lastOwnLine_;
        failureReason.clear();
        // Shown as plain text: no control characters from the client. Cut
        // after decoding, so a Polish reason never ends in half a letter.
        for (const QChar c : QString::fromUtf8(why).left(200))
            failureReason += c.isPrint() ? c : QLatin1Char('?');
        if (how == UploadEnding::StartFailed && process_)
            failureReason = QStringLiteral("%1: %2").arg(process_->program(), process_->errorString());
    }
    ending = how;
    uploadSucceeded = succeeded;
    uploadRunning = false;
    // Files and flags are settled before the signal, so a slot connected to finished() can call
    // PrepareImage at once.
    Cleanup();
    Q_EMIT finished();
}

void ConfigUpload::Cleanup()
{
    // This may run inside one of the process's own signals, where deleting the sender directly
    // would crash; deleteLater waits for the event loop. The group refers to the process, so it
    // goes first.
    if (process_ && process_->state() == QProcess::NotRunning) {
        group_.reset();
        process_->disconnect(this);
        process_.release()->deleteLater();
    }
    if (!scriptPath_.isEmpty())
        QFile::remove(scriptPath_);
    if (!imagePath_.isEmpty())
        QFile::remove(imagePath_);
    scriptPath_.clear();
    imagePath_.clear();
    folder_.reset();  // removes the folder
}
