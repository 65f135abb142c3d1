// The update wizard's eight pages: where every label, grid, button and
// picture sits. What they show is rendered in Update_wizard.cpp from the
// controller's state.
#include "Update_wizard.h"

#include "Form_parts.h"
#include "Guide.h"
#include "Icon_set.h"
#include "Link_label.h"
#include "Page_geometry.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>

namespace {

using namespace NorvaneIcons;
using namespace PageGeometry;

// One or two lines of smaller print, for a detail under a label.
QLabel* SmallPrint(QWidget* parent, const QRect& geometry)
{
    // The label starts empty and its text comes later, for instance the FTP client's reason for a
    // failed upload. Plain text format keeps such text literal: with QLabel's default of guessing
    // the format, a message holding something like a tag could be laid out as markup.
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

// For headings and values that stand out. Unless the caller asks otherwise the text is
// left-aligned; AlignTop is added in each case, so a one-line text in a taller rectangle stays at
// its upper edge.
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
    // Sixteen hex digits four times make 64 characters, the length of a SHA-256 written in hex.
    // The checksum itself is not known when the label is built, so the font is measured on this
    // even mix of digits.
    const QString widest = QStringLiteral("0123456789abcdef").repeated(4);
    // Tries sizes from one point under the label's own down to 5 in half-point steps and stops at
    // the first whose 64 digits fit the width. A 9-point font tries 8, 7.5, 7 and so on. If none
    // fits, the last size tried stays. QFontInfo gives the real point size even where the font was
    // set in pixels and pointSizeF() would be -1.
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
    // Both search pictures, on page 2 and page 5, are set up here and so sweep alike: five frames
    // of 200 ms make one pass a second.
    search->SetEndFrame(kSearchLast);
    search->SetStartFrame(kSearchFirst);
    search->SetInterval(200);
    search->SetAnimate(true);
}

// The restart page and the search page each get a grid from here, and both are given the same
// model, so a change to that model's rows concerns both. The name is set at once, which is why the
// table at the end of BuildPages() leaves the grids out.
TDeviceGrid* MakeGrid(QWidget* parent, const QRect& geometry, DeviceGridModel& model, const char* name)
{
    TDeviceGrid* grid = CreateDeviceGrid(parent, geometry, &model);
    grid->setObjectName(QLatin1String(name));
    return grid;
}

} // namespace

// Places one picture from the context's image list. Without a size, an invalid QSize (-1, -1) is
// passed on; callers that need a fixed area give 32 by 32.
TAlphaImage* TUpdateWizardPage::Picture(QWidget* parent, QPoint at, int index, QSize size)
{
    return AddPicture(parent, context_.alphaImageList, at, index, size);
}

// The callers space firstName three apart: 1, 4, 7, 10, 13, 16, 19. Page 5 stands outside that row
// with 54, so a further banner needs a number clear of both.
void TUpdateWizardPage::Banner(QWidget* page, int height, int firstName)
{
    AddBanner(page, context_.alphaImageList, height, firstName);
}

