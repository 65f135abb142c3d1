/*
 * Builds the main window with its four tabs (update, voice files, exchanges found in the network,
 * about) and connects them to the discovery service and the boot-loader channel. The constructor
 * creates the shared parts first, then the pages, and ends with FormCreate, which connects the
 * signals and starts both receivers. Discovery reports changes to the device list, and one shared
 * model passes them on to the grids. Closing the window asks the update page first, and the
 * destructor stops the receivers before the window's parts go. The Globals object is held by
 * reference and must outlive the window.
 */
#include "Unitmain.h"

#include "Dialog_prompter.h"
#include "Discovery_reply.h"
#include "Form_parts.h"
#include "Guide.h"
#include "Icon_set.h"
#include "Link_label.h"
#include "Page_control.h"
#include "Service_record.h"
#include "Unitrestart.h"
#include "Update_wizard.h"
#include "Wave_wizard.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>

#ifndef NORVANE_MAKER_HOST
// A build may define its own host; this one is used otherwise. It is a bare host name, since the
// callers put the scheme and the path around it.
#define NORVANE_MAKER_HOST "www.norvane.pl"
#endif
#ifndef NORVANE_MAKER_ABOUT
// Read as UTF-8 by MakerAbout, so a build that defines its own text must pass it in that encoding.
#define NORVANE_MAKER_ABOUT "Norvane"
#endif

namespace {

// The exchanges' page: the heading, the grid and the hint under it.
constexpr int kDiscovererWidth = 345;
// The About page's texts; its links to the right end with them.
constexpr int kAboutWidth = 349;

QRect AboutLink(int top)
{
    // The left edge is counted back from the right end of the texts, so links of this width line
    // up on the right whatever their row.
    constexpr int kWidth = 140;
    return {PageGeometry::kMargin + kAboutWidth - kWidth, top, kWidth, PageGeometry::kLineHeight};
}

} // namespace

QString MakerHost()
{
    return QStringLiteral(NORVANE_MAKER_HOST);
}

QString MakerAbout()
{
    return QString::fromUtf8(NORVANE_MAKER_ABOUT);
}

// The order of the steps matters. The status bar comes before the tabs, whose height depends on
// it; the restart window and the images come before the pages that receive them; the update page
// comes before the exchanges' page, which borrows its heading font. FormCreate is last because it
// connects to widgets from all of these.
TFormMain::TFormMain(Globals& globals, const QString& settingsPath, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      prompter(std::make_unique<DialogPrompter>(this, [this](const QString& topic) { OpenGuide(topic); })),
      openUrl([](const QUrl& url) { QDesktopServices::openUrl(url); }),
      guideFolder(Guide::FolderBesideProgram()),
      globals_(globals),
      settingsFile_(IniFile::Load(settingsPath)),
      settings_(Settings::FromIni(settingsFile_)),
      gridModel_(std::make_unique<DeviceGridModel>(globals.listaUrzadzen)),
      discovery_(std::make_unique<DiscoveryService>(globals.udpBroadcast, globals.listaUrzadzen, globals.clock))
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(MainCaption());
    // Windows' outline version of the classic dialog font first: "MS Sans
    // Serif" there is a bitmap font that does not scale past 100 %.
    QFont font;
    font.setFamilies({QStringLiteral("Microsoft Sans Serif"), QStringLiteral("MS Sans Serif"),
                      QStringLiteral("DejaVu Sans")});
    font.setPointSize(8);
    // Set before the child widgets are made, as they inherit it and the status panel's width is
    // measured with it.
    setFont(font);
    setFixedSize(kClientSize);
    move(192, 108);

    auto* central = new QWidget(this);
    setCentralWidget(central);
    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel(StatusBar);
    StatusPanel0->setTextFormat(Qt::PlainText);
    // 200 pixels, or what the search notice needs in the font at hand.
    StatusPanel0->setFixedWidth(
        std::max(200, StatusPanel0->fontMetrics().horizontalAdvance(SearchNoticeText()) + 2 * StatusPanel0->margin() + 4));
    StatusBar->addWidget(StatusPanel0);
    setStatusBar(StatusBar);

    PageControl = new TPageControl(central);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // The tabs get the height that the status bar leaves free.
    PageControl->setGeometry(0, 0, kClientSize.width(), kClientSize.height() - StatusBar->sizeHint().height());

    TabSheetUpdate = new QWidget;
    TabSheetWave = new QWidget;
    TabSheetDiscoverer = new QWidget;
    TabSheetAbout = new QWidget;
    PageControl->addTab(TabSheetUpdate, tr("Aktualizacja oprogramowania"));
    PageControl->addTab(TabSheetWave, tr("Tworzenie plików komunikatów"));
    PageControl->addTab(TabSheetDiscoverer, tr("Centrale Norvane dostępne w sieci"));
    PageControl->addTab(TabSheetAbout, tr("O programie"));

    FormRestart = new TFormRestart(this);
    AlphaImageList = CreateAlphaImageList(this);
    BuildUpdatePage();
    BuildWavePage();
    BuildDiscovererPage();
    BuildAboutPage();
    // A change made by code, so onChanging is not involved; FormCreate sets it only later.
    PageControl->setCurrentWidget(TabSheetAbout);
    ShowSettingsFile(settingsPath);
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this, &TFormMain::HelpContents);

    FormCreate();
}

