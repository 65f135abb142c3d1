#pragma once

#include "Device_grid.h"
#include "Discovery_service.h"
#include "Globals.h"
#include "Ini_file.h"
#include "Page_geometry.h"
#include "Prompter.h"
#include "Settings.h"
#include "Update_links.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QUrl>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class LinkLabel;
class QAction;
class QMenu;
class QLabel;
class TAlphaImageList;
class TFormRestart;
class TUpdateWizardPage;
class TWaveWizardPage;
class QStatusBar;
class TPageControl;
class QTableView;

// Functions, not constants: the translation is installed after static start-up.
inline QString ApplicationTitle()
{
    return QCoreApplication::translate("TFormMain", "Program serwisowy centrali WWW");
}
inline QString MainCaption()
{
    return QCoreApplication::translate("TFormMain", "Program serwisowy centrali Norvane");
}

// The main window: four tab pages (update wizard, voice-message wizard,
// exchanges on the network, about), the status bar, and the handlers that
// connect the pages to the logic libraries.
class TFormMain final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormMain)

public:
    static constexpr QSize kClientSize{382, 409};

    TFormMain(Globals& globals, const QString& settingsPath, QWidget* parent = nullptr);
    ~TFormMain() override;

    // The seams: dialogs and the browser. Tests replace both.
    std::unique_ptr<Prompter> prompter;
    std::function<void(const QUrl&)> openUrl;
    // The folder the technician's guide is read from (tests point it elsewhere).
    QString guideFolder;

    const int appVersionMajor = 1;
    const int appVersionMinor = 1;

    // Handlers.
    void RefreshDeviceGrids();
    void DrawGridDiscovererDblClick(const QModelIndex& index);
    void DrawGridDiscovererContextPopup(const QModelIndex& index, const QPoint& globalPos);
    void LabelUaktualnienieClick();
    void LabelUaktualnienieFirmwareClick();
    // Opens the folder of the service record, made first when missing.
    void LabelHistoriaClick();
    // The technician's guide in the window's language, at a section
    // (GuideTopic) or at its start; says so when it is not installed.
    void OpenGuide(const QString& topic = QString());
    // F1: the guide's section on the tab page in front.
    void HelpContents();

    QString StatusText() const;
    DiscoveryService& Discovery() { return *discovery_; }
    const Settings& CurrentSettings() const { return settings_; }
    DeviceGridModel& GridModel() { return *gridModel_; }

    // The one icon list every picture and button draws from.
    TAlphaImageList* AlphaImageList = nullptr;
    TUpdateWizardPage* UpdatePage = nullptr;
    TFormRestart* FormRestart = nullptr;

    // Guards of a running update.
    bool PageControlChanging();
    bool FormCloseQuery();
    bool closeRequested = false;

    // Components, by their classic names (each wizard keeps its own).
    TPageControl* PageControl = nullptr;
    QWidget* TabSheetUpdate = nullptr;
    QWidget* TabSheetWave = nullptr;
    QWidget* TabSheetDiscoverer = nullptr;
    QWidget* TabSheetAbout = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusPanel0 = nullptr;

    // The voice-message wizard.
    TWaveWizardPage* WavePage = nullptr;

    QLabel* LabelDiscoverer = nullptr;
    QTableView* DrawGridDiscoverer = nullptr;
    QLabel* LabelDiscovererHint = nullptr;
    QLabel* LabelDiscovererChosen = nullptr;
    QLabel* LabelNoNetwork = nullptr;  // in the hint's place while no network is connected
    // The discoverer grid's right-click menu; it acts on the row it was opened on.
    QMenu* PopupMenuDiscoverer = nullptr;
    QAction* MenuCopyName = nullptr;
    QAction* MenuCopyIp = nullptr;
    QAction* MenuCopyMac = nullptr;
    QAction* MenuOpenPage = nullptr;

    QLabel* Label26 = nullptr;
    QLabel* LabelVersion = nullptr;
    QLabel* LabelAbout = nullptr;
    QLabel* LabelSettingsFile = nullptr;  // which settings file was read, in small print
    LinkLabel* LabelUaktualnienie = nullptr;
    LinkLabel* LabelHistoria = nullptr;
    LinkLabel* LabelPomoc = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    static constexpr int kSheetHeight = PageGeometry::kSheet.height();
    void BuildUpdatePage();
    void BuildWavePage();
    void BuildDiscovererPage();
    void BuildAboutPage();
    void ShowSettingsFile(const QString& path);
    void FormCreate();

    Globals& globals_;
    IniFile settingsFile_;
    Settings settings_;
    std::unique_ptr<DeviceGridModel> gridModel_;
    DeviceSortModel* discovererSort_ = nullptr;
    DeviceInfo menuDevice_;  // the row the menu was opened on, as it was then
    std::unique_ptr<DiscoveryService> discovery_;
    std::unique_ptr<UpdateLinks> links_;
};

// Host part of the maker's web pages and the text of the About page.
QString MakerHost();
QString MakerAbout();
