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
#include "Update_wizard_control.h"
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

// The firmware update tab: the eight pages of the update wizard, from
// choosing the .nvf file to the final page. What the person does goes to the
// controller (UpdateWizardControl), and what it publishes is shown.
class TUpdateWizardPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TUpdateWizardPage)

public:
    using Page = UpdateWizardState::Page;
    static constexpr Page PageFile = UpdateWizardState::PageFile;
    static constexpr Page PageVersion = UpdateWizardState::PageVersion;
    static constexpr Page PageRestart = UpdateWizardState::PageRestart;
    static constexpr Page PageWarning = UpdateWizardState::PageWarning;
    static constexpr Page PageProgramming = UpdateWizardState::PageProgramming;
    static constexpr Page PageSearch = UpdateWizardState::PageSearch;
    static constexpr Page PageUpload = UpdateWizardState::PageUpload;
    static constexpr Page PageDone = UpdateWizardState::PageDone;
    using CloseQuestion = UpdateWizardControl::CloseQuestion;
    // LabelWyszukiwanie on page 2 beside the search animation while searching.
    static constexpr QRect kSearchingLabel{50, 198, PageGeometry::kContentRight - 50, 36};

    TUpdateWizardPage(const UpdateWizardContext& context, QWidget* parent = nullptr);
    ~TUpdateWizardPage() override;

    // The wizard's decisions and everything it works with.
    UpdateWizardControl& Control() { return control_; }
    const UpdateWizardControl& Control() const { return control_; }

    // The refresh of what is shown and enabled.
    void UpdateWizardPage() { control_.Refresh(); }
    CloseQuestion CloseQuery() const { return control_.CloseQuery(); }
    // The window agreed to close: a running update is ended.
    void CloseAccepted() { control_.CloseAccepted(); }
    // The page the wizard stands on.
    int CurrentPage() const { return control_.State().page; }
    // Other tabs may be chosen only while the wizard is on its first page.
    bool TabChangeAllowed() const { return CurrentPage() == PageFile; }
    // The heading's font, for the window's other headings.
    QFont HeadingFont() const;

    // Asked whether the update tab is the one showing (keyboard focus rule).
    std::function<bool()> isActiveTab;
    // The link to the firmware download page was clicked.
    std::function<void()> openFirmwareDownload;
    // Opens the technician's guide at a section (GuideTopic).
    std::function<void(const QString&)> openHelp;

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
    TAlphaButton* ButtonHelp = nullptr;  // shown while the controller's HelpTopic() names a section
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
    TAlphaImage* AlphaImage29 = nullptr;
    QLabel* LabelKoniec = nullptr;

    void BuildPages();
    TAlphaImage* Picture(QWidget* parent, QPoint at, int index, QSize size = {});
    void Banner(QWidget* page, int height, int firstName);
    // Shows what the controller publishes: on the first call everything, later what changed.
    void Render();
    void RenderOnce();
    void ResetClicked();

    UpdateWizardContext context_;
    UpdateWizardControl control_;
    UpdateWizardState shown_;     // what Render() has put on the widgets
    bool shownOnce_ = false;
    bool waitCursor_ = false;
    bool rendering_ = false;
    bool renderAgain_ = false;
};

