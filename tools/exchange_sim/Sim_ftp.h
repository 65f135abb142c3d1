#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;
class QTemporaryDir;

struct SimFtpSetup final
{
    QString address;
    quint16 port = 21;  // 0: a free one
    QString user = QStringLiteral("ftp");
    QString password = QStringLiteral("quillbext");
    QString dir;  // empty: a temporary folder, removed with us
    QString python;  // empty: python3 on PATH, then the system's
    bool refuseLogin = false;  // the server knows another password
    bool failTransfer = false;  // read-only: STOR gets 550
    bool noActive = false;      // its connections back to the client are dropped: PORT gets 425
};

// The exchange's FTP server, where the web interface image goes: a real
// one, pyftpdlib in a child process, so the tool meets real replies. The
// child dies with us, however we end.
class SimFtp final : public QObject
{
    Q_OBJECT

public:
    enum class Started { Serving, Unavailable, Failed };

    explicit SimFtp(QObject* parent = nullptr);
    ~SimFtp() override;

    // Blocks until the server accepts connections.
    Started Start(const SimFtpSetup& setup, QString* error);
    quint16 Port() const { return port_; }
    QString Dir() const { return dir_; }

    // "upload NAME SIZE SHA256" for every file under the folder, by name.
    QStringList Uploads() const;

private:
    enum class Attempt { Serving, NoPython, Failed };

    Attempt TryStart(const QString& python, const SimFtpSetup& setup, QString* error);
    void Stop();

    std::unique_ptr<QTemporaryDir> temporary_;
    std::unique_ptr<QProcess> process_;
    QString dir_;
    quint16 port_ = 0;
};