// Everything that can still call into the pages is stopped here, while the pages exist: Qt deletes
// the child widgets only after this body and the members' destructors have run.
TFormMain::~TFormMain()
{
    // Sound stopped, the wave device closed, the temporary voice files gone.
    WavePage->FormDestroy();
    // The receiver hands replies to the update page: it stops first.
    if (links_)
        links_->Stop();
    discovery_->Stop();
    // Goes after discovery has stopped, because discovery's deadline signal closes this window.
    delete FormRestart;
}

void TFormMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Both pages are refreshed at each show event, so what they do here must bear repeating.
    UpdatePage->UpdateWizardPage();
    WavePage->WavePageSetup();
}

bool TFormMain::PageControlChanging()
{
    // Asked through PageControl's onChanging, so only for changes by mouse or keyboard. The update
    // page decides even when another tab is the current one.
    return UpdatePage->TabChangeAllowed();
}

bool TFormMain::FormCloseQuery()
{
    // An empty question text means there is nothing to ask and the window may close at once.
    // Otherwise only Yes goes on; No is the default button and also what Escape gives.
    const TUpdateWizardPage::CloseQuestion question = UpdatePage->CloseQuery();
    if (!question.text.isEmpty()
        && prompter->AskWithHelp(question.text, question.caption, Prompter::Icon::Question,
                                 Prompter::Yes | Prompter::No, Prompter::No, GuideTopic::kInterrupted)
               != Prompter::Yes)
        return false;
    // Set before CloseAccepted, so that anything run from there already finds it true.
    closeRequested = true;
    UpdatePage->CloseAccepted();
    return true;
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        // An ignored close event keeps the window open; nothing has been stopped at this point.
        event->ignore();
        return;
    }
    if (FormRestart != nullptr)
        FormRestart->close();
    // A voice chain that runs stops now and leaves its destination alone.
    WavePage->WindowClosing();
    event->accept();
}

void TFormMain::BuildUpdatePage()
{
    // The context hands the page references to objects owned by Globals or by this window. The
    // prompter is passed as a function that looks it up at each call, so replacing the member
    // later reaches the page too.
    UpdateWizardContext context{globals_.listaUrzadzen,
                                globals_.tcpConn,
                                *discovery_,
                                *gridModel_,
                                globals_.bootLoaderState,
                                globals_.udpBootLoader,
                                settings_,
                                globals_.clock,
                                [this]() -> Prompter& { return *prompter; },
                                FormRestart,
                                AlphaImageList};
    UpdatePage = new TUpdateWizardPage(context, TabSheetUpdate);
    UpdatePage->setGeometry(QRect(QPoint(0, 0), PageGeometry::kSheet));
    // The page does not know the tab control; these three callbacks are its way to ask about the
    // window or use it.
    UpdatePage->isActiveTab = [this] { return PageControl->currentWidget() == TabSheetUpdate; };
    UpdatePage->openFirmwareDownload = [this] { LabelUaktualnienieFirmwareClick(); };
    UpdatePage->openHelp = [this](const QString& topic) { OpenGuide(topic); };
    connect(UpdatePage, &TUpdateWizardPage::statusTextRequested, this,
            [this](const QString& text) { StatusPanel0->setText(text); });
    // Goes through closeEvent like the title bar's button, so the close question is asked here as
    // well.
    connect(UpdatePage, &TUpdateWizardPage::closeWindowRequested, this, &QWidget::close);
}

