#pragma once

#include "Boot_loader_globals.h"
#include "Config_upload.h"
#include "Discovery_service.h"
#include "Exchange_name.h"
#include "Firmware_image.h"
#include "Lista_urzadzen.h"
#include "Programming_session.h"
#include "Prompter.h"
#include "Service_record.h"
#include "Settings.h"
#include "Tcp_conn.h"
#include "Tick_clock.h"
#include "Transfer_figures.h"
#include "Update_flow.h"
#include "Update_limits.h"
#include "Update_walk.h"
#include "Update_walker.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>

// What the update wizard shows, as one value: the page, which buttons are
// live, what is shown or hidden, the texts, the progress and where the
// travelling pictures stand. The page renders exactly this.
struct UpdateWizardState final
{
    enum Page { PageFile, PageVersion, PageRestart, PageWarning, PageProgramming, PageSearch, PageUpload, PageDone };
    // A status picture: none yet, the check mark or the prohibition sign.
    enum class Mark { None, Success, Failure };
    static constexpr int kProgressRest = 80;  // left edge of a travelling picture at rest
    static constexpr int kFtpProgressMax = 40;

    int page = PageFile;

    // Under every page. Both buttons start live, as a button does; Next
    // says "Zakończ" once the last page is reached.
    bool prevEnabled = true;
    bool nextEnabled = true;
    bool nextFinishes = false;
    bool helpShown = false;
    // The heading: `heading` with `headingName` in its %1 (cut short to fit),
    // or `heading` as it is when the name is null.
    QString heading;
    QString headingName;
    // The wait cursor.
    bool busy = false;
    // What ending the update now would leave behind, for the close guard:
    // nothing, an exchange waiting in its loader, a program half written,
    // or a program written without its configuration interface.
    enum class Stake { None, Prepared, Writing, Programmed };
    Stake stake = Stake::None;
    // The whole program has been written by the run that went through
    // last: going back from the programming page asks first.
    bool programWritten = false;
    // Changes whenever the page is refreshed: the live button takes the
    // keyboard focus then (when the tab is showing).
    int focusRequest = 0;

    // 0: the firmware file, as typed or chosen.
    QString firmwarePath;
    // 1: version and sizes.
    QString versionText = QStringLiteral("-.-");
    QString programSizeText = QStringLiteral("0");
    QString configSizeText = QStringLiteral("0");
    QString sha256Text;
    // 2: choosing and restarting the exchange. `searching`: the "searching"
    // line and its animation; `prepared`: the loader answered.
    bool resetEnabled = true;
    bool searchingShown = false;
    bool searchPictureShown = false;
    bool prepared = false;
    QString preparedText;
    // The grid row of the walk's exchange under way: selected whenever
    // `gridRowRequest` changes.
    int gridRow = -1;
    int gridRowRequest = 0;
    // 4: programming.
    int programmingMaximum = 100;
    int programmingValue = 0;
    QString figuresText;
    QString programmingText;
    Mark programmingMark = Mark::None;
    int programmingPictureLeft = kProgressRest;
    // 5: finding the exchange again. The choice by hand (grid, name and
    // address) is shown or not; the updated exchange's line like the heading.
    bool choiceShown = true;
    QString updatedText;
    QString updatedName;
    QString searchText;
    bool hintShown = true;
    QString hintText;
    bool findPictureShown = true;
    QString chosenName;
    QString chosenIp;
    // 6: the upload.
    QString uploadHeading;
    bool uploadNoteShown = true;
    int uploadValue = -1;  // a bar never set
    int uploadPictureLeft = kProgressRest;
    QString uploadText;
    QString uploadReason;
    Mark uploadMark = Mark::None;
    // 7: done.
    QString doneText;
    bool doneFailed = false;  // a walk in which some exchange was not updated

    bool operator==(const UpdateWizardState&) const = default;
};

// What the update wizard's controller works with; owned by the main window
// and its globals.
struct UpdateWizardParts final
{
    ListaUrzadzen& list;
    TCP_Conn& tcp;
    DiscoveryService& discovery;
    BootLoaderState& state;
    UdpBootLoader& bootLoader;
    const Settings& settings;
    const TickClock& clock;
    std::function<Prompter&()> prompter;
};

// The update wizard without its widgets: eight pages from choosing the .nvf
// file to the final page over one UpdateFlow, the walk over several
// exchanges, the wizard's timer and the service record's line. The page
// forwards the person's answers here and renders State() whenever `changed`
// is emitted; every question goes through the prompter.
class UpdateWizardControl final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateWizardControl)

