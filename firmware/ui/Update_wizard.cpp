#include "Update_wizard.h"

#include "Discovery_reply.h"
#include "Firewall_ports.h"
#include "Form_parts.h"
#include "Icon_set.h"
#include "Link_label.h"
#include "Page_geometry.h"
#include "Unitrestart.h"

#include <algorithm>
#include <QApplication>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>

namespace {

constexpr int kProgressRest = 80;    // left edge of a travelling picture at rest
constexpr int kProgressTurn = 230;   // beyond this it starts again
constexpr int kFtpProgressMax = 40;
constexpr int kPageHeight = PageGeometry::kPageHeight;
// LabelWyszukiwanie on page 2: beside the search animation while searching,
// under LabelZnaleziono once the loader has answered.
constexpr QRect kSearchingLabel(50, 198, 314, 36);
constexpr QRect kPreparedLabel(12, 195, 352, 40);
using namespace NorvaneIcons;

const QString kFirewallText = QStringLiteral(
    "Aktualizacja oprogramowania w centrali jest niemożliwa, ponieważ program Firewall blokuje komunikację z "
    "programem serwisowym. Sprawdź ustawienia Firewall na swoim komputerze.");
// One or two lines of smaller print, for a detail under a label.
QLabel* SmallPrint(QWidget* parent, const QRect& geometry)
{
    auto* label = new QLabel(parent);
    label->setGeometry(geometry);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    QFont small = label->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    label->setFont(small);
    return label;
}

// The wizard's labels wrap by default and show texts with CR LF line ends.
QLabel* WizardLabel(const QString& text, QWidget* parent, const QRect& geometry, bool wrap = true)
{
    return MakeLabel(LabelText(text), parent, geometry, wrap);
}

QLabel* MakeBold(const QString& text, QWidget* parent, const QRect& geometry, Qt::Alignment align = Qt::AlignLeft)
{
    QLabel* label = MakeBoldLabel(LabelText(text), parent, geometry, true);
    label->setAlignment(align | Qt::AlignTop);
    return label;
}

// The checksum of the chosen file in small print, on one line of its own
// (a technician compares it with the published one), selectable for copying.
QLabel* SmallPrintLabel(QWidget* parent, const QRect& geometry)
{
    QLabel* label = MakeLabel(QString(), parent, geometry, false);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont small = label->font();
    const QString widest = QStringLiteral("0123456789abcdef").repeated(4);
    for (qreal size = QFontInfo(small).pointSizeF() - 1; size >= 5; size -= 0.5) {
        small.setPointSizeF(size);
        if (QFontMetrics(small).horizontalAdvance(widest) <= geometry.width())
            break;
    }
    label->setFont(small);
    return label;
}

// The magnifying glass sweeping over the exchange: frames 22..26, 200 ms each.
void Animate(TAlphaImage* search)
{
    search->SetEndFrame(kSearchLast);
    search->SetStartFrame(kSearchFirst);
    search->SetInterval(200);
    search->SetAnimate(true);
}

TDeviceGrid* MakeGrid(QWidget* parent, const QRect& geometry, DeviceGridModel& model, const char* name)
{
    TDeviceGrid* grid = CreateDeviceGrid(parent, geometry, &model);
    grid->setObjectName(QLatin1String(name));
    return grid;
}

void MoveLeft(QWidget* widget, int left)
{
    widget->move(left, widget->y());
}

// Moves a travelling picture one step, back to its rest once past the end.
void Travel(QWidget* picture)
{
    const int left = picture->x() + 10;
    MoveLeft(picture, left > kProgressTurn ? kProgressRest : left);
}

} // namespace