void TFormMain::BuildWavePage()
{
    // Takes the prompter as a function for the same reason as the update page.
    WavePage = new TWaveWizardPage(globals_.clock, settings_, [this]() -> Prompter& { return *prompter; },
                                   TabSheetWave, AlphaImageList);
    WavePage->setGeometry(QRect(QPoint(0, 0), TWaveWizardPage::kSize));
    WavePage->SetApplicationTitle(ApplicationTitle());
}

void TFormMain::BuildDiscovererPage()
{
    using namespace PageGeometry;
    LabelDiscoverer = MakeLabel(tr("Centrale wykryte w sieci"), TabSheetDiscoverer, AtMargin(10, kDiscovererWidth));
    LabelDiscoverer->setFont(UpdatePage->HeadingFont());
    // This grid alone sorts by a click on a column's header: the wizard's
    // grids name the chosen exchange by its place in the list.
    discovererSort_ = new DeviceSortModel(gridModel_.get(), this);
    // The grid shows the sorting model, which sits on top of the shared one; the order chosen here
    // does not touch the other grids.
    TDeviceGrid* grid = CreateDeviceGrid(TabSheetDiscoverer, AtMargin(30, kDiscovererWidth, 165), discovererSort_,
                                         gridModel_.get());
    DrawGridDiscoverer = grid;
    DrawGridDiscoverer->setObjectName(QStringLiteral("DrawGridDiscoverer"));
    QHeaderView* header = DrawGridDiscoverer->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    ShowSortArrowInCorner(header);
    // The list's own order at first, without an arrow; a click on "L.p."
    // goes back to it.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    // Enabling sorting sorts at once by the header's current indicator, so the indicator is set to
    // no column first.
    DrawGridDiscoverer->setSortingEnabled(true);
    // Setting the indicator to -1 emits this signal again; that second call has section -1, fails
    // the test and ends the chain.
    connect(header, &QHeaderView::sortIndicatorChanged, this, [header](int section) {
        if (section == 0)
            header->setSortIndicator(-1, Qt::AscendingOrder);
    });
    connect(DrawGridDiscoverer, &QTableView::doubleClicked, this, &TFormMain::DrawGridDiscovererDblClick);

    // The actions read menuDevice_, which DrawGridDiscovererContextPopup fills before it opens the
    // menu.
    PopupMenuDiscoverer = new QMenu(this);
    PopupMenuDiscoverer->setObjectName(QStringLiteral("PopupMenuDiscoverer"));
    MenuCopyName = PopupMenuDiscoverer->addAction(tr("Kopiuj nazwę"), this, [this] {
        QString name = DecodeDeviceText(menuDevice_.name);
        // Only blanks at the end are cut, so "BIURO  " is copied as "BIURO" while a blank at the
        // front stays. The MAC address below is trimmed at both ends.
        while (name.endsWith(QLatin1Char(' ')))
            name.chop(1);
        QGuiApplication::clipboard()->setText(name);
    });
    MenuCopyIp = PopupMenuDiscoverer->addAction(tr("Kopiuj adres IP"), this, [this] {
        QGuiApplication::clipboard()->setText(menuDevice_.ip);
    });
    MenuCopyMac = PopupMenuDiscoverer->addAction(tr("Kopiuj adres MAC"), this, [this] {
        QGuiApplication::clipboard()->setText(DecodeDeviceText(menuDevice_.mac).trimmed());
    });
    PopupMenuDiscoverer->addSeparator();
    MenuOpenPage = PopupMenuDiscoverer->addAction(tr("Otwórz stronę konfiguracji"), this, [this] {
        openUrl(QUrl(QStringLiteral("http://%1/").arg(menuDevice_.ip)));
    });
    connect(grid, &TDeviceGrid::contextMenuWanted, this, &TFormMain::DrawGridDiscovererContextPopup);
    LabelDiscovererHint = MakeLabel(tr("Podwójne kliknięcie na wybranej centrali przeniesie do okna "
                                       "konfiguracji tej centrali."),
                                    TabSheetDiscoverer, AtMargin(202, kDiscovererWidth, 30), true);
    // Lies on the same spot as the hint above. Only one of the two may show at a time: this one
    // starts hidden, and the noNetworkChanged handler in FormCreate switches both together.
    LabelNoNetwork = MakeLabel(NoNetworkText(), TabSheetDiscoverer, AtMargin(202, kDiscovererWidth, 30), true);
    LabelNoNetwork->setObjectName(QStringLiteral("LabelNoNetwork"));
    LabelNoNetwork->hide();
    AddBanner(TabSheetDiscoverer, AlphaImageList, kSheetHeight, 36);
    TAlphaImage* network = AddPicture(TabSheetDiscoverer, AlphaImageList, {kMargin, 228}, NorvaneIcons::kNetwork);
    network->setObjectName(QStringLiteral("AlphaImage35"));
    // Beside the picture: the exchange chosen in the grid, whole, which the
    // name column may show cut short.
    const int chosenLeft = network->geometry().right() + 1 + kMargin;
    // The left edge depends on the picture's real size, and the width is what remains up to the
    // right end of the grid.
    LabelDiscovererChosen = MakeLabel(QString(), TabSheetDiscoverer,
                                      QRect(chosenLeft, 240, kMargin + kDiscovererWidth - chosenLeft, 42), true);
    LabelDiscovererChosen->setObjectName(QStringLiteral("LabelDiscovererChosen"));
    // The label starts empty and is filled from the grid's chosen row, so the grid has to exist by
    // now.
    FollowChosenRows(LabelDiscovererChosen, DrawGridDiscoverer, globals_.listaUrzadzen);
}