// Creates each widget and fills the member pointers, which are null until then. The widgets belong
// to their Qt parents, so nothing here is deleted by hand. It is meant to run once: a second call
// would build a second set on top of the first and leave the members pointing at the new one. The
// context's image list, grid model and device list must be ready before it runs.
void TUpdateWizardPage::BuildPages()
{
    // The heading and the three buttons below are children of the tab itself, not of a page, so
    // they stay in place while the notebook changes pages.
    Label7 = MakeBold(tr("Aktualizacja oprogramowania centrali Norvane"), this, kHeading);
    Notebook = new QStackedWidget(this);
    Notebook->setGeometry(kPages);
    QWidget* pages[8];
    // The reference lets the loop write into the array. Pages are added in order, so array index,
    // stack index and Page value are the same number; a new page has to keep the three in step and
    // enlarge the array.
    for (QWidget*& page : pages) {
        page = new QWidget(Notebook);
        Notebook->addWidget(page);
    }
    // The letters after & are the Alt shortcuts and must differ among buttons visible together.
    // Help uses M because P belongs to the browse button on page 0; a shared letter would only
    // move the focus between the two.
    ButtonPrev = MakeButton(tr("&Wróć"), this, kBackButton, context_.alphaImageList, kBack);
    ButtonNext = MakeButton(tr("&Dalej"), this, kNextButton, context_.alphaImageList, kNext);
    ButtonNext->SetImagePosition(aipRight);
    // Left of Back, in the same row: the guide's section about a failure.
    ButtonHelp = MakeButton(tr("Po&moc"), this, kBackButton.translated(kMargin - kBackButton.left(), 0));
    // Qt shows child widgets together with their parent, so without this the button would appear
    // with the tab before there is a topic for it.
    ButtonHelp->hide();

    // 0: the firmware file.
    QWidget* p = pages[PageFile];
    Label1 = WizardLabel(tr("Wskaż plik Firmware dla centrali (*.nvf)"), p, FieldRow(20));
    // The button's place comes first because the edit's width is derived from it: from kMargin up
    // to kFieldGap before the button's left edge. Widening the button shortens the edit by the
    // same amount.
    const QRect browse(kFieldRight - 100, 39, 100, kButtonHeight);
    EditFirmware = new QLineEdit(p);
    EditFirmware->setGeometry(AtMargin(40, browse.left() - kFieldGap - kMargin, kEditHeight));
    ButtonFirmware = MakeButton(tr("&Przeglądaj"), p, browse, context_.alphaImageList, kBrowse);
    LabelUaktualnienieFirmware = new LinkLabel(tr("Pobierz najnowszą wersję firmware"), p);
    LabelUaktualnienieFirmware->setGeometry(AtMargin(80, 250));
    Banner(p, kPageHeight, 1);
    // No member points to this picture, so it gets its object name here; the table at the end
    // covers members only. The same holds for the other pictures named on the spot.
    Picture(p, {290, 156}, kExchange)->setObjectName(QStringLiteral("AlphaImage22"));

    // 1: version and sizes.
    p = pages[PageVersion];
    // Captions and values come in pairs: row 0 has its caption at y = 12, row 2 at 12 + 2 *
    // kRowPitch, and each value is the caption's rectangle moved down by kValueBelow. Changing the
    // pitch moves all rows together.
    const auto caption = [](int row) { return AtMargin(12 + row * kRowPitch, 300); };
    const auto value = [&](int row) { return caption(row).translated(0, kValueBelow); };
    Label8 = WizardLabel(tr("Wersja Firmware"), p, caption(0));
    LabelWersjaFirmware = MakeBold(QStringLiteral("-.-"), p, value(0));
    Label9 = WizardLabel(tr("Rozmiar programu centrali"), p, caption(1));
    LabelRozmiarProgram = MakeBold(QStringLiteral("0"), p, value(1));
    Label10 = WizardLabel(tr("Rozmiar modułu konfiguracyjnego centrali"), p, caption(2));
    LabelRozmiarInterjejsKonf = MakeBold(QStringLiteral("0"), p, value(2));
    // Only the top is taken from the fourth row, y = 12 + 3 * kRowPitch. The width comes from
    // Across() instead of the captions' 300, and SmallPrintLabel() chooses its font by that width.
    LabelSha256 = SmallPrintLabel(p, Across(caption(3).top(), 30));
    Banner(p, kPageHeight, 4);
    Picture(p, {310, 20}, kExchange)->setObjectName(QStringLiteral("AlphaImage23"));

    // 2: choose the exchange and restart it into its loader.
    p = pages[PageRestart];
    Label11 = WizardLabel(tr("Wybierz centralę do aktualizacji z poniższej listy i naciśnij przycisk "
                                       "'Reset'. Jeśli centrali nie ma na liście, naciśnij i przytrzymaj przez 10 "
                                       "sek. przycisk RESET w centrali."),
                        p, Across(0, 44));
    Label29 = WizardLabel(tr("Centrale dostępne w sieci:"), p, AtMargin(48, 200, 14), false);
    DrawGridReset = MakeGrid(p, AtMargin(64, kGridWidth, 81), context_.gridModel, "DrawGridReset");
    // Ctrl/Shift-click chooses several exchanges, updated one after the other.
    DrawGridReset->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Banner(p, kPageHeight, 7);
    // The button ends flush with the grid: it starts 75 before the grid's right edge and is 75
    // wide. The label beside it gets reset.left() - 4 - kMargin, which is kGridWidth - 79, and so
    // stops 4 pixels before the button.
    const QRect reset(kMargin + kGridWidth - 75, 150, 75, kButtonHeight);
    ButtonReset = MakeButton(tr("&Reset"), p, reset);
    // Beside the Reset button (disabled once the loader answered), up to three lines
    // of room: the exchange's whole name and its address.
    LabelZnaleziono = MakeBold(QString(), p, AtMargin(147, reset.left() - 4 - kMargin, 40),
                               Qt::AlignLeft | Qt::AlignVCenter);
    LabelZnaleziono->setWordWrap(true);
    // It shares its rectangle with LabelWybrana, so only one of the two may be visible; otherwise
    // one text is drawn over the other.
    LabelZnaleziono->hide();
    // In the same place until then: the exchange chosen in the grid, whole,
    // which the grid's name column may show cut short.
    LabelWybrana = WizardLabel(QString(), p, LabelZnaleziono->geometry());
    LabelWybrana->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Both widgets must have been created by now, since the call gets the pointers as they stand.
    FollowChosenRows(LabelWybrana, DrawGridReset, context_.list);
    LabelWyszukiwanie = WizardLabel(tr("Wyszukiwanie centrali..."), p, kSearchingLabel);
    LabelWyszukiwanie->hide();
    AlphaImageCentralaReset = Picture(p, {kMargin, 190}, kSearchFirst, {32, 32});
    // Frames and interval are set before the picture is hidden, so showing it later needs no setup
    // of its own.
    Animate(AlphaImageCentralaReset);
    AlphaImageCentralaReset->hide();

    // 3: the warning before programming.
    p = pages[PageWarning];
    Label12 = WizardLabel(tr("Za chwilę nastąpi aktualizacja oprogramowania centrali. Przed aktualizacją "
                                       "upewnij się, że centrala ma stały dopływ energii elektrycznej."),
                        p, Across(20, 48));
    Label13 = MakeBold(tr("Kliknij teraz 'Dalej', aby rozpocząć aktualizację."), p, Across(80));
    Banner(p, kPageHeight, 10);
    Picture(p, {310, 110}, kExchange)->setObjectName(QStringLiteral("AlphaImage24"));

    // 4: programming.
    p = pages[PageProgramming];
    Label15 = WizardLabel(tr("Postęp aktualizacji oprogramowania"), p, Across(12));
    ProgressBarProgramming = new QProgressBar(p);
    ProgressBarProgramming->setGeometry(FieldRow(32));
    ProgressBarProgramming->setTextVisible(false);
    ProgressBarProgramming->setRange(0, 100);
    // A fresh QProgressBar holds a value below its minimum, meaning no progress yet; this makes it
    // a real 0.
    ProgressBarProgramming->setValue(0);
    Banner(p, kPageHeight, 13);
    Picture(p, {20, 68}, kComputer)->setObjectName(QStringLiteral("AlphaImage25"));
    Picture(p, {300, 52}, kExchange)->setObjectName(QStringLiteral("AlphaImage26"));
    // Created after the computer and the exchange, so Qt stacks it above them and it is not hidden
    // where they overlap. It starts at kProgressRest, the same constant the wizard's state uses.
    AlphaImageProgress = Picture(p, {UpdateWizardState::kProgressRest, 80}, kDataSheet);
    // Borrows the checksum's label, so the font is the first size at which 64 hex digits fit into
    // 282 pixels; it is not measured on the figures themselves. The text can be selected with the
    // mouse too.
    LabelFigures = SmallPrintLabel(p, AtMargin(50, 282, 14));
    LabelProgramming = WizardLabel(QString(), p, AtMargin(135, 310, 110));
    // Built with -1, which is no picture's index, but with a fixed size, so its place is settled
    // before there is a result to show.
    AlphaImageFirmwareStatus = Picture(p, {326, 135}, -1, {32, 32});

    // 5: find the exchange again.
    p = pages[PageSearch];
    // Everything stands above the banner; the search animation keeps to the
    // top right corner, clear of the grid.
    LabelAktualizowanaCentrala = WizardLabel(QString(), p, AtMargin(2, 312), false);
    LabelWyszukiwanieInterfejs = MakeBold(QString(), p, AtMargin(20, 312), Qt::AlignHCenter);
    LabelWyszInterfejsHint = WizardLabel(QString(), p, Across(40, 30));  // the hint comes with the first refresh
    // The right edge falls on kFieldRight, and the picture covers y 2 to 34, ending just above the
    // grid's top at 38.
    AlphaImageCentralaWyszukiwanie = Picture(p, {kFieldRight - 32, 2}, kSearchFirst, {32, 32});
    Animate(AlphaImageCentralaWyszukiwanie);
    // The grid covers y 38 to 123 and the hint above 40 to 70, so the two cannot be read at the
    // same time: whoever shows one must hide or empty the other.
    DrawGrid = MakeGrid(p, AtMargin(38, kGridWidth, 85), context_.gridModel, "DrawGrid");
    LabelAktualizacja = WizardLabel(tr("Aktualizowana centrala"), p, AtMargin(126, 150), false);
    LabelNazwaCentrali = WizardLabel(tr("Nazwa"), p, AtMargin(146, 58), false);
    EditNazwaCentrali = new QLineEdit(p);
    EditNazwaCentrali->setGeometry(72, 142, 120, kEditHeight);
    // Read-only rather than disabled: the text cannot be changed here but can still be selected
    // and copied.
    EditNazwaCentrali->setReadOnly(true);
    LabelIpCentrali = WizardLabel(tr("Adres IP"), p, QRect(198, 146, 54, kLineHeight), false);
    EditIp = new QLineEdit(p);
    EditIp->setGeometry(254, 142, kFieldRight - 254, kEditHeight);
    EditIp->setReadOnly(true);
    LabelAktualizacjaWybor = WizardLabel(tr("Wybierz centralę do aktualizacji interfejsu "
                                                      "konfiguracyjnego, następnie kliknij przycisk 'Dalej'."),
                                       p, Across(168, 28));
    // Starts at 196, exactly where the label above ends (168 + 28), and takes the rest down to the
    // banner. If that label grows, both 196s here must grow with it.
    LabelAktualizacjaReset = WizardLabel(
        tr("Jeśli centrali nie ma na liście, zrestartuj ją poprzez wciśnięcie i przytrzymanie przez 3 "
                       "sek. przycisku 'Reset' znajdującego się na panelu centrali lub odłącz zasilanie na kilka "
                       "sekund."),
        p, Across(196, kBannerTop - 196));
    Banner(p, kPageHeight, 54);

    // 6: the configuration upload.
    p = pages[PageUpload];
    // Two lines of room: the success text does not fit one in every font.
    LabelAktualizacjaInterfejsu = MakeBold(tr("Aktualizacja interfejsu konfiguracyjnego"), p,
                                           Across(12, 32));
    // Stands at y 30, inside the heading's 12 to 44, so the two fit together only while the
    // heading takes one line. A heading that wraps needs this label hidden or empty.
    LabelAktualizacjaInterfejsuOpis = WizardLabel(tr("Proces ten może potrwać kilka minut"), p, Across(30));
    ProgressBarFtp = new QProgressBar(p);
    ProgressBarFtp->setGeometry(FieldRow(52));
    ProgressBarFtp->setTextVisible(false);
    // The upper end is the constant from the wizard's state, so progress counted on that scale
    // needs no conversion. QProgressBar ignores a value outside its range, so the constant must
    // cover the largest one shown.
    ProgressBarFtp->setRange(0, UpdateWizardState::kFtpProgressMax);
    Banner(p, kPageHeight, 16);
    Picture(p, {20, 88}, kComputer)->setObjectName(QStringLiteral("AlphaImage27"));
    Picture(p, {300, 72}, kExchange)->setObjectName(QStringLiteral("AlphaImage28"));
    AlphaImageWWWProgress = Picture(p, {UpdateWizardState::kProgressRest, 100}, kTableSheet);
    LabelKonf = WizardLabel(QString(), p, AtMargin(155, 310, 80));
    // Begins 40 pixels below LabelKonf's top (155 + 40) though that label is 80 high, so while a
    // reason is shown the text above has to stay within those 40 pixels.
    LabelKonfReason = SmallPrint(p, AtMargin(195, 310, 42));
    AlphaImageWWWStatus = Picture(p, {326, 155}, -1, {32, 32});

    // 7: done.
    p = pages[PageDone];
    Label18 = MakeBold(tr("Aktualizacja oprogramowania centrali została zakończona pomyślnie."), p,
                       Across(20, 32));
    // Down to the banner: after several exchanges it lists each one.
    LabelKoniec = WizardLabel(QString(), p, AtMargin(60, 300, kBannerTop - 60));
    Banner(p, kPageHeight, 19);
    AlphaImage29 = Picture(p, {320, 60}, kSuccess, {32, 32});

    // Every component carries its name (the grids have theirs already).
    const std::pair<QObject*, const char*> names[] = {
        {Label7, "Label7"}, {Notebook, "Notebook"}, {ButtonPrev, "ButtonPrev"}, {ButtonNext, "ButtonNext"},
        {ButtonHelp, "ButtonHelp"},
        {Label1, "Label1"}, {EditFirmware, "EditFirmware"}, {ButtonFirmware, "ButtonFirmware"},
        {LabelUaktualnienieFirmware, "LabelUaktualnienieFirmware"}, {Label8, "Label8"},
        {LabelWersjaFirmware, "LabelWersjaFirmware"}, {Label9, "Label9"},
        {LabelRozmiarProgram, "LabelRozmiarProgram"}, {Label10, "Label10"},
        {LabelRozmiarInterjejsKonf, "LabelRozmiarInterjejsKonf"}, {LabelSha256, "LabelSha256"},
        {Label11, "Label11"}, {Label29, "Label29"}, {ButtonReset, "ButtonReset"},
        {LabelZnaleziono, "LabelZnaleziono"}, {LabelWybrana, "LabelWybrana"},
        {LabelWyszukiwanie, "LabelWyszukiwanie"},
        {AlphaImageCentralaReset, "AlphaImageCentralaReset"}, {Label12, "Label12"}, {Label13, "Label13"},
        {Label15, "Label15"}, {ProgressBarProgramming, "ProgressBarProgramming"},
        {LabelProgramming, "LabelProgramming"}, {LabelFigures, "LabelFigures"},
        {AlphaImageProgress, "AlphaImageProgress"}, {AlphaImageFirmwareStatus, "AlphaImageFirmwareStatus"},
        {LabelAktualizowanaCentrala, "LabelAktualizowanaCentrala"},
        {LabelWyszukiwanieInterfejs, "LabelWyszukiwanieInterfejs"},
        {LabelWyszInterfejsHint, "LabelWyszInterfejsHint"},
        {AlphaImageCentralaWyszukiwanie, "AlphaImageCentralaWyszukiwanie"},
        {LabelAktualizacja, "LabelAktualizacja"}, {LabelNazwaCentrali, "LabelNazwaCentrali"},
        {EditNazwaCentrali, "EditNazwaCentrali"}, {LabelIpCentrali, "LabelIpCentrali"}, {EditIp, "EditIp"},
        {LabelAktualizacjaWybor, "LabelAktualizacjaWybor"}, {LabelAktualizacjaReset, "LabelAktualizacjaReset"},
        {LabelAktualizacjaInterfejsu, "LabelAktualizacjaInterfejsu"},
        {LabelAktualizacjaInterfejsuOpis, "LabelAktualizacjaInterfejsuOpis"}, {ProgressBarFtp, "ProgressBarFtp"},
        {LabelKonf, "LabelKonf"}, {LabelKonfReason, "LabelKonfReason"},
        {AlphaImageWWWProgress, "AlphaImageWWWProgress"}, {AlphaImageWWWStatus, "AlphaImageWWWStatus"},
        {Label18, "Label18"}, {LabelKoniec, "LabelKoniec"}, {AlphaImage29, "AlphaImage29"}};
    // The table copies the pointers, so it has to come after the last widget is created; a null
    // entry would crash here. A component added to the class needs its own row.
    for (const auto& [object, name] : names)
        object->setObjectName(QLatin1String(name));
}