public:
    using Page = UpdateWizardState::Page;
    using Mark = UpdateWizardState::Mark;
    static constexpr Page PageFile = UpdateWizardState::PageFile;
    static constexpr Page PageVersion = UpdateWizardState::PageVersion;
    static constexpr Page PageRestart = UpdateWizardState::PageRestart;
    static constexpr Page PageWarning = UpdateWizardState::PageWarning;
    static constexpr Page PageProgramming = UpdateWizardState::PageProgramming;
    static constexpr Page PageSearch = UpdateWizardState::PageSearch;
    static constexpr Page PageUpload = UpdateWizardState::PageUpload;
    static constexpr Page PageDone = UpdateWizardState::PageDone;
    static constexpr int kWizardTimerMs = 250;
    static constexpr std::uint32_t kRestartNoticeMs = 10000;
    static constexpr int kFirewallTick = 21;

    explicit UpdateWizardControl(const UpdateWizardParts& parts, QObject* parent = nullptr);
    ~UpdateWizardControl() override;

    const UpdateWizardState& State() const { return state_; }

    // The person's answers.
    void Next();
    void Prev();
    // The refresh: what is enabled and shown after every event.
    void Refresh();
    void SetFirmwarePath(const QString& path);
    void BrowseFirmware();
    // Reset on page 2, with the grid's chosen rows and its current row.
    void Reset(const QList<int>& chosenRows, int currentRow);
    // A row of page 5's grid chosen by hand.
    void ChooseRow(int row);
    // The name and address boxes of page 5 (whoever filled them).
    void SetChosenName(const QString& name) { state_.chosenName = name; }
    void SetChosenIp(const QString& ip) { state_.chosenIp = ip; }
    // The wizard's timer, stepped by hand in tests.
    void TimerWizzardTimer();
    // Shows or hides page 5's choice by hand.
    void ShowExchangeChoice(bool visible);
    // Stands on `page` without the road moving (a page's layout looked at).
    void ShowPage(int page);

    // The question to ask before the window closes, or an empty text when
    // it may close without one.
    struct CloseQuestion final
    {
        QString text;
        QString caption;
    };
    CloseQuestion CloseQuery() const;
    // The questions CloseQuery asks: while the loader writes the program,
    // once it is written but the configuration interface is not, and while
    // the exchange waits in its loader. Each offers the guide's section on an
    // interrupted update.
    static CloseQuestion ProgrammingCloseQuestion();
    static CloseQuestion ProgrammedCloseQuestion();
    static CloseQuestion PreparedCloseQuestion();
    // The firewall notice's first paragraph (its ports follow), and what the
    // message about an exchange not found again adds for the window.
    static QString FirewallNoticeText();
    static QString NotFoundAgainHint();
    // The window agreed to close: a running road and upload are ended.
    void CloseAccepted();
    // The guide's section about what the page shows now, or empty when there is none.
    QString HelpTopic() const;

    // The update's road itself.
    UpdateFlow& Flow() { return flow_; }
    ProgrammingSession& Session() { return flow_.Session(); }
    FirmwareImage& Firmware() { return firmware_; }
    ConfigUpload& Upload() { return flow_.Upload(); }
    QTimer& TimerWizzard() { return timerWizzard_; }
    QTimer& TimerWinsock() { return flow_.RestartTimer(); }

    // The exchange the person chose and the road checks before restarting it.
    const ChosenExchange& RestartAsked() const { return restartAsked_; }
    // The chosen exchange as shown, and where the road found it again.
    const QString& SelectedName() const { return selectedName_; }
    const QString& SelectedIp() const { return selectedIp_; }
    // The restarted exchange's address when the restart went out.
    const QString& RestartedIp() const { return restartedIp_; }
    // Several rows chosen on page 2, updated one after the other (each
    // found again by its key and MAC when its turn starts).
    const UpdateWalk& Walk() const { return walker_.Walk(); }
    // The firewall notice's count of wizard ticks since the restart command
    // went out (-1: not counting).
    int FirewallCountdown() const { return firewallCountdown_; }

    // Where update attempts are recorded (the user's service record).
    void SetServiceRecordPath(const QString& path);
    // The road's time limits: the restart command's connection, the loader
    // after the restart, Run's answer, the exchange found again.
    int restartWaitMs = UpdateLimits::kRestartWaitMs;
    int loaderWaitMs = UpdateLimits::kLoaderWaitMs;
    int runWaitMs = UpdateLimits::kRunWaitMs;
    int findWaitMs = UpdateLimits::kFindWaitMs;
    // How long one loader must answer alone before it is taken.
    int loaderSettleMs = ProgrammingSession::kLoaderSettleMs;
    // How long the restart notice may stay open; tests shorten it.
    std::uint32_t restartNoticeMs = kRestartNoticeMs;
    // What the programming page says while a run goes (which exchange).
    QString programmingLabel;