void TFormMain::BuildAboutPage()
{
    using namespace PageGeometry;
    Label26 = MakeLabel(tr("Program serwisowy Norvane"), TabSheetAbout, FieldRow(12, 26));
    QFont title(QStringLiteral("Verdana"));
    title.setPixelSize(19);
    Label26->setFont(title);
    // A copy of the label's own palette with just the text colour changed, so its other colours
    // stay as they were.
    QPalette navy = Label26->palette();
    navy.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    Label26->setPalette(navy);

    // Only the beginning of the text; FormCreate appends the number.
    LabelVersion = MakeLabel(tr("Wersja "), TabSheetAbout, AtMargin(44, 200));
    LabelAbout = MakeLabel(QString(), TabSheetAbout, AtMargin(70, kAboutWidth, 157), true);
    LabelUaktualnienie = new LinkLabel(tr("Sprawdź uaktualnienie"), TabSheetAbout);
    LabelUaktualnienie->setGeometry(AtMargin(234, 200));
    connect(LabelUaktualnienie, &LinkLabel::clicked, this, &TFormMain::LabelUaktualnienieClick);
    LabelHistoria = new LinkLabel(tr("Historia serwisowa"), TabSheetAbout);
    LabelHistoria->setObjectName(QStringLiteral("LabelHistoria"));
    LabelHistoria->setGeometry(AboutLink(234));
    LabelHistoria->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Shows where the service record is kept; a click opens the folder that holds it.
    LabelHistoria->setToolTip(QDir::toNativeSeparators(ServiceRecord().Path()));
    connect(LabelHistoria, &LinkLabel::clicked, this, &TFormMain::LabelHistoriaClick);
    LabelPomoc = new LinkLabel(tr("Pomoc"), TabSheetAbout);
    LabelPomoc->setObjectName(QStringLiteral("LabelPomoc"));
    LabelPomoc->setGeometry(AboutLink(212));
    LabelPomoc->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelPomoc->setToolTip(tr("Przewodnik technika (F1)"));
    // Wrapped in a lambda because OpenGuide takes a topic, which is left at its default here.
    connect(LabelPomoc, &LinkLabel::clicked, this, [this] { OpenGuide(); });
    AddBanner(TabSheetAbout, AlphaImageList, kSheetHeight, 39);
    AddPicture(TabSheetAbout, AlphaImageList, {296, 40}, NorvaneIcons::kService, {64, 64})
        ->setObjectName(QStringLiteral("AlphaImage42"));
}

