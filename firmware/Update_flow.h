#pragma once

#include "Boot_loader_globals.h"
#include "Config_upload.h"
#include "Exchange_name.h"
#include "Firmware_image.h"
#include "Lista_urzadzen.h"
#include "Programming_session.h"
#include "Service_record.h"
#include "Settings.h"
#include "Target_check.h"
#include "Tcp_conn.h"
#include "Tick_clock.h"
#include "Udp_boot_loader.h"
#include "Update_limits.h"
#include "Update_outcome.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

// What an update works with: the window passes its globals, the command
// line its own. `list` is where the exchange is found again; whoever owns it
// keeps discovery running while the flow looks. `attempt`, when given, gets
// the road's line in the service record: begun when the road starts for an
// exchange (unless the face began it earlier), ended once with the road.
struct UpdateFlowParts final
{
    TCP_Conn& tcp;
    UdpBootLoader& bootLoader;
    BootLoaderState& state;
    FirmwareImage& firmware;
    ListaUrzadzen& list;
    const TickClock& clock;
    ServiceAttempt* attempt = nullptr;
};

// One exchange's update, the road from the restart command to the uploaded
// configuration interface: the exchange checked at its address just before
// the restart (TargetCheck), the restart command (its connection tried again
// on every 100 ms poll until made), the boot loader found by queries, the
// program part written, Run (sent again until answered), the restarted
// exchange found again by its name and MAC address, once it had gone away
// and only at one place, and the upload.
//
// Go() runs the road. The command line lets it run straight through; the
// window's plan is paced: the road waits at a gate wherever a person
// decides (the restart is asked for with Restart(), each Next is Proceed()),
// and a time limit there is a setback the road recovers from (stalled())
// instead of its end.
class UpdateFlow final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateFlow)

