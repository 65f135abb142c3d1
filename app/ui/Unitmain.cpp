#include "Unitmain.h"

#include "Dialog_prompter.h"
#include "Link_label.h"
#include "Page_control.h"

#include <QDesktopServices>
#include <QDir>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>

#ifndef NORVANE_MAKER_HOST
#define NORVANE_MAKER_HOST "www.norvane.pl"
#endif
#ifndef NORVANE_MAKER_ABOUT
#define NORVANE_MAKER_ABOUT "Norvane"
#endif

QString MakerHost()
{
    return QStringLiteral(NORVANE_MAKER_HOST);
}

QString MakerAbout()
{
    return QString::fromUtf8(NORVANE_MAKER_ABOUT);
}

namespace {

QLabel* MakeLabel(const QString& text, QWidget* parent, const QRect& geometry, bool wrap = false)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    label->setWordWrap(wrap);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QPushButton* MakeButton(const QString& caption, QWidget* parent, const QRect& geometry)
{
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(geometry);
    return button;
}

QTableView* MakeGrid(QWidget* parent, const QRect& geometry, DeviceGridModel* model)
{
    auto* grid = new QTableView(parent);
    grid->setGeometry(geometry);
    SetupDeviceGrid(grid, model);
    return grid;
}

QWidget* AddNotebookPage(QStackedWidget* notebook)
{
    auto* page = new QWidget(notebook);
    notebook->addWidget(page);
    return page;
}

} // namespace

TFormMain::TFormMain(Globals& globals, const QString& settingsPath, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                              | Qt::MSWindowsFixedSizeDialogHint),
      prompter(std::make_unique<DialogPrompter>(this)),
      openUrl([](const QUrl& url) { QDesktopServices::openUrl(url); }),
      globals_(globals),
      settingsFile_(IniFile::Load(settingsPath)),
      settings_(Settings::FromIni(settingsFile_)),
      gridModel_(std::make_unique<DeviceGridModel>(globals.listaUrzadzen)),
      discovery_(std::make_unique<DiscoveryService>(globals.udpBroadcast, globals.listaUrzadzen, globals.clock))
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(kMainCaption);
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("DejaVu Sans")});
    font.setPointSize(8);
    setFont(font);
    setFixedSize(kClientSize);
    move(192, 108);

    auto* central = new QWidget(this);
    setCentralWidget(central);
    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel(StatusBar);
    StatusPanel0->setFixedWidth(200);
    StatusBar->addWidget(StatusPanel0);
    setStatusBar(StatusBar);

    PageControl = new TPageControl(central);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setGeometry(0, 0, kClientSize.width(), kClientSize.height() - StatusBar->sizeHint().height());

    TabSheetUpdate = new QWidget;
    TabSheetWave = new QWidget;
    TabSheetDiscoverer = new QWidget;
    TabSheetAbout = new QWidget;
    PageControl->addTab(TabSheetUpdate, QStringLiteral("Aktualizacja oprogramowania"));
    PageControl->addTab(TabSheetWave, QStringLiteral("Tworzenie plików komunikatów"));
    PageControl->addTab(TabSheetDiscoverer, QStringLiteral("Centrale Norvane dostępne w sieci"));
    PageControl->addTab(TabSheetAbout, QStringLiteral("O programie"));

    BuildUpdatePage();
    BuildWavePage();
    BuildDiscovererPage();
    BuildAboutPage();
    PageControl->setCurrentWidget(TabSheetAbout);

    FormCreate();
}

TFormMain::~TFormMain()
{
    discovery_->Stop();
}

void TFormMain::BuildUpdatePage()
{
    Label7 = MakeLabel(QStringLiteral("Aktualizacja oprogramowania centrali Norvane"), TabSheetUpdate,
                       QRect(12, 8, 350, 16));
    QFont bold = Label7->font();
    bold.setBold(true);
    Label7->setFont(bold);

    Notebook = new QStackedWidget(TabSheetUpdate);
    Notebook->setObjectName(QStringLiteral("Notebook"));
    Notebook->setGeometry(0, 28, 376, 290);
    for (int i = 0; i < 8; ++i)
        AddNotebookPage(Notebook);

    QWidget* page0 = Notebook->widget(0);
    LabelUaktualnienieFirmware = new LinkLabel(QStringLiteral("Pobierz najnowszą wersję firmware"), page0);
    LabelUaktualnienieFirmware->setGeometry(12, 100, 250, 16);
    connect(LabelUaktualnienieFirmware, &LinkLabel::clicked, this, &TFormMain::LabelUaktualnienieFirmwareClick);

    QWidget* page2 = Notebook->widget(2);
    Label11 = MakeLabel(QStringLiteral("Wybierz centralę do aktualizacji z poniższej listy i naciśnij przycisk "
                                       "'Reset'. Jeśli centrali nie ma na liście, naciśnij i przytrzymaj przez "
                                       "10 sek. przycisk RESET w centrali."),
                        page2, QRect(12, 0, 350, 44), true);
    Label29 = MakeLabel(QStringLiteral("Centrale dostępne w sieci:"), page2, QRect(12, 48, 200, 14));
    DrawGridReset = MakeGrid(page2, QRect(12, 64, 341, 81), gridModel_.get());
    DrawGridReset->setObjectName(QStringLiteral("DrawGridReset"));
    ButtonReset = MakeButton(QStringLiteral("&Reset"), page2, QRect(278, 150, 75, 25));

    QWidget* page5 = Notebook->widget(5);
    DrawGrid = MakeGrid(page5, QRect(12, 64, 341, 85), gridModel_.get());
    DrawGrid->setObjectName(QStringLiteral("DrawGrid"));

    ButtonPrev = MakeButton(QStringLiteral("&Wróć"), TabSheetUpdate, QRect(198, 326, 80, 25));
    ButtonNext = MakeButton(QStringLiteral("&Dalej"), TabSheetUpdate, QRect(284, 326, 80, 25));
    ButtonPrev->setEnabled(false);
    ButtonNext->setEnabled(false);
}