// Tells which settings file was read, so a technician knows which one to edit.
void TFormMain::ShowSettingsFile(const QString& path)
{
    LabelSettingsFile = MakeLabel(QString(), TabSheetAbout, PageGeometry::AtMargin(256, kAboutWidth, 30));
    LabelSettingsFile->setObjectName(QStringLiteral("LabelSettingsFile"));
    LabelSettingsFile->setTextFormat(Qt::PlainText);
    // The path below is measured with this same smaller font. Measuring with the label's earlier
    // font would cut the text at the wrong place.
    QFont small = LabelSettingsFile->font();
    small.setPointSize(7);
    LabelSettingsFile->setFont(small);
    const QString native = QDir::toNativeSeparators(path);
    // A long path keeps its start and its file name.
    const QString shown = QFontMetrics(small).elidedText(native, Qt::ElideMiddle, LabelSettingsFile->width());
    // An empty path means that no settings file was found, and the text then says that the
    // defaults apply.
    LabelSettingsFile->setText(path.isEmpty() ? tr("Plik ustawień: brak, obowiązują ustawienia domyślne")
                                              : tr("Plik ustawień:\n%1").arg(shown));
    // The whole path, since the label may show it shortened in the middle.
    LabelSettingsFile->setToolTip(path.isEmpty() ? QString() : native);
}

// Connects first and starts afterwards, so the first signals from the receivers already find their
// handlers. It must run once: a second call would append the version again and double the
// connections.
void TFormMain::FormCreate()
{
    // Versions 3 and 5 would read "3.5" after the label's first words.
    LabelVersion->setText(LabelVersion->text()
                          + QStringLiteral("%1.%2").arg(appVersionMajor).arg(appVersionMinor));

    // The grids' geometry was set up with them; every later refresh goes
    // through the one model.
    connect(discovery_.get(), &DiscoveryService::devicesChanged, this, &TFormMain::RefreshDeviceGrids);
    // The update page writes to the same panel through its own signal, so the latest text from
    // either one stands.
    connect(discovery_.get(), &DiscoveryService::statusTextRequested, StatusPanel0, &QLabel::setText);
    connect(discovery_.get(), &DiscoveryService::noNetworkChanged, this, [this](bool none) {
        LabelNoNetwork->setVisible(none);
        LabelDiscovererHint->setVisible(!none);
    });
    // While the update wizard waits for the restarted exchange (its page 5),
    // a silent network is announced on the status bar.
    discovery_->searchNoticeWanted = [this] { return UpdatePage->CurrentPage() == TUpdateWizardPage::PageSearch; };
    connect(discovery_.get(), &DiscoveryService::restartDeadlineReached, FormRestart, &QWidget::close);
    // Set after the constructor has chosen the first tab; from here on the update page can hold
    // the user on the current tab.
    PageControl->onChanging = [this] { return PageControlChanging(); };

    // The boot-loader channel; its answers are read here on the main thread.
    links_ = std::make_unique<UpdateLinks>(globals_.udpBootLoader, globals_.bootLoaderState, UpdatePage,
                                           [page = UpdatePage] { page->Session().OnBootLoaderReply(); });
    // The channel is opened from the settings first, and only then does the receiver start.
    links_->OpenBootLoader(settings_);
    links_->Start();
    discovery_->Start();

    LabelAbout->setText(MakerAbout());
    // Relative paths resolve against the program's own folder from here on, whatever the current
    // folder was when the window was made.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
}

QString TFormMain::StatusText() const
{
    return StatusPanel0->text();
}

void TFormMain::RefreshDeviceGrids()
{
    // The grids share this model, so one refresh is enough for all of them.
    gridModel_->Refresh();
}