public:
    using Step = UpdateOutcome::Step;
    using Failure = UpdateOutcome::Failure;
    // Where a paced road waits for Proceed().
    enum class Gate { None, Programming, Run, Upload };
    Q_ENUM(Gate)
    static constexpr int kRestartPollMs = 100;

    // The road for one exchange: from `first` to `last`, each step given its time.
    struct Plan final
    {
        Step first = Step::Restarting;  // Restarting, WaitingForLoader or Uploading
        Step last = Step::Uploading;    // Restarting, Starting or Uploading
        // The exchange: restarted at its address, found again by its key
        // and MAC, its configuration uploaded to where it is found (an
        // upload-only plan: to its address).
        ChosenExchange exchange;
        std::uint16_t restartPort = 80;
        // Where the exchange answers discovery: asked there just before the
        // restart (not for a restart by address alone, without a name).
        std::uint16_t discoveryPort = 30303;
        // The technician's word: go on when the check before the restart
        // finds no answer or a neighbour table that disagrees (never when
        // another device answers there). The service record says so.
        bool restartUnconfirmed = false;
        // A loader is taken only once this PC's neighbour table gives its
        // address the MAC of the exchange that was restarted; an address not
        // in the table yet is looked up again at each answer for this long.
        int loaderResolveMs = 1500;
        // Once found again, how long it must answer at one place only
        // before the upload starts (a second place is a conflict).
        int findSettleMs = 0;
        ConfigUpload::Client client;
        // The window's way: gates, Restart() on the person's word, and
        // time limits that stall instead of ending the road.
        bool paced = false;
        int restartWaitMs = UpdateLimits::kRestartWaitMs;
        int loaderWaitMs = UpdateLimits::kLoaderWaitMs;  // from the restart command's hand-over
        int runWaitMs = UpdateLimits::kRunWaitMs;
        int findWaitMs = UpdateLimits::kFindWaitMs;
        // The restarted exchange counts as gone once it has not answered
        // discovery for this long (more than one query interval of whoever
        // keeps the list); only then does a loader count, and only an
        // exchange that went away can come back after Run.
        int loaderQuietMs = 7500;
        int loaderSettleMs = ProgrammingSession::kLoaderSettleMs;
    };

    explicit UpdateFlow(const UpdateFlowParts& parts, QObject* parent = nullptr);
    ~UpdateFlow() override;

    void Go(const Plan& plan);
    // A paced road waiting for a loader: the person chose `exchange` and
    // agreed to restart it. The exchange is checked first; the command
    // follows (restartSent) or not (restartRefused). `unconfirmed`: the
    // person has heard why the check could not confirm it and goes on.
    // False when nothing was started (the road waits on).
    bool Restart(const ChosenExchange& exchange, bool unconfirmed = false);
    // A paced road goes on from its gate. At the upload gate, `host` is
    // where the configuration goes when the exchange was not found again
    // by the road (it was chosen by hand); a chosen exchange found again
    // goes to its address.
    void Proceed(const QString& host = QString());
    // A paced road that stalled on LoaderUnconfirmed: the person has heard
    // why and takes a loader this PC's table says nothing about.
    void TakeUnconfirmedLoader();
    // Ends the road with `why`; an open service-record line ends with
    // `text` (an interrupt, the window closing, the person going back).
    void Stop(Failure why = Failure::Stopped, const QString& text = QString());

    bool Going() const { return going_; }
    Gate WaitingAt() const { return gate_; }
    // Proceed() would move the road now: it waits at a gate, or Run waits
    // for its answer (Proceed sends it again at once).
    bool CanProceed() const { return going_ && (gate_ != Gate::None || step_ == Step::Starting); }
    Step CurrentStep() const { return step_; }
    Failure LastFailure() const { return failure_; }
    // How the road ended (once finished), or what `why` would tell now: all
    // its words and its guide topic need.
    UpdateOutcome Outcome() const { return Outcome(failure_); }
    UpdateOutcome Outcome(Failure why) const;
    const Plan& CurrentPlan() const { return plan_; }
    bool LoaderLocked() const { return state_.LoaderLocked(); }
    // Where the exchange answered again after Run.
    const QString& FoundIp() const { return foundIp_; }
    // The latest check before a restart or an upload.
    const TargetCheck::Result& LastCheck() const { return lastCheck_; }
    // The places that answered under the exchange's name and MAC (Conflict):
    // "IP, MAC, interface" each.
    const QStringList& ConflictPlaces() const { return conflictPlaces_; }
    // The restarted exchange stopped answering at its address.
    bool ExchangeWentAway() const { return wentAway_; }
    // The command went out although the check could not confirm the
    // exchange; why, in words for the record.
    const QString& UnconfirmedNote() const { return unconfirmedNote_; }
    TargetCheck& Check() { return check_; }
    // The found-again exchange is being asked at its address before the upload.
    bool CheckingUpload() const { return checkingUpload_ && check_.Busy(); }
    // A loader refused as another device, with the MAC the neighbour table
    // gives its address; or one whose address the table never held.
    const std::optional<LoaderHeard>& OtherLoader() const { return otherLoader_; }
    const QByteArray& OtherLoaderMac() const { return otherLoaderMac_; }
    const std::optional<LoaderHeard>& UnresolvedLoader() const { return unresolvedLoader_; }
    // This PC's neighbour table, for the loader's address; tests put another in.
    std::function<NeighbourTable::Entry(std::uint32_t ipv4, int interfaceIndex)> loaderLookUp = NeighbourTable::LookUp;
    // A loader answering from this PC itself (loopback: no neighbour entry,
    // and no other host can send from there) needs no table; tests put
    // another in.
    std::function<bool(std::uint32_t ipv4)> loaderOnThisPc = [](std::uint32_t ipv4) { return ipv4 >> 24 == 127; };
    ProgrammingSession& Session() { return session_; }
    const ProgrammingSession& Session() const { return session_; }
    ConfigUpload& Upload() { return upload_; }
    const ConfigUpload& Upload() const { return upload_; }
    QTimer& RestartTimer() { return restartTimer_; }

Q_SIGNALS:
    void stepChanged(UpdateFlow::Step step);
    // The check found the chosen exchange (or the person's word was taken):
    // the restart command is on its way.
    void restartSent();
    // The check before the restart stopped it: LastCheck() or
    // ConflictPlaces() say why; `overridable` when the person may go on
    // (Restart with `unconfirmed`). A paced road waits on.
    void restartRefused(UpdateFlow::Failure why, bool overridable);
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
    // A paced road waits for Proceed().
    void gateReached(UpdateFlow::Gate gate);
    // A paced road's time limit passed; it goes on where it can (looking
    // for a loader again, on to finding the exchange, waiting for a host).
    void stalled(UpdateFlow::Failure why);
    // The road has ended.
    void finished(UpdateFlow::Failure failure);
    // The service-record line could not be written.
    void recordNotWritten(const QString& error);

