#pragma once

#include "Firmware_image.h"
#include "Tick_clock.h"
#include "Update_endings.h"

#include <QObject>
#include <QProcess>
#include <QString>

#include <cstdint>
#include <memory>

class ProcessGroup;
class QTemporaryDir;

// Uploads the configuration part of a firmware file to the exchange's FTP
// server with a script-driven command-line client: the part goes to an image
// file "~<tick>.tmp", a four-line script (user, password, put, bye) drives
// the client, and the client's output is watched line by line. The outcome
// is the client's exit code and whether any line says "przerwane".
//
// Both files live in a private folder of our own (owner-only), never at a
// guessable name in the shared temporary folder, and both are deleted
// whatever happens. The password is only ever in the script file.
class ConfigUpload final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConfigUpload)

public:
    struct Client final
    {
        QString program;  // the client; a bare name is looked for beside our program first, then on PATH
        QString userName;
        QString password;
        std::uint16_t port = 21;  // passed to the client only when not 21
        bool passive = false;     // "-p": the client opens the data connection
    };

    explicit ConfigUpload(const TickClock& clock, QObject* parent = nullptr);
    ~ConfigUpload() override;

    // Writes the configuration part of the programming run's firmware to
    // the image file. False (and nothing left behind) when the file cannot
    // be made whole, or while an upload is under way: there is only ever one.
    bool PrepareImage(FirmwareImage& firmware);
    // Runs the client against `host` (a dotted IPv4 address) for the image
    // prepared last; finished() reports the end. The image is deleted then.
    // Without a whole image it ends with the general error before anything
    // is sent. Ignored while a client runs.
    void Run(const QString& host, const Client& client);
    // The last prepared image holds the whole configuration part.
    bool ImageComplete() const { return imageComplete_; }
    // The window is closing: end the client and clean up.
    void RequestStop();

    bool uploadRunning = false;
    bool uploadSucceeded = false;
    bool closeRequested = false;
    // How the latest upload ended (in words: UploadText).
    UploadEnding ending = UploadEnding::None;
    // What the dialogue showed; the outcome does not depend on these.
    bool sawGreeting = false;
    bool sawLogin = false;
    // Asked for active mode, the client went passive (the exchange's data
    // connection never reached us): a passive reply came.
    bool wentPassive = false;
    // After a failed run, the client's own last word on why ("login refused
    // (530)"): its last line that starts with its name, else its last line.
    QString failureReason;

    QString ImagePath() const { return imagePath_; }
    QString ScriptPath() const { return scriptPath_; }
    QProcess::ProcessState ClientState() const { return process_ ? process_->state() : QProcess::NotRunning; }

    // Where a client named without a folder is found.
    static QString ResolveProgram(const QString& program);

Q_SIGNALS:
    void finished();

private:
    void OnOutput();
    void TestLine(const QByteArray& line);
    void OnClientFinished(int exitCode, QProcess::ExitStatus status);
    void OnClientError(QProcess::ProcessError error);
    void Finish(UploadEnding how);
    void Cleanup();

    const TickClock& clock_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<QProcess> process_;
    // The client and whatever it starts, ended as one and with us; goes
    // before the process does.
    std::unique_ptr<ProcessGroup> group_;
    QString imagePath_;
    QString scriptPath_;
    QByteArray pending_;  // output after the last complete line
    QByteArray lastLine_;
    QByteArray lastOwnLine_;  // the client's own message, prefix removed
    bool broken_ = false;
    bool imageComplete_ = false;
    bool askedPassive_ = false;
};
