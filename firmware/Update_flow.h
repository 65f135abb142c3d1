#pragma once

#include "Boot_loader_globals.h"
#include "Config_upload.h"
#include "Firmware_image.h"
#include "Lista_urzadzen.h"
#include "Programming_session.h"
#include "Settings.h"
#include "Tcp_conn.h"
#include "Tick_clock.h"
#include "Udp_boot_loader.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>

// What an update works with: the window passes its globals, the command
// line its own. `list` is where the exchange is found again; whoever owns it
// keeps discovery running while the flow looks.
struct UpdateFlowParts final
{
    TCP_Conn& tcp;
    UdpBootLoader& bootLoader;
    BootLoaderState& state;
    FirmwareImage& firmware;
    ListaUrzadzen& list;
    const TickClock& clock;
};

// One exchange's update, the road from the restart command to the uploaded
// configuration interface: the restart command (its connection tried again
// on every 100 ms poll until made), the boot loader found by queries, the
// program part written, Run, the restarted exchange found again by its key,
// and the upload. Each step is a call, and signals tell what came of it: the
// window takes one step per page as the user presses Next; Go() takes them
// one after the other by itself, for the command line.
class UpdateFlow final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateFlow)

public:
    enum class Step { Idle, Restarting, WaitingForLoader, Programming, Starting, FindingAgain, Uploading, Done, Failed };
    // Why Go() ended; None when every step of its plan went through.
    enum class Failure {
        None,
        RestartNotTaken,  // no connection to the exchange, or the command could not be sent
        NoNetwork,        // the boot-loader query found no interface to go out on
        NoLoader,         // no boot loader answered
        Programming,      // Session().Why() says why
        RunUnanswered,    // the program is written; Run was not acknowledged
        NotFoundAgain,    // the exchange did not answer discovery after Run
        ImageNotWritten,  // the configuration part could not be put in a file
        Upload,           // Upload() says why
        Stopped,
    };
    Q_ENUM(Step)
    Q_ENUM(Failure)
    static constexpr int kRestartPollMs = 100;

    explicit UpdateFlow(const UpdateFlowParts& parts, QObject* parent = nullptr);
    ~UpdateFlow() override;

    // 1. The restart command to ip:port. False when the connection cannot
    // even be set up (nothing is sent then). Otherwise the poll runs until
    // nothing waits to be sent: restartHandedOver tells whether it went out.
    bool SendRestart(const QString& ip, std::uint16_t port);
    void PollRestart();  // one 100 ms poll (the timer's)
    QTimer& RestartTimer() { return restartTimer_; }

    // 2. The boot loader: forget the one locked and ask again.
    void LookForLoader();
    // Asks again once the last query has waited its 500 ms unanswered
    // (the window's timer ticks every 250 ms).
    void RepeatQueryIfDue();
    bool LoaderLocked() const { return state_.LoaderLocked(); }

    // 3. A programming run over the firmware file opened for it.
    void StartProgramming();

    // 4. Tells the loader to start the program.
    void SendRun();

    // 5. Looks for the restarted exchange in the list: its key (ExchangeKey)
    // and its MAC address must both match. The address may have changed
    // (DHCP); another device answering under the name is never taken, only
    // reported (strangerAnswered).
    void FindAgain(const QString& key, const QByteArray& mac);
    // Looks once; true when the list holds it, with its address in FoundIp.
    bool CheckFound();
    const QString& FoundIp() const { return foundIp_; }

    // 6. The configuration part to the FTP server: first into its image
    // file (false when it cannot be made, or while an upload runs: nothing is
    // reported then), then the client against `host`; uploadFinished tells
    // the outcome.
    bool PrepareUpload();
    void RunUpload(const QString& host, const ConfigUpload::Client& client);

    // The command line's way: the steps from `first` to `last` without a
    // pause, each given its time; finished() reports the end.
    struct Plan final
    {
        Step first = Step::Restarting;  // Restarting, WaitingForLoader or Uploading
        Step last = Step::Uploading;    // Restarting, Starting or Uploading
        QString ip;                     // the exchange: restart, upload
        std::uint16_t restartPort = 80;
        QString key;                    // found again by this key and MAC after Run
        QByteArray mac;
        ConfigUpload::Client client;
        int restartWaitMs = 10000;
        int loaderWaitMs = 60000;
        int runWaitMs = 5000;
        int findWaitMs = 60000;
    };
    void Go(const Plan& plan);
    // Ends Go() with `why` (an interrupt, or no network to look on).
    void Stop(Failure why = Failure::Stopped);
    Failure LastFailure() const { return failure_; }

    Step CurrentStep() const { return step_; }
    ProgrammingSession& Session() { return session_; }
    ConfigUpload& Upload() { return upload_; }

Q_SIGNALS:
    void stepChanged(UpdateFlow::Step step);
    // Nothing waits to be sent any more; `delivered` when it went out on a
    // connection (false: dropped after a send error).
    void restartHandedOver(bool delivered);
    // A query of our own went out (not the answer to a loader's query).
    void loaderQuerySent();
    // A loader answered and is locked; the window's page shows it.
    void loaderLocked();
    void progressChanged(qint64 position, qint64 maximum);
    // The run has ended; Session() says how (Succeeded, Why). Also after a
    // loader's reply that ended no run of ours, as the page refresh.
    void programmingEnded(bool succeeded);
    void runAcknowledged();
    void exchangeFound(const QString& ip);
    // While looking: another device answers under the exchange's name (told
    // once per sender); it is not taken.
    void strangerAnswered(const QString& ip, const QByteArray& mac);
    void uploadFinished(bool succeeded);
    // Go() has ended.
    void finished(UpdateFlow::Failure failure);

private:
    void SetStep(Step step);
    void OnSessionRefresh();
    void OnRunAcknowledged();
    void OnUploadFinished();
    void OnDeadline();
    void UploadTo(const QString& host);
    void End(Failure why);
    void Arm(int ms);

    TCP_Conn& tcp_;
    UdpBootLoader& bootLoader_;
    BootLoaderState& state_;
    FirmwareImage& firmware_;
    ListaUrzadzen& list_;
    const TickClock& clock_;
    ProgrammingSession session_;
    ConfigUpload upload_;
    QTimer restartTimer_;
    QTimer repeatTimer_;  // Go(): queries, then Run, then looks in the list
    QTimer deadline_;     // Go(): the current step's time is up
    Step step_ = Step::Idle;
    Failure failure_ = Failure::None;
    bool going_ = false;
    bool lockReported_ = false;
    QString key_;
    QByteArray mac_;
    QStringList strangers_;  // told already
    QString foundIp_;
    Plan plan_;
};

// The FTP client as the settings describe it.
ConfigUpload::Client UploadClient(const Settings& settings);