QString LabelText(const QString& text)
{
    QString shown = text;
    return shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

TAlphaImage* TUpdateWizardPage::Picture(QWidget* parent, QPoint at, int index, QSize size)
{
    return AddPicture(parent, context_.alphaImageList, at, index, size);
}

void TUpdateWizardPage::Banner(QWidget* page, int height, int firstName)
{
    AddBanner(page, context_.alphaImageList, height, firstName);
}

TUpdateWizardPage::TUpdateWizardPage(const UpdateWizardContext& context, QWidget* parent)
    : QWidget(parent),
      context_(context),
      session_(context.bootLoader, context.state, firmware_, context.clock),
      upload_(context.clock)
{
    BuildPages();

    connect(&session_, &ProgrammingSession::pageRefreshNeeded, this, [this] {
        UpdateWizardPage();
        if (session_.programmingFailed)
            EndAttempt(false, QString(session_.labelProgramming).replace(QStringLiteral("\r\n"), QStringLiteral(" ")).simplified());
    });
    connect(&session_, &ProgrammingSession::progressChanged, this, [this](qint64 position, qint64 maximum) {
        ProgressBarProgramming->setMaximum(static_cast<int>(maximum));
        ProgressBarProgramming->setValue(static_cast<int>(position));
        const std::uint32_t now = context_.clock.Now();
        figures_.Update(now, position, session_.resendCount);
        if (figures_.Due(now))
            LabelFigures->setText(figures_.TextPolish());
    });
    connect(&session_, &ProgrammingSession::runAcknowledged, this, &TUpdateWizardPage::OnRunAcknowledged);
    connect(&upload_, &ConfigUpload::finished, this, &TUpdateWizardPage::OnUploadFinished);

    timerWizzard_.setInterval(kWizardTimerMs);
    connect(&timerWizzard_, &QTimer::timeout, this, &TUpdateWizardPage::TimerWizzardTimer);
    timerWizzard_.start();
    timerWinsock_.setInterval(kWinsockTimerMs);
    connect(&timerWinsock_, &QTimer::timeout, this, &TUpdateWizardPage::TimerWinsockTimer);

    Notebook->setCurrentIndex(PageFile);

    const std::pair<QObject*, const char*> names[] = {
        {AlphaImageCentralaReset, "AlphaImageCentralaReset"},
        {AlphaImageProgress, "AlphaImageProgress"},
        {AlphaImageFirmwareStatus, "AlphaImageFirmwareStatus"},
        {AlphaImageCentralaWyszukiwanie, "AlphaImageCentralaWyszukiwanie"},
        {AlphaImageWWWProgress, "AlphaImageWWWProgress"},
        {AlphaImageWWWStatus, "AlphaImageWWWStatus"},
        {LabelZnaleziono, "LabelZnaleziono"},
        {LabelWyszukiwanie, "LabelWyszukiwanie"},
        {LabelAktualizowanaCentrala, "LabelAktualizowanaCentrala"},
        {LabelWyszukiwanieInterfejs, "LabelWyszukiwanieInterfejs"},
        {LabelWyszInterfejsHint, "LabelWyszInterfejsHint"},
        {LabelAktualizacjaInterfejsu, "LabelAktualizacjaInterfejsu"},
        {LabelKonf, "LabelKonf"},
        {LabelProgramming, "LabelProgramming"}};
    for (const auto& [object, name] : names)
        object->setObjectName(QLatin1String(name));
}

TUpdateWizardPage::~TUpdateWizardPage()
{
    EndAttempt(false, QStringLiteral("Przerwano: okno zamknięte w trakcie aktualizacji"));
    SetWaitCursor(false);
}

void TUpdateWizardPage::BuildPages()
{
    Label7 = MakeBold(QStringLiteral("Aktualizacja oprogramowania centrali Norvane"), this, PageGeometry::kHeading);
    Notebook = new QStackedWidget(this);
    Notebook->setObjectName(QStringLiteral("Notebook"));
    Notebook->setGeometry(PageGeometry::kPages);
    QWidget* pages[8];
    for (QWidget*& page : pages) {
        page = new QWidget(Notebook);
        Notebook->addWidget(page);
    }
    ButtonPrev = MakeButton(QStringLiteral("&Wróć"), this, PageGeometry::kBackButton, context_.alphaImageList, kBack);
    ButtonNext = MakeButton(QStringLiteral("&Dalej"), this, PageGeometry::kNextButton, context_.alphaImageList, kNext);
    ButtonNext->SetImagePosition(aipRight);
    connect(ButtonPrev, &QPushButton::clicked, this, &TUpdateWizardPage::ButtonPrevClick);
    connect(ButtonNext, &QPushButton::clicked, this, &TUpdateWizardPage::ButtonNextClick);

    // 0: the firmware file.
    QWidget* p = pages[PageFile];
    Label1 = WizardLabel(QStringLiteral("Wskaż plik Firmware dla centrali (*.nvf)"), p, QRect(12, 20, 350, 16));
    EditFirmware = new QLineEdit(p);
    EditFirmware->setGeometry(12, 40, 244, 23);
    ButtonFirmware = MakeButton(QStringLiteral("&Przeglądaj"), p, QRect(262, 39, 100, 25), context_.alphaImageList, kBrowse);
    LabelUaktualnienieFirmware = new LinkLabel(QStringLiteral("Pobierz najnowszą wersję firmware"), p);
    LabelUaktualnienieFirmware->setGeometry(12, 80, 250, 16);
    connect(EditFirmware, &QLineEdit::textChanged, this, &TUpdateWizardPage::EditFirmwareChange);
    connect(ButtonFirmware, &QPushButton::clicked, this, &TUpdateWizardPage::ButtonFirmwareClick);
    connect(LabelUaktualnienieFirmware, &LinkLabel::clicked, this, &TUpdateWizardPage::LabelUaktualnienieFirmwareClick);
    Banner(p, kPageHeight, 1);
    Picture(p, {290, 156}, kExchange)->setObjectName(QStringLiteral("AlphaImage22"));

    // 1: version and sizes.
    p = pages[PageVersion];
    Label8 = WizardLabel(QStringLiteral("Wersja Firmware"), p, QRect(12, 12, 300, 16));
    LabelWersjaFirmware = MakeBold(QStringLiteral("-.-"), p, QRect(12, 30, 300, 16));
    Label9 = WizardLabel(QStringLiteral("Rozmiar programu centrali"), p, QRect(12, 60, 300, 16));
    LabelRozmiarProgram = MakeBold(QStringLiteral("0"), p, QRect(12, 78, 300, 16));
    Label10 = WizardLabel(QStringLiteral("Rozmiar modułu konfiguracyjnego centrali"), p, QRect(12, 108, 300, 16));
    LabelRozmiarInterjejsKonf = MakeBold(QStringLiteral("0"), p, QRect(12, 126, 300, 16));
    LabelSha256 = SmallPrintLabel(p, QRect(12, 156, 352, 30));
    Banner(p, kPageHeight, 4);
    Picture(p, {310, 20}, kExchange)->setObjectName(QStringLiteral("AlphaImage23"));

    // 2: choose the exchange and restart it into its loader.
    p = pages[PageRestart];
    Label11 = WizardLabel(QStringLiteral("Wybierz centralę do aktualizacji z poniższej listy i naciśnij przycisk "
                                       "'Reset'. Jeśli centrali nie ma na liście, naciśnij i przytrzymaj przez 10 "
                                       "sek. przycisk RESET w centrali."),
                        p, QRect(12, 0, 352, 44));
    Label29 = WizardLabel(QStringLiteral("Centrale dostępne w sieci:"), p, QRect(12, 48, 200, 14), false);
    DrawGridReset = MakeGrid(p, QRect(12, 64, 341, 81), context_.gridModel, "DrawGridReset");
    // Ctrl/Shift-click chooses several exchanges, updated one after the other.
    DrawGridReset->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Banner(p, kPageHeight, 7);
    ButtonReset = MakeButton(QStringLiteral("&Reset"), p, QRect(278, 150, 75, 25));
    connect(ButtonReset, &QPushButton::clicked, this, &TUpdateWizardPage::ButtonResetClick);
    LabelZnaleziono = MakeBold(QString(), p, QRect(12, 178, 352, 16), Qt::AlignHCenter);
    LabelZnaleziono->setWordWrap(false);
    LabelZnaleziono->hide();
    LabelWyszukiwanie = WizardLabel(QStringLiteral("Wyszukiwanie centrali..."), p, kSearchingLabel);
    LabelWyszukiwanie->hide();
    AlphaImageCentralaReset = Picture(p, {12, 190}, kSearchFirst, {32, 32});
    Animate(AlphaImageCentralaReset);
    AlphaImageCentralaReset->hide();

    // 3: the warning before programming.
    p = pages[PageWarning];
    Label12 = WizardLabel(QStringLiteral("Za chwilę nastąpi aktualizacja oprogramowania centrali. Przed aktualizacją "
                                       "upewnij się, że centrala ma stały dopływ energii elektrycznej."),
                        p, QRect(12, 20, 352, 48));
    Label13 = MakeBold(QStringLiteral("Kliknij teraz Dalej aby rozpocząć aktualizację."), p, QRect(12, 80, 352, 16));
    Banner(p, kPageHeight, 10);
    Picture(p, {310, 110}, kExchange)->setObjectName(QStringLiteral("AlphaImage24"));

    // 4: programming.
    p = pages[PageProgramming];
    Label15 = WizardLabel(QStringLiteral("Postęp aktualizacji oprogramowania"), p, QRect(12, 12, 352, 16));
    ProgressBarProgramming = new QProgressBar(p);
    ProgressBarProgramming->setGeometry(12, 32, 350, 16);
    ProgressBarProgramming->setTextVisible(false);
    ProgressBarProgramming->setRange(0, 100);
    ProgressBarProgramming->setValue(0);
    Banner(p, kPageHeight, 13);
    Picture(p, {20, 68}, kComputer)->setObjectName(QStringLiteral("AlphaImage25"));
    Picture(p, {300, 52}, kExchange)->setObjectName(QStringLiteral("AlphaImage26"));
    AlphaImageProgress = Picture(p, {kProgressRest, 80}, kDataSheet);
    LabelFigures = SmallPrintLabel(p, QRect(12, 50, 282, 14));
    LabelFigures->setObjectName(QStringLiteral("LabelFigures"));
    LabelProgramming = WizardLabel(QString(), p, QRect(12, 135, 310, 110));
    AlphaImageFirmwareStatus = Picture(p, {326, 135}, -1, {32, 32});

    // 5: find the exchange again.
    p = pages[PageSearch];
    // Everything stands above the banner; the search animation keeps to the
    // top right corner, clear of the grid.
    LabelAktualizowanaCentrala = WizardLabel(QString(), p, QRect(12, 2, 312, 16), false);
    LabelWyszukiwanieInterfejs = MakeBold(QString(), p, QRect(12, 20, 312, 16), Qt::AlignHCenter);
    LabelWyszInterfejsHint = WizardLabel(QStringLiteral("Kliknij 'Dalej' aby rozpocząć aktualizację interfejsu "
                                                      "konfiguracyjnego centrali."),
                                       p, QRect(12, 40, 352, 30));
    AlphaImageCentralaWyszukiwanie = Picture(p, {330, 2}, kSearchFirst, {32, 32});
    Animate(AlphaImageCentralaWyszukiwanie);
    DrawGrid = MakeGrid(p, QRect(12, 38, 341, 85), context_.gridModel, "DrawGrid");
    connect(DrawGrid, &QTableView::clicked, this, &TUpdateWizardPage::DrawGridClick);
    connect(static_cast<TDeviceGrid*>(DrawGrid), &TDeviceGrid::rowChosenByKey, this,
            &TUpdateWizardPage::DrawGridClick);
    LabelAktualizacja = WizardLabel(QStringLiteral("Aktualizowana centrala"), p, QRect(12, 126, 150, 16), false);
    LabelNazwaCentrali = WizardLabel(QStringLiteral("Nazwa"), p, QRect(12, 146, 58, 16), false);
    EditNazwaCentrali = new QLineEdit(p);
    EditNazwaCentrali->setGeometry(72, 142, 120, 23);
    EditNazwaCentrali->setReadOnly(true);
    LabelIpCentrali = WizardLabel(QStringLiteral("Adres IP"), p, QRect(198, 146, 54, 16), false);
    EditIp = new QLineEdit(p);
    EditIp->setGeometry(254, 142, 108, 23);
    EditIp->setReadOnly(true);
    LabelAktualizacjaWybor = WizardLabel(QStringLiteral("Wybierz centralę do aktualizacji interfejsu "
                                                      "konfiguracyjnego, następnie kliknij przycisk 'Dalej'."),
                                       p, QRect(12, 168, 352, 28));
    LabelAktualizacjaReset = WizardLabel(
        QStringLiteral("Jeśli centrali nie ma na liście, zrestartuj ją poprzez wciśnięcie i przytrzymanie przez 3 "
                       "sek. przycisku 'Reset' znajdującego się na panelu centrali lub odłącz zasilanie na kilka "
                       "sekund."),
        p, QRect(12, 196, 352, 40));
    Banner(p, kPageHeight, 54);

    // 6: the configuration upload.
    p = pages[PageUpload];
    // Two lines of room: the success text does not fit one in every font.
    LabelAktualizacjaInterfejsu = MakeBold(QStringLiteral("Aktualizacja interfejsu konfiguracyjnego"), p,
                                           QRect(12, 12, 352, 32));
    LabelAktualizacjaInterfejsuOpis = WizardLabel(QStringLiteral("Proces ten może potrwać kilka minut"), p,
                                                QRect(12, 30, 352, 16));
    ProgressBarFtp = new QProgressBar(p);
    ProgressBarFtp->setGeometry(12, 52, 350, 16);
    ProgressBarFtp->setTextVisible(false);
    ProgressBarFtp->setRange(0, kFtpProgressMax);
    Banner(p, kPageHeight, 16);
    Picture(p, {20, 88}, kComputer)->setObjectName(QStringLiteral("AlphaImage27"));
    Picture(p, {300, 72}, kExchange)->setObjectName(QStringLiteral("AlphaImage28"));
    AlphaImageWWWProgress = Picture(p, {kProgressRest, 100}, kTableSheet);
    LabelKonf = WizardLabel(QString(), p, QRect(12, 155, 310, 80));
    LabelKonfReason = SmallPrint(p, QRect(12, 195, 310, 42));
    AlphaImageWWWStatus = Picture(p, {326, 155}, -1, {32, 32});

    // 7: done.
    p = pages[PageDone];
    Label18 = MakeBold(QStringLiteral("Aktualizacja oprogramowania centrali została zakończona pomyślnie."), p,
                       QRect(12, 20, 352, 32));
    LabelKoniec = WizardLabel(QString(), p, QRect(12, 60, 300, 100));
    Banner(p, kPageHeight, 19);
    Picture(p, {320, 60}, kSuccess, {32, 32})->setObjectName(QStringLiteral("AlphaImage29"));
}

// ---------------------------------------------------------------------------
// Next and Back

void TUpdateWizardPage::ButtonNextClick()
{
    switch (Notebook->currentIndex()) {
    case PageFile: {
        const FirmwareResult result = firmware_.ValidateFirmwareFile(EditFirmware->text());
        if (!result.ok) {
            context_.prompter().Ask(result.text, result.caption, Prompter::Icon::Error, Prompter::Ok, Prompter::Ok);
            break;
        }
        LabelWersjaFirmware->setText(firmware_.VersionText());
        LabelRozmiarProgram->setText(FirmwareImage::SizeText(firmware_.programSize));
        LabelRozmiarInterjejsKonf->setText(FirmwareImage::SizeText(firmware_.configSize));
        LabelSha256->setText(QStringLiteral("SHA-256:\n") + firmware_.Sha256Text());
        Notebook->setCurrentIndex(PageVersion);
        break;
    }
    case PageVersion:
        session_.ClearLoader();
        session_.SendQuery();
        Notebook->setCurrentIndex(PageRestart);
        firewallCountdown = -1;
        selectedKey.clear();
        break;
    case PageRestart:
        Notebook->setCurrentIndex(PageWarning);
        StartProgrammingRun();
        break;
    case PageWarning:
        StartProgrammingRun();
        break;
    case PageProgramming:
        context_.discovery.SetRestartDeadline(context_.clock.Now() + restartNoticeMs);
        EditNazwaCentrali->clear();
        EditIp->clear();
        if (context_.list.ExpireOld())
            RefreshDeviceGrids();
        if (!Chosen() && context_.formRestart != nullptr)
            context_.formRestart->show();
        RefreshDeviceGrids();
        session_.SendRun();
        AlphaImageCentralaWyszukiwanie->show();
        ShowExchangeChoice(!Chosen());
        LabelAktualizowanaCentrala->setText(Chosen() ? QStringLiteral("Aktualizowana centrala: \"%1\"").arg(selectedName)
                                                     : QStringLiteral("Centrale dostępne w sieci:"));
        LabelWyszInterfejsHint->hide();
        break;
    case PageSearch:
        StartConfigUpload(UploadHost());
        break;
    case PageUpload:
        if (walkIndex + 1 < walkKeys.size()) {
            NextInWalk();
            return;
        }
        Notebook->setCurrentIndex(PageDone);
        LabelKoniec->setText(LabelText(QStringLiteral("Program centrali zaktualizowano do wersji %1.%2\r\n\r\n\r\n"
                                                      "Kliknij przycisk 'Zakończ' aby zamknąć aplikację.")
                                           .arg(firmware_.versionMajor)
                                           .arg(firmware_.versionMinor, 2, 10, QLatin1Char('0'))));
        ButtonNext->setText(QStringLiteral("&Zakończ"));
        break;
    case PageDone:
        Q_EMIT closeWindowRequested();
        return;
    }
    UpdateWizardPage();
}

void TUpdateWizardPage::StartProgrammingRun()
{
    ProgressBarProgramming->setValue(0);
    const FirmwareResult opened = firmware_.OpenForProgramming(EditFirmware->text());
    if (!opened.ok) {
        context_.prompter().Ask(opened.text, opened.caption, Prompter::Icon::Error, Prompter::Ok, Prompter::Ok);
    } else {
        session_.labelProgramming =
            Chosen() ? QStringLiteral("Trwa aktualizacja programu centrali.\r\nAktualizowana centrala: \"%1\"")
                           .arg(selectedName)
                     : QStringLiteral("Trwa aktualizacja programu centrali.\r\nAktualizowana centrala: bez nazwy");
        ProgressBarProgramming->setMaximum(static_cast<int>(std::min<std::uint32_t>(firmware_.programSize, INT32_MAX)));
        // A new run ends an attempt still open (programmed, then back again).
        EndAttempt(false, QStringLiteral("Przerwano: programowanie rozpoczęte ponownie"));
        BeginAttempt();
        figures_.Start(context_.clock.Now(), firmware_.programSize);
        LabelFigures->clear();
        session_.BeginRun();
        AlphaImageFirmwareStatus->SetIconIndex(-1);
        Notebook->setCurrentIndex(PageProgramming);
    }
    AlphaImageCentralaWyszukiwanie->hide();
}

void TUpdateWizardPage::ButtonPrevClick()
{
    switch (Notebook->currentIndex()) {
    case PageVersion:
        Notebook->setCurrentIndex(PageFile);
        break;
    case PageRestart:
    case PageWarning:
        Notebook->setCurrentIndex(PageVersion);
        break;
    case PageProgramming:
        if (context_.state.remaining == 0 && !session_.programmingFailed) {
            const Prompter::Button answer = context_.prompter().Ask(
                QStringLiteral("Zaprogramowano już centralę. Czy chcesz zaprogramować ją jeszcze raz?"),
                QStringLiteral("Programowanie ukończone"), Prompter::Icon::Question, Prompter::Yes | Prompter::No,
                Prompter::No);
            if (answer != Prompter::Yes)
                break;
        }
        EndAttempt(false, session_.programmingFailed
                              ? QString()
                              : QStringLiteral("Przerwano: powrót po zaprogramowaniu, interfejs konfiguracyjny nie zaktualizowany"));
        Notebook->setCurrentIndex(PageVersion);
        break;
    case PageUpload:
        EditNazwaCentrali->clear();
        EditIp->clear();
        context_.list.ExpireOld();
        RefreshDeviceGrids();
        Notebook->setCurrentIndex(PageSearch);
        // Back to the search: its status-bar notice is due at once.
        context_.discovery.RequestPass();
        break;
    default:
        break;
    }
    UpdateWizardPage();
}

// ---------------------------------------------------------------------------
// The refresh

void TUpdateWizardPage::UpdateWizardPage()
{
    const int page = Notebook->currentIndex();
    if (page != PageSearch)
        Q_EMIT statusTextRequested(QString());

    switch (page) {
    case PageFile:
        ButtonPrev->setEnabled(false);
        ButtonNext->setEnabled(!EditFirmware->text().isEmpty());
        break;
    case PageVersion:
    case PageWarning:
        ButtonPrev->setEnabled(true);
        ButtonNext->setEnabled(true);
        break;
    case PageRestart: {
        const bool locked = context_.state.LoaderLocked();
        ButtonPrev->setEnabled(true);
        ButtonNext->setEnabled(locked);
        ButtonReset->setEnabled(!locked);
        if (!locked) {
            LabelWyszukiwanie->setGeometry(kSearchingLabel);
            LabelWyszukiwanie->setText(QStringLiteral("Wyszukiwanie centrali..."));
            LabelWyszukiwanie->hide();
            LabelZnaleziono->hide();
            AlphaImageCentralaReset->hide();
            exchangePrepared = false;
        } else {
            // Under the one-line LabelZnaleziono, full width (the animation
            // is hidden now), and above the banner.
            LabelWyszukiwanie->setGeometry(kPreparedLabel);
            LabelWyszukiwanie->setText(LabelText(QStringLiteral(
                "Kliknij 'Dalej' aby przejść do aktualizacji oprogramowania centrali.\r\nUWAGA! W trakcie "
                "aktualizacji nie odłączaj centrali.")));
            if (Chosen())
                SetTextWithName(LabelZnaleziono, QStringLiteral("Centrala \"%1\" przygotowana do aktualizacji"),
                                selectedName);
            else
                SetTextWithName(LabelZnaleziono, QStringLiteral("Centrala %1 przygotowana do aktualizacji"),
                                QStringLiteral("BEZ NAZWY"));
            LabelZnaleziono->show();
            AlphaImageCentralaReset->hide();
            exchangePrepared = true;
        }
        break;
    }
    case PageProgramming: {
        const bool finished = ProgressBarProgramming->value() == ProgressBarProgramming->maximum()
                              || session_.programmingFailed;
        LabelProgramming->setText(LabelText(session_.labelProgramming));
        if (finished)
            AlphaImageFirmwareStatus->SetIconIndex(session_.programmingFailed ? kFailure : kSuccess);
        SetWaitCursor(!finished);
        ButtonPrev->setEnabled(finished);
        ButtonNext->setEnabled(ProgressBarProgramming->value() == ProgressBarProgramming->maximum());
        break;
    }
    case PageSearch:
        ButtonPrev->setEnabled(false);
        LabelWyszukiwanieInterfejs->setText(QStringLiteral("Trwa wyszukiwanie..."));
        // Only an address the upload may use enables Next.
        ButtonNext->setEnabled(!Chosen() && IsDottedIPv4(EditIp->text()));
        break;
    case PageUpload:
        if (upload_.uploadSucceeded) {
            LabelAktualizacjaInterfejsu->setText(kUploadSucceeded);
            if (!upload_.uploadRunning)
                AlphaImageWWWStatus->SetIconIndex(kSuccess);
            LabelAktualizacjaInterfejsuOpis->hide();
        } else {
            LabelAktualizacjaInterfejsu->setText(QStringLiteral("Aktualizacja interfejsu konfiguracyjnego"));
            if (!upload_.uploadRunning)
                AlphaImageWWWStatus->SetIconIndex(kFailure);
            LabelAktualizacjaInterfejsuOpis->show();
        }
        ButtonPrev->setEnabled(!upload_.uploadRunning);
        ButtonNext->setEnabled(upload_.uploadSucceeded && !upload_.uploadRunning);
        break;
    case PageDone:
        ButtonPrev->setEnabled(false);
        ButtonNext->setEnabled(true);
        break;
    }
    if (page != PageProgramming)
        SetWaitCursor(upload_.uploadRunning);

    if (!isActiveTab || isActiveTab()) {
        if (ButtonNext->isEnabled())
            ButtonNext->setFocus();
        else if (ButtonPrev->isEnabled())
            ButtonPrev->setFocus();
    }
}

void TUpdateWizardPage::ShowExchangeChoice(bool visible)
{
    for (QWidget* w : std::initializer_list<QWidget*>{DrawGrid, LabelAktualizacja, LabelNazwaCentrali,
                                                      EditNazwaCentrali, LabelIpCentrali, EditIp,
                                                      LabelAktualizacjaWybor, LabelAktualizacjaReset})
        w->setVisible(visible);
}

void TUpdateWizardPage::SetWaitCursor(bool on)
{
    if (on == waitCursor_)
        return;
    waitCursor_ = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TUpdateWizardPage::RefreshDeviceGrids()
{
    context_.gridModel.Refresh();
}

// ---------------------------------------------------------------------------
// Choosing, restarting and finding the exchange

void TUpdateWizardPage::DrawGridClick(const QModelIndex& index)
{
    if (context_.list.Count() > 0 && index.isValid() && index.row() < context_.list.Count()) {
        // Blanks and control characters around the name are not part of it.
        QString name = DecodeDeviceText(context_.list.Name(index.row()));
        while (!name.isEmpty() && (name.front().isSpace() || name.front().category() == QChar::Other_Control))
            name.remove(0, 1);
        while (!name.isEmpty() && (name.back().isSpace() || name.back().category() == QChar::Other_Control))
            name.chop(1);
        EditNazwaCentrali->setText(name);
        EditIp->setText(context_.list.Ip(index.row()));
    }
    UpdateWizardPage();
}

void TUpdateWizardPage::ButtonResetClick()
{
    if (context_.list.Count() == 0)
        return;
    const auto keyOf = [this](int row) { return DecodeDeviceText(context_.list.Name(row)).left(63); };
    if (walkKeys.isEmpty()) {
        QList<int> rows;
        for (const QModelIndex& index : DrawGridReset->selectionModel()->selectedRows())
            if (index.row() < context_.list.Count())
                rows << index.row();
        std::sort(rows.begin(), rows.end());
        if (rows.size() > 1) {
            for (const int row : rows)
                walkKeys << keyOf(row);
            walkIndex = 0;
        }
    }
    int r = -1;
    if (!walkKeys.isEmpty()) {
        for (int i = 0; i < context_.list.Count() && r < 0; ++i)
            if (keyOf(i) == walkKeys[walkIndex])
                r = i;
        if (r < 0) {
            // Gone from the network: the rest is chosen by hand.
            walkKeys.clear();
            ShowWalk();
            return;
        }
        if (walkIndex > 0)
            DrawGridReset->selectionModel()->setCurrentIndex(DrawGridReset->model()->index(r, 1),
                                                             QItemSelectionModel::ClearAndSelect
                                                                 | QItemSelectionModel::Rows);  // the one under way
    } else {
        const QModelIndex current = DrawGridReset->currentIndex();
        r = current.isValid() ? current.row() : 0;
    }
    if (r >= context_.list.Count())
        return;
    selectedKey = keyOf(r);
    selectedName = selectedKey.section(QLatin1Char(' '), 0, 0).left(31);
    const Prompter::Button answer = context_.prompter().Ask(
        QStringLiteral("Wybrano centralę \"%1\" do aktualizacji oprogramowania").arg(selectedName),
        QStringLiteral("Wybór centrali"), Prompter::Icon::Question, Prompter::Ok | Prompter::Cancel, Prompter::Ok);
    if (answer != Prompter::Ok) {
        walkKeys.clear();  // the walk ends; one exchange at a time from here
        ShowWalk();
        return;
    }
    ShowWalk();
    if (!context_.tcp.Open(context_.list.Ip(r), context_.settings.restartPort))
        return;
    context_.tcp.Queue(kRestartCommand.constData(), static_cast<int>(kRestartCommand.size()));
    context_.bootLoader.PreferInterfaceFor(context_.list.Ip(r));
    restartedIp = context_.list.Ip(r);
    selectedMac = QString::fromLatin1(context_.list.Mac(r));
    timerWinsock_.start();
    context_.list.MarkExpired(r);
    // The row goes in the next pass, not at the next query: until then the
    // grid would offer the restarted exchange for a second restart.
    context_.discovery.RequestPass();
    ButtonReset->setEnabled(false);
    LabelWyszukiwanie->show();
    AlphaImageCentralaReset->show();
}

void TUpdateWizardPage::TimerWinsockTimer()
{
    if (context_.tcp.IsIdle()) {
        ButtonReset->setEnabled(context_.tcp.IsIdle() && context_.list.Count() > 0 && !context_.state.LoaderLocked());
        timerWinsock_.stop();
        firewallCountdown = 5;
    }
    context_.tcp.Poll();
}

void TUpdateWizardPage::TimerWizzardTimer()
{
    switch (Notebook->currentIndex()) {
    case PageRestart:
        if (!context_.state.LoaderLocked()) {
            if (static_cast<std::int32_t>(context_.clock.Now() - session_.nextQueryTime) >= 0)
                session_.SendQuery();
            if (firewallCountdown >= 0)
                ++firewallCountdown;
            if (firewallCountdown == kFirewallTick)
                context_.prompter().Ask(kFirewallText + QStringLiteral("\r\n\r\n")
                                            + FirewallPortsText(context_.discovery.Socket(), context_.bootLoader),
                                        QStringLiteral("Błąd komunikacji"), Prompter::Icon::Information,
                                        Prompter::Ok, Prompter::Ok);
        } else {
            firewallCountdown = -1;
        }
        ButtonReset->setEnabled(context_.tcp.IsIdle() && context_.list.Count() > 0 && !context_.state.LoaderLocked());
        break;
    case PageProgramming:
        if (ProgressBarProgramming->value() < ProgressBarProgramming->maximum() && !session_.programmingFailed)
            Travel(AlphaImageProgress);
        else if (AlphaImageProgress->x() != kProgressRest)
            MoveLeft(AlphaImageProgress, kProgressRest);
        break;
    case PageSearch:
        for (int i = 0; i < context_.list.Count(); ++i) {
            if (DecodeDeviceText(context_.list.Name(i)) == selectedKey && Chosen()) {
                selectedIp = context_.list.Ip(i);
                LabelWyszukiwanieInterfejs->setText(QStringLiteral("Wykryto centralę."));
                LabelWyszInterfejsHint->show();
                AlphaImageCentralaWyszukiwanie->hide();
                ButtonNext->setEnabled(true);
                break;
            }
        }
        break;
    case PageUpload:
        if (upload_.uploadRunning) {
            ProgressBarFtp->setValue(ProgressBarFtp->value() >= ProgressBarFtp->maximum() ? 1
                                                                                           : ProgressBarFtp->value() + 1);
            Travel(AlphaImageWWWProgress);
        } else {
            ProgressBarFtp->setValue(ProgressBarFtp->maximum());
            MoveLeft(AlphaImageWWWProgress, kProgressRest);
        }
        break;
    default:
        break;
    }
}

void TUpdateWizardPage::OnRunAcknowledged()
{
    // Only the page that sent the command waits for its answer.
    if (Notebook->currentIndex() != PageProgramming)
        return;
    Notebook->setCurrentIndex(PageSearch);
    UpdateWizardPage();
    // The status-bar notice is due at once if the network has been silent.
    context_.discovery.RequestPass();
}

// ---------------------------------------------------------------------------
// The firmware file and the upload

void TUpdateWizardPage::ButtonFirmwareClick()
{
    const QString path = context_.prompter().OpenFile(
        {QString(), QStringLiteral("Plik Firmware Centrali Norvane (*.nvf)"), QStringLiteral("nvf"), EditFirmware->text()});
    if (!path.isEmpty())
        EditFirmware->setText(path);
}

void TUpdateWizardPage::EditFirmwareChange()
{
    UpdateWizardPage();
}

void TUpdateWizardPage::LabelUaktualnienieFirmwareClick()
{
    if (openFirmwareDownload)
        openFirmwareDownload();
}

QString TUpdateWizardPage::UploadHost() const
{
    return Chosen() ? selectedIp : EditIp->text();
}

void TUpdateWizardPage::StartConfigUpload(const QString& host)
{
    if (upload_.uploadRunning)
        return;  // one upload at a time
    AlphaImageWWWStatus->SetIconIndex(-1);
    if (!upload_.PrepareImage(firmware_))
        return;  // no image file: nothing to upload, the wizard stays on page 5
    upload_.uploadSucceeded = false;
    BeginAttempt();  // a repeated upload is an attempt of its own
    attempt_.ip = host;
    if (attempt_.exchange.isEmpty())
        attempt_.exchange = EditNazwaCentrali->text();
    Notebook->setCurrentIndex(PageUpload);
    UpdateWizardPage();
    const Settings& s = context_.settings;
    LabelKonfReason->clear();
    upload_.Run(host, {s.ftpClient, s.ftpUserName, s.ftpPassword, s.ftpPort, s.ftpPassive});
}

void TUpdateWizardPage::OnUploadFinished()
{
    LabelKonf->setText(LabelText(upload_.labelKonf));
    LabelKonfReason->setText(upload_.uploadSucceeded ? QString() : upload_.failureReason);
    UpdateWizardPage();
    if (upload_.uploadSucceeded)
        EndAttempt(true, kUploadSucceeded);
    else
        EndAttempt(false, upload_.failureReason.isEmpty() ? upload_.labelKonf
                                                          : QStringLiteral("%1: %2").arg(upload_.labelKonf, upload_.failureReason));
}

void TUpdateWizardPage::ShowWalk()
{
    if (walkKeys.size() < 2) {
        Label7->setText(QStringLiteral("Aktualizacja oprogramowania centrali Norvane"));
        Label7->setToolTip(QString());
        return;
    }
    SetTextWithName(Label7, QStringLiteral("Aktualizacja centrali %1 z %2: %3").arg(walkIndex + 1).arg(walkKeys.size()).arg(QStringLiteral("%1")),
                    walkKeys[walkIndex].trimmed());
}

// The exchange before is done: the next one of the walk is restarted from page 2.
void TUpdateWizardPage::NextInWalk()
{
    ++walkIndex;
    ProgressBarProgramming->setValue(0);
    LabelFigures->clear();
    session_.ClearLoader();
    session_.SendQuery();
    firewallCountdown = -1;
    selectedKey.clear();
    exchangePrepared = false;
    Notebook->setCurrentIndex(PageRestart);
    ShowWalk();
    UpdateWizardPage();
    ButtonResetClick();
}

void TUpdateWizardPage::BeginAttempt()
{
    if (attemptOpen_)
        return;
    attemptOpen_ = true;
    attemptStart_ = context_.clock.Now();
    attempt_ = ServiceEntry();
    attempt_.time = QDateTime::currentDateTime();
    attempt_.exchange = Chosen() ? selectedKey.trimmed() : QString();
    attempt_.ip = Chosen() ? restartedIp : QString();
    attempt_.mac = Chosen() ? selectedMac : QString();
    attempt_.firmwareVersion = firmware_.VersionText();
    attempt_.firmwareSha256 = firmware_.Sha256Text();
}

void TUpdateWizardPage::EndAttempt(bool ok, const QString& text)
{
    if (!attemptOpen_)
        return;
    attemptOpen_ = false;
    attempt_.ok = ok;
    attempt_.text = text;
    attempt_.durationMs = TickSince(context_.clock.Now(), attemptStart_);
    QString error;
    if (!ServiceRecord(serviceRecordPath).Append(attempt_, &error))
        Q_EMIT statusTextRequested(QStringLiteral("Nie zapisano historii serwisowej: %1").arg(error));
}

// ---------------------------------------------------------------------------
// Guards

TUpdateWizardPage::CloseQuestion TUpdateWizardPage::CloseQuery() const
{
    const int position = ProgressBarProgramming->value();
    const int maximum = ProgressBarProgramming->maximum();
    const bool failed = session_.programmingFailed;
    const bool lastPage = Notebook->currentIndex() == PageDone;
    if (position > 0 && position < maximum && !failed)
        return {QStringLiteral("Trwa programowanie. Zamknięcie programu serwisowego może w skrajnych przypadkach "
                               "skutkować uszkodzeniem centrali.\r\nCzy na pewno chcesz zamknąć program?"),
                QStringLiteral("Programowanie w trakcie...")};
    if (position == maximum && !failed && !lastPage)
        return {QStringLiteral("Nie zaktualizowano modułu konfiguracyjnego centrali. Przerwanie aktualizacji może "
                               "spowodować zablokowanie dostępu do konfiguracji centrali.\r\nCzy na pewno chcesz "
                               "zamknąć program?"),
                QStringLiteral("Centrala przygotowana do aktualizacji")};
    if (exchangePrepared && !lastPage)
        return {QStringLiteral("Czy chcesz przerwać proces aktualizacji?\r\nAby ponownie uruchomic centralę, "
                               "konieczne będzie odłączenie jej od zasilania na 10 sek."),
                QStringLiteral("Centrala przygotowana do aktualizacji")};
    return {};
}

void TUpdateWizardPage::CloseAccepted()
{
    EndAttempt(false, QStringLiteral("Przerwano: okno zamknięte w trakcie aktualizacji"));
    upload_.RequestStop();
    session_.Timer().stop();
    SetWaitCursor(false);
}