void TFormMain::BuildWavePage()
{
    LabelWaveHeading = MakeLabel(QStringLiteral("Tworzenie pliku komunikatu dla centrali Norvane"), TabSheetWave,
                                 QRect(12, 8, 350, 16));
    LabelWaveHeading->setFont(Label7->font());
    WaveNotebook = new QStackedWidget(TabSheetWave);
    WaveNotebook->setObjectName(QStringLiteral("WaveNotebook"));
    WaveNotebook->setGeometry(0, 28, 376, 290);
    for (int i = 0; i < 5; ++i)
        AddNotebookPage(WaveNotebook);
    ButtonWavePrev = MakeButton(QStringLiteral("&Wróć"), TabSheetWave, QRect(198, 326, 80, 25));
    ButtonWaveNext = MakeButton(QStringLiteral("&Dalej"), TabSheetWave, QRect(284, 326, 80, 25));
    ButtonWavePrev->setEnabled(false);
    ButtonWaveNext->setEnabled(false);
}

void TFormMain::BuildDiscovererPage()
{
    LabelDiscoverer = MakeLabel(QStringLiteral("Centrale wykryte w sieci"), TabSheetDiscoverer,
                                QRect(12, 10, 345, 16));
    LabelDiscoverer->setFont(Label7->font());
    DrawGridDiscoverer = MakeGrid(TabSheetDiscoverer, QRect(12, 30, 345, 165), gridModel_.get());
    DrawGridDiscoverer->setObjectName(QStringLiteral("DrawGridDiscoverer"));
    connect(DrawGridDiscoverer, &QTableView::doubleClicked, this, &TFormMain::DrawGridDiscovererDblClick);
    LabelDiscovererHint = MakeLabel(QStringLiteral("Podwójne kliknięcie na wybranej centrali przeniesie do okna "
                                                   "konfiguracji tej centrali."),
                                    TabSheetDiscoverer, QRect(12, 202, 345, 30), true);
}

void TFormMain::BuildAboutPage()
{
    Label26 = MakeLabel(QStringLiteral("Program serwisowy Norvane"), TabSheetAbout, QRect(12, 12, 350, 26));
    QFont title(QStringLiteral("Verdana"));
    title.setPixelSize(19);
    Label26->setFont(title);
    QPalette navy = Label26->palette();
    navy.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    Label26->setPalette(navy);

    LabelVersion = MakeLabel(QStringLiteral("Wersja "), TabSheetAbout, QRect(12, 44, 200, 16));
    LabelAbout = MakeLabel(QString(), TabSheetAbout, QRect(12, 70, 349, 157), true);
    LabelUaktualnienie = new LinkLabel(QStringLiteral("Sprawdź uaktualnienie"), TabSheetAbout);
    LabelUaktualnienie->setGeometry(12, 234, 200, 16);
    connect(LabelUaktualnienie, &LinkLabel::clicked, this, &TFormMain::LabelUaktualnienieClick);
}

void TFormMain::FormCreate()
{
    LabelVersion->setText(LabelVersion->text()
                          + QStringLiteral("%1.%2").arg(appVersionMajor).arg(appVersionMinor));

    // The grids' geometry was set up with them; every later refresh goes
    // through the one model.
    connect(discovery_.get(), &DiscoveryService::devicesChanged, this, &TFormMain::RefreshDeviceGrids);
    connect(discovery_.get(), &DiscoveryService::statusTextRequested, StatusPanel0, &QLabel::setText);
    // While the update wizard waits for the restarted exchange (its page 5),
    // a silent network is announced on the status bar.
    discovery_->searchNoticeWanted = [this] { return Notebook->currentIndex() == 5; };
    discovery_->Start();

    Notebook->setCurrentIndex(0);
    WaveNotebook->setCurrentIndex(0);
    LabelAbout->setText(MakerAbout());
    QDir::setCurrent(QCoreApplication::applicationDirPath());
}

QString TFormMain::StatusText() const
{
    return StatusPanel0->text();
}

void TFormMain::RefreshDeviceGrids()
{
    gridModel_->Refresh();
}

void TFormMain::DrawGridDiscovererDblClick(const QModelIndex& index)
{
    const ListaUrzadzen& list = globals_.listaUrzadzen;
    if (list.Count() == 0 || !index.isValid() || index.row() >= list.Count())
        return;
    openUrl(QUrl(QStringLiteral("http://%1/").arg(list.Ip(index.row()))));
}

void TFormMain::LabelUaktualnienieClick()
{
    openUrl(QUrl(QStringLiteral("http://%1/telekomunikacja/norvane/update--pl.php?s=f&v=%2.%3")
                     .arg(MakerHost())
                     .arg(appVersionMajor)
                     .arg(appVersionMinor)));
}

void TFormMain::LabelUaktualnienieFirmwareClick()
{
    openUrl(QUrl(QStringLiteral("http://%1/telekomunikacja/norvane/pobieranie--pl.php").arg(MakerHost())));
}