Q_SIGNALS:
    // State() changed.
    void changed();
    // The status bar's text (cleared by every refresh off page 5).
    void statusTextRequested(const QString& text);
    // Next on the last page: the window should close.
    void closeWindowRequested();
    // The device grids should show the list as it is now.
    void gridsRefreshWanted();
    // The restart notice should open (an exchange restarted by hand is looked for).
    void restartNoticeWanted();

private:
    void Publish();
    void StartProgrammingRun();
    void StartConfigUpload(const QString& host);
    void ShowUploadPage();
    void OnUploadFinished();
    void OnStepChanged(UpdateFlow::Step step);
    void OnExchangeFound(const QString& ip);
    void OnStalled(UpdateFlow::Failure why);
    void OnRestartSent();
    void OnRestartRefused(UpdateFlow::Failure why, bool overridable);
    void OnProgress(qint64 position, qint64 maximum);
    // Reset may be pressed: nothing waits to be sent or checked, the list
    // holds a row and no loader has answered.
    bool ResetAllowed() const;
    UpdateFlow::Plan WindowPlan() const;
    void ShowWalk();
    // Several exchanges are being updated and not all have had their turn.
    bool Walking() const;
    // The walk's turns: a new road for the next exchange, and the exchange
    // of the turn as the list has it now (or why it is not there).
    void OnTurnStarted(int index);
    void TakeTurn(const ExchangeIdentity& identity);
    // The exchange under way is done: its result goes to the walk.
    void FinishTurn();
    // The walk ends here; the rest are chosen by hand.
    void LeaveWalk();
    // The last page's text after a walk: each exchange's result.
    QString WalkDoneText() const;
    void ResetChosen(const QList<int>& chosenRows, int currentRow);
    // Asks about `chosen` (unless the walk's question has just been
    // answered), checks it once more and restarts it.
    void AskAndRestart(const ChosenExchange& chosen, bool asked);
    // Names a person cannot tell apart: nothing is restarted.
    void LookAlikesRefused(const QList<ChosenExchange>& alike);
    void ShowSearching(bool on);
    void ClearChosen();
    void RefreshDeviceGrids();
    // Moves a travelling picture one step, back to its rest once past the end.
    static int Travel(int left);
    // The exchange this road restarted (none: its loader was reset by hand).
    const ChosenExchange& Restarted() const { return flow_.CurrentPlan().exchange; }
    bool Chosen() const { return !Restarted().key.isEmpty(); }
    // Page 5 waits for the person to pick the exchange and its address.
    bool ByHand() const { return !Chosen() || handChoice_; }
    QString UploadHost() const;
    static QString FoundHintText();

    UpdateWizardParts parts_;
    UpdateWizardState state_;
    FirmwareImage firmware_;
    // The road's line in the service record, written by the road.
    ServiceAttempt attempt_{parts_.clock};
    UpdateFlow flow_;
    ProgrammingSession& session_;
    ConfigUpload& upload_;
    QTimer timerWizzard_;
    QString selectedName_;
    QString selectedIp_;
    QString restartedIp_;
    // Several exchanges one after the other: identified in the list (kept
    // current by discovery) as each turn starts, asked about, restarted.
    UpdateWalker walker_{parts_.list};
    // The walk's question, with every exchange and its address, has just
    // been answered: its first exchange is restarted without another.
    bool walkAsked_ = false;
    int firewallCountdown_ = -1;
    bool handChoice_ = false;  // the road could not find the chosen exchange again
    bool uploadChecking_ = false;  // Next pressed; the exchange is asked at its address before the upload
    bool runUnanswered_ = false;  // the loader never acknowledged Run: page 5 came without it
    ChosenExchange restartAsked_;  // the exchange the road checks before restarting it
    TransferFigures figures_;
};

// A text with CR LF line ends as a label shows it.
QString LabelText(const QString& text);
