#pragma once

#include "Boot_loader_globals.h"
#include "Config_upload.h"
#include "Device_grid.h"
#include "Alphabutton.h"
#include "Alphaimage.h"
#include "Discovery_service.h"
#include "Exchange_name.h"
#include "Firmware_image.h"
#include "Lista_urzadzen.h"
#include "Page_geometry.h"
#include "Programming_session.h"
#include "Service_record.h"
#include "Transfer_figures.h"
#include "Update_flow.h"
#include "Update_walk.h"
#include "Prompter.h"
#include "Settings.h"
#include "Tcp_conn.h"
#include "Tick_clock.h"

#include <QStackedWidget>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>

class LinkLabel;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class TFormRestart;

// What the update wizard works with; owned by the main window and its globals.
struct UpdateWizardContext final
{
    ListaUrzadzen& list;
    TCP_Conn& tcp;
    DiscoveryService& discovery;
    DeviceGridModel& gridModel;
    BootLoaderState& state;
    UdpBootLoader& bootLoader;
    const Settings& settings;
    const TickClock& clock;
    std::function<Prompter&()> prompter;
    TFormRestart* formRestart = nullptr;
    TAlphaImageList* alphaImageList = nullptr;  // the pictures and button glyphs
};

// The firmware update tab: an eight-page wizard from choosing the .nvf file
// to the final page, with the restart command, the programming run, the
// search for the restarted exchange and the configuration upload. Protocol
// and file work is done by the logic classes; this page decides what is
// shown and enabled after every event (UpdateWizardPage).
class TUpdateWizardPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TUpdateWizardPage)

public:
    enum Page { PageFile, PageVersion, PageRestart, PageWarning, PageProgramming, PageSearch, PageUpload, PageDone };
    static constexpr int kWizardTimerMs = 250;
    static constexpr int kWinsockTimerMs = UpdateFlow::kRestartPollMs;
    static constexpr std::uint32_t kRestartNoticeMs = 10000;
    static constexpr int kFirewallTick = 21;
    static constexpr int kProgressRest = 80;  // left edge of a travelling picture at rest
    // LabelWyszukiwanie on page 2 beside the search animation while searching.
    static constexpr QRect kSearchingLabel{50, 198, PageGeometry::kContentRight - 50, 36};

    TUpdateWizardPage(const UpdateWizardContext& context, QWidget* parent = nullptr);
    ~TUpdateWizardPage() override;

    // Handlers.
    void ButtonNextClick();
    void ButtonPrevClick();
    void UpdateWizardPage();
    void ShowExchangeChoice(bool visible);
    void DrawGridClick(const QModelIndex& index);
    void ButtonResetClick();
    void TimerWizzardTimer();
    void ButtonFirmwareClick();
    void EditFirmwareChange();
    void LabelUaktualnienieFirmwareClick();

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
    // The window agreed to close: a running upload is ended.
    void CloseAccepted();
    // The page the wizard stands on.
    int CurrentPage() const;
    // Other tabs may be chosen only while the wizard is on its first page.
    bool TabChangeAllowed() const { return CurrentPage() == PageFile; }
    // The heading's font, for the window's other headings.
    QFont HeadingFont() const;

    // The update's road itself; this page takes its steps as the user goes.
    UpdateFlow& Flow() { return flow_; }
    ProgrammingSession& Session() { return flow_.Session(); }
    FirmwareImage& Firmware() { return firmware_; }
    ConfigUpload& Upload() { return flow_.Upload(); }
    QTimer& TimerWizzard() { return timerWizzard_; }
    QTimer& TimerWinsock() { return flow_.RestartTimer(); }

    // The exchange the person chose and the road checks before restarting it.
    const ChosenExchange& RestartAsked() const { return restartAsked_; }

    // Wizard state.
    QString selectedName;
    QString selectedIp;
    // Several rows chosen on page 2, updated one after the other (each
    // found again by name and MAC).
    UpdateWalk walk;
    // The restarted exchange's address when the restart went out; the update
    // finds it again by name and MAC.
    QString restartedIp;
    // What the programming page says while a run goes (which exchange).
    QString programmingLabel;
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
    bool exchangePrepared = false;
    int firewallCountdown = -1;
    // How long the restart notice may stay open; tests shorten it.
    std::uint32_t restartNoticeMs = kRestartNoticeMs;

    // Asked whether the update tab is the one showing (keyboard focus rule).
    std::function<bool()> isActiveTab;
    // The link to the firmware download page was clicked.
    std::function<void()> openFirmwareDownload;
    // Opens the technician's guide at a section (GuideTopic).
    std::function<void(const QString&)> openHelp;
    // The guide's section about what the page shows now (the help button
    // beside Back offers it), or empty when there is none.
    QString HelpTopic() const;

Q_SIGNALS:
    // The status bar's text (cleared by every refresh off page 5).
    void statusTextRequested(const QString& text);
    // Next on the last page: the window should close.
    void closeWindowRequested();