void TFormMain::DrawGridDiscovererDblClick(const QModelIndex& index)
{
    const ListaUrzadzen& list = globals_.listaUrzadzen;
    // The grid may be sorted: its row is not the list's.
    const int row = ListRowOf(index);
    // An empty list still shows a blank row, and a double click on it must not open anything. The
    // upper limit also covers a row that the list no longer has.
    if (list.Count() == 0 || row < 0 || row >= list.Count())
        return;
    // The list's row is used, not the grid's: sorted by name, the top line of the grid may be row
    // 3 of the list.
    openUrl(QUrl(QStringLiteral("http://%1/").arg(list.Ip(row))));
}

void TFormMain::DrawGridDiscovererContextPopup(const QModelIndex& index, const QPoint& globalPos)
{
    const ListaUrzadzen& list = globals_.listaUrzadzen;
    const int row = ListRowOf(index);
    if (row < 0 || row >= list.Count())
        return;  // the blank row of an empty list
    // The row clicked on becomes the chosen one, and the menu keeps what it
    // showed even if the list changes while the menu is open.
    DrawGridDiscoverer->setCurrentIndex(index.siblingAtColumn(1));
    // A copy by value. Were only the row kept, a list that changed under the open menu could make
    // an action copy or open another device.
    menuDevice_ = DeviceInfo{list.Name(row), list.Ip(row), list.Mac(row), list.LastSeen(row)};
    PopupMenuDiscoverer->popup(globalPos);
}

void TFormMain::LabelUaktualnienieClick()
{
    // Passes the running version in the query: versions 3 and 5 end the address with v=3.5.
    openUrl(QUrl(QStringLiteral("http://%1/telekomunikacja/norvane/update--pl.php?s=f&v=%2.%3")
                     .arg(MakerHost())
                     .arg(appVersionMajor)
                     .arg(appVersionMinor)));
}

void TFormMain::LabelHistoriaClick()
{
    const QString folder = QFileInfo(ServiceRecord().Path()).absolutePath();
    // Creates the folder with its parents when it is missing, so there is something to open even
    // before a record has been written. A folder that exists is left as it is.
    QDir().mkpath(folder);
    openUrl(QUrl::fromLocalFile(folder));
}

void TFormMain::LabelUaktualnienieFirmwareClick()
{
    // Reached from the update page through its openFirmwareDownload callback.
    openUrl(QUrl(QStringLiteral("http://%1/telekomunikacja/norvane/pobieranie--pl.php").arg(MakerHost())));
}

// Opens the page of `topic` in the guide, or the guide's opening page when that topic has no file.
// The language is settled first: with a Polish window and only the English guide installed, the
// English one opens. With neither installed the user is told the folder where the window's
// language was expected, and nothing opens.
void TFormMain::OpenGuide(const QString& topic)
{
    // The window's language, or the other one when only that is installed.
    QString language = Guide::Language();
    const QString other = language == QStringLiteral("pl") ? QStringLiteral("en") : QStringLiteral("pl");
    if (!Guide::Installed(guideFolder, language) && Guide::Installed(guideFolder, other))
        language = other;
    if (!Guide::Installed(guideFolder, language)) {
        prompter->Ask(tr("Nie znaleziono przewodnika technika. Powinien być w folderze:\r\n%1")
                          .arg(QDir::toNativeSeparators(QDir(guideFolder).filePath(Guide::Language()))),
                      ApplicationTitle(), Prompter::Icon::Information, Prompter::Ok, Prompter::Ok);
        return;
    }
    QString page = Guide::Page(guideFolder, language, topic);
    // Looks for the file itself, because an installed guide may lack the page for this topic.
    if (!QFileInfo(page).isFile())
        page = Guide::Page(guideFolder, language);
    openUrl(QUrl::fromLocalFile(page));
}

void TFormMain::HelpContents()
{
    // F1 opens the topic that belongs to the visible tab; the About tab has none and gets the
    // guide's opening page.
    QWidget* const tab = PageControl->currentWidget();
    if (tab == TabSheetUpdate)
        OpenGuide(GuideTopic::kUpdate);
    else if (tab == TabSheetWave)
        OpenGuide(GuideTopic::kVoice);
    else if (tab == TabSheetDiscoverer)
        OpenGuide(GuideTopic::kFinding);
    else
        OpenGuide();
}