private:
    void SetStep(Step step);
    void WaitAt(Gate gate);
    static Step NextStep(Gate gate);
    void Advance(Step done);
    void Enter(Step step);
    void Setback(Failure why);
    bool SendRestart(const ChosenExchange& exchange, std::uint16_t port);
    bool ExchangeGone();
    ProgrammingSession::Identity IdentifyLoader(const LoaderHeard& heard);
    void CheckThenRestart(const ChosenExchange& exchange, bool unconfirmed);
    void OnChecked(const TargetCheck::Result& result);
    void GoAhead(const ChosenExchange& exchange);
    void Refuse(Failure why, bool overridable);
    // Rows of the exchange's name and MAC heard since `since`, at places
    // other than `place` (or all of them when `place` is -1).
    QList<int> IdentityRows(std::uint32_t since) const;
    QStringList Places(const QList<int>& rows) const;
    void AwaitInList(bool on);
    void PollRestart();
    void LookForLoader();
    void StartProgramming();
    void SendRun();
    void FindAgain();
    bool CheckFound();
    void UploadTo(const QString& host);
    void CheckThenUpload(const QString& host, int interfaceIndex);
    void OnUploadChecked(const TargetCheck::Result& result);
    void OnSessionRefresh();
    void OnRunAcknowledged();
    void OnUploadFinished();
    void OnDeadline();
    void Stall(Failure why);
    void End(Failure why, const QString& text = QString());
    void Arm(int ms);
    void BeginAttempt(const QString& exchange, const QString& ip, const QByteArray& mac);
    void EndAttempt(bool ok, const QString& text);

    TCP_Conn& tcp_;
    UdpBootLoader& bootLoader_;
    BootLoaderState& state_;
    FirmwareImage& firmware_;
    ListaUrzadzen& list_;
    const TickClock& clock_;
    ServiceAttempt* attempt_;
    ProgrammingSession session_;
    ConfigUpload upload_;
    QTimer restartTimer_;
    QTimer repeatTimer_;  // queries, then Run, then looks in the list
    QTimer deadline_;     // the current step's time is up
    Step step_ = Step::Idle;
    Gate gate_ = Gate::None;
    Failure failure_ = Failure::None;
    bool going_ = false;
    bool lockReported_ = false;
    QStringList strangers_;  // told already
    std::uint32_t findStart_ = 0;
    // The exchange restarted by this road: since when it is watched, when it
    // last answered discovery, and whether it has been seen gone.
    bool watchingExchange_ = false;
    std::uint32_t exchangeHeard_ = 0;
    bool exchangeWentAway_ = false;
    QString foundIp_;
    int foundOn_ = 0;  // the interface it answered on there
    Plan plan_;
    TargetCheck check_;
    ChosenExchange checking_;     // the exchange the check is about
    bool checkUnconfirmed_ = false;
    bool checkingUpload_ = false;  // the check is about the exchange found again
    TargetCheck::Result lastCheck_;
    QStringList conflictPlaces_;
    QString unconfirmedNote_;
    bool wentAway_ = false;
    std::uint32_t goneTick_ = 0;
    // The hardware address of the device restarted: the exchange's MAC, or
    // the one this PC's table gave its address when the technician went on
    // past a disagreeing table.
    QByteArray restartedHardware_;
    std::optional<LoaderHeard> otherLoader_;
    QByteArray otherLoaderMac_;
    std::optional<LoaderHeard> unresolvedLoader_;
    QHash<std::uint32_t, std::uint32_t> loaderAsked_;  // sender -> since when its address is not in the table
    bool foundOnce_ = false;      // found at one place, settling
    std::uint32_t foundTick_ = 0;
};

// UpdateOutcomeText of the road's outcome with `why`; empty for None.
QString UpdateFailureText(UpdateFlow::Failure why, const UpdateFlow& flow);

// The FTP client as the settings describe it.
ConfigUpload::Client UploadClient(const Settings& settings);