private:
    // Components, by their names (each one's objectName too).
    QLabel* Label7 = nullptr;
    QStackedWidget* Notebook = nullptr;
    TAlphaButton* ButtonPrev = nullptr;
    TAlphaButton* ButtonNext = nullptr;
    TAlphaButton* ButtonHelp = nullptr;  // shown while HelpTopic() names a section
    // Page 0
    QLabel* Label1 = nullptr;
    QLineEdit* EditFirmware = nullptr;
    TAlphaButton* ButtonFirmware = nullptr;
    LinkLabel* LabelUaktualnienieFirmware = nullptr;
    // Page 1
    QLabel* Label8 = nullptr;
    QLabel* LabelWersjaFirmware = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* LabelRozmiarProgram = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* LabelRozmiarInterjejsKonf = nullptr;
    QLabel* LabelSha256 = nullptr;  // the chosen file's SHA-256, in small print
    // Page 2
    QLabel* Label11 = nullptr;
    QLabel* Label29 = nullptr;
    QTableView* DrawGridReset = nullptr;
    TAlphaButton* ButtonReset = nullptr;
    QLabel* LabelZnaleziono = nullptr;
    QLabel* LabelWybrana = nullptr;
    QLabel* LabelWyszukiwanie = nullptr;
    TAlphaImage* AlphaImageCentralaReset = nullptr;
    // Page 3
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
    // Page 4
    QLabel* Label15 = nullptr;
    QProgressBar* ProgressBarProgramming = nullptr;
    QLabel* LabelProgramming = nullptr;
    QLabel* LabelFigures = nullptr;  // small print under the bar: bytes, rate, time left, re-sent chunks
    TAlphaImage* AlphaImageProgress = nullptr;
    TAlphaImage* AlphaImageFirmwareStatus = nullptr;
    // Page 5
    QLabel* LabelAktualizowanaCentrala = nullptr;
    QLabel* LabelWyszukiwanieInterfejs = nullptr;
    QLabel* LabelWyszInterfejsHint = nullptr;
    TAlphaImage* AlphaImageCentralaWyszukiwanie = nullptr;
    QTableView* DrawGrid = nullptr;
    QLabel* LabelAktualizacja = nullptr;
    QLabel* LabelNazwaCentrali = nullptr;
    QLineEdit* EditNazwaCentrali = nullptr;
    QLabel* LabelIpCentrali = nullptr;
    QLineEdit* EditIp = nullptr;
    QLabel* LabelAktualizacjaWybor = nullptr;
    QLabel* LabelAktualizacjaReset = nullptr;
    // Page 6
    QLabel* LabelAktualizacjaInterfejsu = nullptr;
    QLabel* LabelAktualizacjaInterfejsuOpis = nullptr;
    QProgressBar* ProgressBarFtp = nullptr;
    QLabel* LabelKonf = nullptr;
    QLabel* LabelKonfReason = nullptr;  // small print under LabelKonf: the FTP client's own reason
    TAlphaImage* AlphaImageWWWProgress = nullptr;
    TAlphaImage* AlphaImageWWWStatus = nullptr;
    // Page 7
    QLabel* Label18 = nullptr;
    QLabel* LabelKoniec = nullptr;

    void BuildPages();
    TAlphaImage* Picture(QWidget* parent, QPoint at, int index, QSize size = {});
    void Banner(QWidget* page, int height, int firstName);
    void StartProgrammingRun();
    void StartConfigUpload(const QString& host);
    void ShowUploadPage();
    void OnUploadFinished();
    void OnStepChanged(UpdateFlow::Step step);
    void OnExchangeFound(const QString& ip);
    void OnStalled(UpdateFlow::Failure why);
    void OnRestartSent();
    void OnRestartRefused(UpdateFlow::Failure why, bool overridable);
    // Reset may be pressed: nothing waits to be sent or checked, the list
    // holds a row and no loader has answered.
    bool ResetAllowed() const;
    UpdateFlow::Plan WindowPlan() const;
    void ShowWalk();
    void NextInWalk();
    void RefreshDeviceGrids();
    void SetWaitCursor(bool on);
    // The exchange this road restarted (none: its loader was reset by hand).
    const ChosenExchange& Restarted() const { return flow_.CurrentPlan().exchange; }
    bool Chosen() const { return !Restarted().key.isEmpty(); }
    // Page 5 waits for the person to pick the exchange and its address.
    bool ByHand() const { return !Chosen() || handChoice_; }
    QString UploadHost() const;
    static QString FoundHintText()
    {
        return tr("Kliknij 'Dalej', aby rozpocząć aktualizację interfejsu konfiguracyjnego centrali.");
    }

    UpdateWizardContext context_;
    FirmwareImage firmware_;
    // The road's line in the service record, written by the road.
    ServiceAttempt attempt_{context_.clock};
    UpdateFlow flow_;
    ProgrammingSession& session_;
    ConfigUpload& upload_;
    QTimer timerWizzard_;
    bool waitCursor_ = false;
    bool handChoice_ = false;  // the road could not find the chosen exchange again
    bool uploadChecking_ = false;  // Next pressed; the exchange is asked at its address before the upload
    bool runUnanswered_ = false;  // the loader never acknowledged Run: page 5 came without it
    ChosenExchange restartAsked_;  // the exchange the road checks before restarting it
    TransferFigures figures_;
};

// A text with CR LF line ends as a label shows it.
QString LabelText(const QString& text);
