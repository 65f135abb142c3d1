/*
 * Builds the pages of a wizard that makes a voice message, and ties their widgets to the page's
 * slots and to control_. The constructor lays out a heading, a stack of five pages and the Back
 * and Next row, with one Build function for each page. Naming and range binding follow, because
 * both use the widgets that the builders create. Input then flows to the slots, to control_ and to
 * its TrimRange; control_ answers through its changed signal, which runs Render, and the TrimRange
 * writes back to its boxes and the waveform.
 */
#include "Wave_wizard.h"

#include "Alphaimage.h"
#include "Form_parts.h"
#include "Icon_set.h"
#include "Page_geometry.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStackedWidget>

#include <algorithm>
#include <utility>

// The wizard's pages: where each component sits, its text and its handler.

namespace {

using namespace NorvaneIcons;
using namespace PageGeometry;

// Controls under a page's text stand one margin further in; the file box
// stands under the text of the choice above it.
constexpr int kIndent = 2 * kMargin;
constexpr int kUnderChoice = 40;
constexpr int kChoiceHeight = 17; // a radio button or a check box
constexpr int kBoxHeight = 21;    // a line edit on these pages

// The parent owns the line, so callers keep the pointer only for access and must not delete it.
QFrame* MakeLine(QWidget* parent, const QRect& geometry)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(geometry);
    return line;
}

// The frame is a sibling of the controls it surrounds, not their parent. Controls made after it
// stack above it, which keeps them visible and clickable inside it.
QFrame* MakeFrame(QWidget* parent, const QRect& geometry)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setGeometry(geometry);
    return frame;
}

// Numbers only, at most ten characters: what the marker boxes accept.
void MakeNumberBox(QLineEdit* box)
{
    // The pattern has to match the whole text, and its star lets the box be empty as well. The
    // validator limits what is typed, not what setText() puts in. Ten digits reach 9,999,999,999,
    // which is more than 32 bits hold, so the number needs a wider type.
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
    box->setMaxLength(10);
}

// A warning on a page: red text.
void MakeRed(QLabel* label)
{
    // The palette is edited as a copy and set back. No colour group is named, so the text stays
    // red when the label is disabled too.
    QPalette red = label->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(red);
}

// The rule over the Back and Next row, as long as the one under the heading.
constexpr QRect kButtonRule = Across(318, 2);

} // namespace

// The banner along the bottom of a page and the page's picture, beneath
// everything else on it; `names` are the banner parts' and the picture's.
void TWaveWizardPage::AddPictures(QWidget* page, const std::array<int, 4>& names, int picture)
{
    // names[3] belongs to the picture and names[0] to names[2] go to the banner: the source page
    // passes {30, 31, 32, 33}, so its picture becomes AlphaImage33.
    TAlphaImage* image = AddPicture(page, alphaImageList_, {300, 162}, picture, {64, 64});
    image->setObjectName(QStringLiteral("AlphaImage%1").arg(names[3]));
    // A new widget stacks above its older siblings. The builders call this after making their
    // controls, so without lower() the picture would cover any control it overlaps.
    image->lower();
    AddBanner(page, alphaImageList_, kPageHeight, names[0], names[1], names[2]);
}

// The order of steps matters here: pages, button row, names, range binding, starting choices and
// last the link to Render. The builders hand alphaImageList_ to the buttons and pictures, so it is
// set before the first of them runs.
TWaveWizardPage::TWaveWizardPage(const TickClock& clock, const Settings& settings,
                                 std::function<Prompter&()> prompter, QWidget* parent,
                                 TAlphaImageList* alphaImageList)
    : QWidget(parent), alphaImageList_(alphaImageList),
      control_(clock, settings.soxProgram, settings.decoderProgram, std::move(prompter), this)
{
    setObjectName(QStringLiteral("WavePage"));
    resize(kSize);

    Label2 = MakeBoldLabel(tr("Tworzenie pliku komunikatu dla centrali Norvane"), this, kHeading);
    Bevel3 = MakeLine(this, kHeadingLine);

    WaveNotebook = new QStackedWidget(this);
    WaveNotebook->setObjectName(QStringLiteral("WaveNotebook"));
    WaveNotebook->setGeometry(kPages);
    // The empty pages are added first so that each builder can fetch its own by index. The Page
    // constants must stay within 0 to 4: widget() returns null for other indexes, and a sixth page
    // needs a higher count here.
    for (int i = 0; i < 5; ++i)
        WaveNotebook->addWidget(new QWidget(WaveNotebook));
    BuildSourcePage(WaveNotebook->widget(PageSource));
    BuildRecordingPage(WaveNotebook->widget(PageRecording));
    BuildTrimmingPage(WaveNotebook->widget(PageTrimming));
    BuildGainPage(WaveNotebook->widget(PageGain));
    BuildSavingPage(WaveNotebook->widget(PageSaving));
    WaveNotebook->setCurrentIndex(PageSource);

    Bevel2 = MakeLine(this, kButtonRule);
    ButtonWavePrev = MakeButton(tr("&Wróć"), this, kBackButton, alphaImageList_, kBack);
    ButtonWaveNext = MakeButton(tr("&Dalej"), this, kNextButton, alphaImageList_, kNext);
    ButtonWaveNext->SetImagePosition(aipRight);
    connect(ButtonWavePrev, &QPushButton::clicked, this, &TWaveWizardPage::ButtonWavePrevClick);
    connect(ButtonWaveNext, &QPushButton::clicked, this, &TWaveWizardPage::ButtonWaveNextClick);

    // Both calls use members set by the builders, and NameComponents also needs the two lines and
    // the Back and Next buttons made just above.
    NameComponents();
    // The marker boxes and the length box already hold their "0" by now, so those first texts are
    // not sent to the range.
    BindTrimRange();

    // The person's choices reach the controller as they change; a click
    // on a choice also refreshes the page.
    const auto chooseSource = [this] {
        // Switching the choice toggles both radio buttons, so this runs twice for one click. It
        // sends the state of both each time, and so does not depend on which button fired.
        control_.ChooseSource(RadioWaveNowy->isChecked(), RadioWaveOtworz->isChecked());
    };
    connect(RadioWaveNowy, &QRadioButton::toggled, this, chooseSource);
    connect(RadioWaveOtworz, &QRadioButton::toggled, this, chooseSource);
    connect(CheckBoxRepeat, &QCheckBox::toggled, this, [this](bool repeat) { control_.SetRepeat(repeat); });
    // toggled fires only on a change, and the first radio button was checked before the
    // connections existed. The starting state is therefore sent by hand, here as
    // ChooseSource(true, false), and likewise for the repeat box.
    chooseSource();
    control_.SetRepeat(CheckBoxRepeat->isChecked());

    // Connected after the starting choices are sent, so a changed signal raised by those calls
    // does not reach Render while the page is still being set up.
    connect(&control_, &WaveWizardControl::changed, this, &TWaveWizardPage::Render);
    WavePageSetup();
}

void TWaveWizardPage::BuildSourcePage(QWidget* page)
{
    // Radio buttons with the same parent exclude each other, so putting both directly on the page
    // is enough and no button group is needed.
    RadioWaveNowy = new QRadioButton(tr("Utwórz nowy plik komunikatu"), page);
    RadioWaveNowy->setGeometry(kIndent, 16, 320, kChoiceHeight);
    RadioWaveNowy->setChecked(true);
    RadioWaveOtworz = new QRadioButton(tr("Otwórz plik komunikatu z pliku"), page);
    RadioWaveOtworz->setGeometry(kIndent, 40, 320, kChoiceHeight);
    // The button is placed first, from the right edge, and the file box takes what is left: from
    // kUnderChoice to one kFieldGap before the button. A change to the button's width therefore
    // resizes the box by itself.
    const QRect browse(kFieldRight - 100, 62, 100, kButtonHeight);
    EditOtworzWave = new QLineEdit(page);
    EditOtworzWave->setGeometry(kUnderChoice, 64, browse.left() - kFieldGap - kUnderChoice, kBoxHeight);
    ButtonOtworzWave = MakeButton(tr("&Przeglądaj"), page, browse, alphaImageList_, kBrowse);
    LabelDcoding = MakeLabel(tr("Dekodowanie pliku do formatu WAV"), page, QRect(kUnderChoice, 94, 320, kLineHeight));
    // An explicit hide() is needed, since a child that was never hidden appears together with its
    // page.
    LabelDcoding->hide();
    AddPictures(page, {30, 31, 32, 33}, kLoudspeaker);

    // Both choices share one slot. clicked comes after toggled within the same click, so the
    // controller already knows the new choice when the slot runs; it also fires for a choice that
    // was already checked, and not for setChecked().
    connect(RadioWaveNowy, &QRadioButton::clicked, this, &TWaveWizardPage::RadioWaveOtworzClick);
    connect(RadioWaveOtworz, &QRadioButton::clicked, this, &TWaveWizardPage::RadioWaveOtworzClick);
    // textChanged also fires when code sets the text, so a path put in by code takes the same way
    // as a typed one.
    connect(EditOtworzWave, &QLineEdit::textChanged, this, &TWaveWizardPage::EditOtworzWaveChange);
    connect(ButtonOtworzWave, &QPushButton::clicked, this, &TWaveWizardPage::ButtonOtworzWaveClick);
}

void TWaveWizardPage::BuildRecordingPage(QWidget* page)
{
    Label6 = MakeLabel(tr("Przygotuj mikrofon i wciśnij przycisk 'Nagraj', aby rozpocząć nagrywanie. "
                          "Po zakończeniu nagrywania wciśnij przycisk 'Zakończ nagranie'."),
                       page, FieldRow(8, 44), true);
    // The three buttons one under the other.
    const auto mediaButton = [](int row) { return QRect(kIndent, 64 + row * 32, 140, kButtonHeight); };
    // The lambda places the rows at 64, 96 and 128. One more step of 32 gives 160, where the label
    // for the level of the take begins, so a fourth button would land on it.
    MediaButtonRecord = MakeButton(tr("Nagraj"), page, mediaButton(0), alphaImageList_, kRecord);
    WaveLabelRecording = MakeBoldLabel(tr("Nagrywanie"), page, QRect(170, 68, 120, kLineHeight));
    WaveLabelRecording->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    MakeRed(WaveLabelRecording);
    // This label and the time and meter below start hidden and have fixed places, so showing them
    // moves nothing else on the page.
    WaveLabelRecording->hide();
    MediaButtonRecordStop = MakeButton(tr("Zakończ nagranie"), page, mediaButton(1), alphaImageList_, kStop);
    ButtonWaveRecordPlay = MakeButton(tr("Odtwórz dźwięk"), page, mediaButton(2), alphaImageList_, kPlay);
    // While recording: how long it runs and how loud the microphone is.
    LabelRecordTime = MakeLabel(QString(), page, QRect(176, 100, 180, kLineHeight));
    LabelRecordTime->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    LabelRecordTime->hide();
    RecordLevelMeter = new QProgressBar(page);
    RecordLevelMeter->setGeometry(180, 120, 172, 10);
    // QProgressBar ignores values outside its range instead of clamping them, so a level has to be
    // mapped into 0 to 60 before it is set; otherwise the bar stays at its last value.
    RecordLevelMeter->setRange(0, 60);
    RecordLevelMeter->setTextVisible(false);
    RecordLevelMeter->hide();
    // After it: the level of the take.
    LabelRecordLevel = MakeLabel(QString(), page, QRect(kIndent, 160, 270, 58), true);
    LabelRecordLevel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    AddPictures(page, {44, 45, 39, 43}, kMicrophone);

    connect(MediaButtonRecord, &QPushButton::clicked, this, &TWaveWizardPage::MediaButtonRecordClick);
    connect(MediaButtonRecordStop, &QPushButton::clicked, this, &TWaveWizardPage::MediaButtonRecordStopClick);
    connect(ButtonWaveRecordPlay, &QPushButton::clicked, this, &TWaveWizardPage::ButtonWaveRecordPlayClick);
}

// The one builder that does not call AddPictures: its controls run down the page to the button row
// at 264. It must run before BindTrimRange, which connects the boxes, the marker buttons and the
// view made here.
void TWaveWizardPage::BuildTrimmingPage(QWidget* page)
{
    Label19 = MakeLabel(tr("Jeśli na początku dźwięku i/lub na końcu występuje szum lub cisza, teraz "
                           "możesz je usunąć. Ustaw odpowiednio wskaźniki odtwarzania. Niepotrzebne "
                           "fragmenty zostaną usunięte."),
                        page, Across(0, 42), true);
    // The whole message, with the markers as handles.
    WaveView = new TWaveformView(page);
    // Named on the spot, because the table in NameComponents does not list the view.
    WaveView->setObjectName(QStringLiteral("WaveView"));
    WaveView->setGeometry(Across(44, 50));
    Label22 = MakeLabel(tr("Długość dźwięku w milisekundach:"), page, AtMargin(100, 196));
    WaveEditSize = new QLineEdit(QStringLiteral("0"), page);
    WaveEditSize->setGeometry(210, 97, 94, kBoxHeight);
    // Read-only stops typing, but setText() still works and still emits textChanged, so a length
    // set by code reaches the range like the two markers do.
    WaveEditSize->setReadOnly(true);
    LabelWaveLevel = MakeLabel(QString(), page, Across(120, 14));

    // One framed row per marker: -1000, -10, the box, +10, +1000, side by
    // side inside the frame.
    struct Row
    {
        // Each entry is the address of a page member, so the loop below can create the widget and
        // store it in that member. The names ending in 60 are the 1000 ms buttons and those ending
        // in 1 the 10 ms buttons.
        QLabel** heading;
        const char* headingText; // translated when shown
        QFrame** frame;
        TAlphaButton** minus60;
        TAlphaButton** minus1;
        QLineEdit** box;
        TAlphaButton** plus1;
        TAlphaButton** plus60;
        int top;
    };
    // QT_TR_NOOP only marks the texts for the translation tools; the tr() call in the loop does
    // the translating. With top 135 the heading sits at 135, the frame at 149 and the controls at
    // 153; the second row repeats this from 180.
    const Row rows[] = {
        {&Label20, QT_TR_NOOP("Znacznik początkowy:"), &Bevel4, &WaveButtonStartMinus60, &WaveButtonStartMinus1,
         &WaveEditStart, &WaveButtonStartPlus1, &WaveButtonStartPlus60, 135},
        {&Label21, QT_TR_NOOP("Znacznik końcowy:"), &Bevel6, &WaveButtonEndMinus60, &WaveButtonEndMinus1,
         &WaveEditEnd, &WaveButtonEndPlus1, &WaveButtonEndPlus60, 180},
    };
    for (const Row& row : rows) {
        *row.heading = MakeLabel(tr(row.headingText), page, AtMargin(row.top, 200, 14));
        *row.frame = MakeFrame(page, Across(row.top + 14, 30));
        // next() returns the place at left and moves left past it by the width plus a gap of 4, so
        // the order of the calls is the order on screen. Counted from the start, the widths 62,
        // 52, 96, 52 and 62 begin at 0, 66, 122, 222 and 278, and the row ends at 340.
        int left = kMargin + 6;
        const auto next = [&left, y = row.top + 18](int width) {
            const QRect place(left, y, width, 22);
            left += width + 4;
            return place;
        };
        *row.minus60 = MakeButton(QStringLiteral("-1000ms"), page, next(62));
        *row.minus1 = MakeButton(QStringLiteral("-10ms"), page, next(52));
        *row.box = new QLineEdit(QStringLiteral("0"), page);
        (*row.box)->setGeometry(next(96));
        // Besides the limits set here, the page installs itself as the box's event filter, so its
        // eventFilter gets the box's events before the box does.
        MakeNumberBox(*row.box);
        (*row.box)->installEventFilter(this);
        *row.plus1 = MakeButton(QStringLiteral("+10ms"), page, next(52));
        *row.plus60 = MakeButton(QStringLiteral("+1000ms"), page, next(62));
    }

    Label23 = MakeLabel(tr("Test ustawień"), page, AtMargin(228, 200));
    CheckBoxRepeat = new QCheckBox(tr("w pętli"), page);
    CheckBoxRepeat->setGeometry(240, 227, 120, kChoiceHeight);
    MediaRadioButtonPlayStart = new QRadioButton(tr("odsłuchaj całość"), page);
    MediaRadioButtonPlayStart->setGeometry(AtMargin(245, 130, kChoiceHeight));
    // This button and RadioButton2 exclude each other as siblings on the page, and one has to
    // start checked or neither would be chosen.
    MediaRadioButtonPlayStart->setChecked(true);
    RadioButton2 = new QRadioButton(tr("odsłuchaj tylko ostatnie 5 sek"), page);
    RadioButton2->setGeometry(144, 245, kContentRight - 144, kChoiceHeight);
    WaveButtonPlay = MakeButton(tr("Testuj"), page, AtMargin(264, 76, kButtonHeight), alphaImageList_, kPlay);
    // These places are fixed numbers: the stop button covers 92 to 186 and the cut button starts 4
    // further on at 190. A longer caption does not widen its button, and a wider button means
    // moving the next one.
    WaveButtonStop = MakeButton(tr("Zatrzymaj"), page, QRect(92, 264, 94, kButtonHeight), alphaImageList_, kStop);
    WaveButtonCut =
        MakeButton(tr("Przytnij wg ustawień"), page, QRect(190, 264, 168, kButtonHeight), alphaImageList_, kCut);

    connect(WaveButtonPlay, &QPushButton::clicked, this, &TWaveWizardPage::WaveButtonPlayClick);
    connect(WaveButtonStop, &QPushButton::clicked, this, &TWaveWizardPage::WaveButtonStopClick);
    connect(WaveButtonCut, &QPushButton::clicked, this, &TWaveWizardPage::WaveButtonCutClick);
}

// The boxes show the TrimRange and edit it: a box's text goes to it as it
// changes, and what a rule sets is written back to its box. The waveform
// follows it; its handles and the marker buttons go through the same rules.
void TWaveWizardPage::BindTrimRange()
{
    using Field = TrimRange::Field;
    // All three fields are bound alike, the read-only length box included.
    for (const Field field : {Field::Length, Field::Start, Field::End}) {
        connect(Box(field), &QLineEdit::textChanged, this, [this, field](const QString& text) {
            // editedBox_ names the box being edited while Set() runs. Without it the changed
            // handler would rewrite the text under the person's cursor: "0500" read as 500 would
            // turn into "500" in mid-typing. The rollback restores the earlier value, not just
            // empty, because calls nest: if an edit of Start makes the range move End, writing the
            // End box runs this handler again, and Start must be marked again afterwards.
            const QScopedValueRollback<std::optional<Field>> editing(editedBox_, field);
            // The validator lets the box be emptied, so Parse() also gets an empty string.
            control_.Range().Set(field, TrimRange::Parse(text));
        });
    }
    connect(&control_.Range(), &TrimRange::changed, this, [this](Field field) {
        const TrimRange::Value value = control_.Range().Get(field);
        // Three cases leave the box alone: a field without a value, so an emptied box stays empty;
        // the box being edited; and a text that is already right, since setText() would reset its
        // cursor and undo history.
        if (value && editedBox_ != field && Box(field)->text() != QString::number(*value))
            Box(field)->setText(QString::number(*value));
        // The order of clamp and cast matters: cast first, a length of -1 would become 4294967295.
        // A missing or negative length becomes 0, at which the view draws no markers and takes no
        // clicks. The view is refreshed for each changed field; its setters return early when
        // nothing differs.
        WaveView->SetLength(static_cast<std::uint32_t>(std::max<qint64>(0, control_.Range().Get(Field::Length).value_or(0))));
        WaveView->SetMarkers(control_.Range().Get(Field::Start).value_or(0), control_.Range().Get(Field::End).value_or(0));
    });
    // The message gets the text as it stands in the box, because there is no number to show.
    connect(&control_.Range(), &TrimRange::noNumber, this, [this](Field field) { control_.ReportNotANumber(Box(field)->text()); });

    constexpr int kSmall = TrimRange::kSmallStepMs;
    constexpr int kLarge = TrimRange::kLargeStepMs;
    // Going through the range rather than the box text means a step obeys the same rules as
    // typing, and the new value returns through the changed handler above.
    const std::pair<QPushButton*, int> startSteps[] = {{WaveButtonStartMinus60, -kLarge},
                                                       {WaveButtonStartMinus1, -kSmall},
                                                       {WaveButtonStartPlus1, kSmall},
                                                       {WaveButtonStartPlus60, kLarge}};
    // The step is copied into the lambda. button and step refer to the local array, which is gone
    // by the time someone clicks.
    for (const auto& [button, step] : startSteps)
        connect(button, &QPushButton::clicked, this, [this, step = step] { control_.Range().MoveStartMarker(step); });
    const std::pair<QPushButton*, int> endSteps[] = {{WaveButtonEndMinus60, -kLarge},
                                                     {WaveButtonEndMinus1, -kSmall},
                                                     {WaveButtonEndPlus1, kSmall},
                                                     {WaveButtonEndPlus60, kLarge}};
    for (const auto& [button, step] : endSteps)
        connect(button, &QPushButton::clicked, this, [this, step = step] { control_.Range().MoveEndMarker(step); });

    using Handle = TWaveformView::Handle;
    // A drag gives an absolute time and a key press a relative step, hence Drop here and Move
    // below. The view does not move its own handle: that happens when the range reports a change
    // and SetMarkers is called, so a position the range turns down leaves the handle in place.
    connect(WaveView, &TWaveformView::handleDragged, this, [this](Handle handle, qint64 ms) {
        if (handle == Handle::Start)
            control_.Range().DropStartMarker(ms);
        else
            control_.Range().DropEndMarker(ms);
    });
    connect(WaveView, &TWaveformView::handleStepped, this, [this](Handle handle, int step) {
        if (handle == Handle::Start)
            control_.Range().MoveStartMarker(step);
        else
            control_.Range().MoveEndMarker(step);
    });
}

// Valid once BuildTrimmingPage has run. End leaves the switch and shares the final return, so each
// path returns a box; with no default case, compilers can warn when a new Field is not handled.
QLineEdit* TWaveWizardPage::Box(TrimRange::Field field) const
{
    switch (field) {
    case TrimRange::Field::Length: return WaveEditSize;
    case TrimRange::Field::Start: return WaveEditStart;
    case TrimRange::Field::End: break;
    }
    return WaveEditEnd;
}

void TWaveWizardPage::BuildGainPage(QWidget* page)
{
    Label24 = MakeLabel(tr("Ustaw poziom wzmocnienia pliku dźwiękowego"), page, FieldRow(8));
    // The text is written by hand to match the bar's start: the bar already stands at 0 and
    // valueChanged is connected later, so no signal fills the label while the page is built.
    LabelLevel = MakeLabel(tr("0 dB"), page, Across(40));
    LabelLevel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ScrollBarLevel = new QScrollBar(Qt::Horizontal, page);
    ScrollBarLevel->setGeometry(kIndent, 60, kContentWidth - 2 * kMargin, 17);
    // The range starts at 0, so the bar can ask for more level but not for less. A page step of 5
    // crosses it in six clicks.
    ScrollBarLevel->setRange(0, 30);
    ScrollBarLevel->setPageStep(5);
    ScrollBarLevel->setSingleStep(1);
    ScrollBarLevel->setValue(0);
    WaveButtonTestLevel = MakeButton(tr("Test"), page, QRect(kIndent, 96, 100, kButtonHeight), alphaImageList_, kPlay);
    WaveButtonTestLevelRepeat =
        MakeButton(tr("Test w pętli"), page, QRect(132, 96, 110, kButtonHeight), alphaImageList_, kLoop);
    WaveButtonTestLevelStop =
        MakeButton(tr("Zatrzymaj"), page, QRect(250, 96, 100, kButtonHeight), alphaImageList_, kStop);
    LabelQuiet = MakeLabel(WaveMessages::NearlySilent(), page, QRect(kIndent, 132, 270, 32), true);
    MakeRed(LabelQuiet);
    // The text is fixed when the page is built, so the warning is switched by visibility alone.
    LabelQuiet->hide();
    AddPictures(page, {46, 47, 48, 49}, kLoudspeaker);

    connect(ScrollBarLevel, &QScrollBar::valueChanged, this, &TWaveWizardPage::ScrollBarLevelChange);
    connect(WaveButtonTestLevel, &QPushButton::clicked, this, &TWaveWizardPage::WaveButtonTestLevelClick);
    connect(WaveButtonTestLevelRepeat, &QPushButton::clicked, this,
            &TWaveWizardPage::WaveButtonTestLevelRepeatClick);
    connect(WaveButtonTestLevelStop, &QPushButton::clicked, this, &TWaveWizardPage::WaveButtonTestLevelStopClick);
}

void TWaveWizardPage::BuildSavingPage(QWidget* page)
{
    Label25 = MakeLabel(tr("Plik dźwiękowy został przygotowany. Teraz można go zapisać na dysku i "
                           "ustawić jako komunikat centrali."),
                        page, FieldRow(8, 44), true);
    WaveButtonSave =
        MakeButton(tr("Zapisz dźwięk"), page, QRect(kIndent, 64, 130, kButtonHeight), alphaImageList_, kSave);
    AddPictures(page, {50, 51, 52, 53}, kLoudspeaker);
    connect(WaveButtonSave, &QPushButton::clicked, this, &TWaveWizardPage::WaveButtonSaveClick);
}


// Every component carries its name, for tests and for the later swap to the
// image-list controls.
void TWaveWizardPage::NameComponents()
{
    // The table copies the pointers as they are at the call, so each listed widget must exist by
    // then; a null one would crash in the loop. The names are how findChild() locates a component.
    // The page, the stack, the waveform and the pictures get theirs where they are made.
    const std::pair<QObject*, const char*> names[] = {
        {Label2, "Label2"}, {Bevel3, "Bevel3"}, {Bevel2, "Bevel2"}, {ButtonWavePrev, "ButtonWavePrev"},
        {ButtonWaveNext, "ButtonWaveNext"}, {RadioWaveNowy, "RadioWaveNowy"}, {RadioWaveOtworz, "RadioWaveOtworz"},
        {EditOtworzWave, "EditOtworzWave"}, {ButtonOtworzWave, "ButtonOtworzWave"}, {LabelDcoding, "LabelDcoding"},
        {Label6, "Label6"}, {MediaButtonRecord, "MediaButtonRecord"}, {WaveLabelRecording, "WaveLabelRecording"},
        {MediaButtonRecordStop, "MediaButtonRecordStop"}, {ButtonWaveRecordPlay, "ButtonWaveRecordPlay"},
        {Label19, "Label19"}, {Label22, "Label22"}, {WaveEditSize, "WaveEditSize"}, {Label20, "Label20"},
        {Bevel4, "Bevel4"}, {WaveButtonStartMinus60, "WaveButtonStartMinus60"},
        {WaveButtonStartMinus1, "WaveButtonStartMinus1"}, {WaveEditStart, "WaveEditStart"},
        {WaveButtonStartPlus1, "WaveButtonStartPlus1"}, {WaveButtonStartPlus60, "WaveButtonStartPlus60"},
        {Label21, "Label21"}, {Bevel6, "Bevel6"}, {WaveButtonEndMinus60, "WaveButtonEndMinus60"},
        {WaveButtonEndMinus1, "WaveButtonEndMinus1"}, {WaveEditEnd, "WaveEditEnd"},
        {WaveButtonEndPlus1, "WaveButtonEndPlus1"}, {WaveButtonEndPlus60, "WaveButtonEndPlus60"},
        {Label23, "Label23"}, {MediaRadioButtonPlayStart, "MediaRadioButtonPlayStart"},
        {RadioButton2, "RadioButton2"}, {CheckBoxRepeat, "CheckBoxRepeat"}, {WaveButtonPlay, "WaveButtonPlay"},
        {WaveButtonStop, "WaveButtonStop"}, {WaveButtonCut, "WaveButtonCut"}, {Label24, "Label24"},
        {LabelLevel, "LabelLevel"}, {ScrollBarLevel, "ScrollBarLevel"}, {WaveButtonTestLevel, "WaveButtonTestLevel"},
        {WaveButtonTestLevelRepeat, "WaveButtonTestLevelRepeat"},
        {WaveButtonTestLevelStop, "WaveButtonTestLevelStop"}, {Label25, "Label25"},
        {WaveButtonSave, "WaveButtonSave"}, {LabelRecordTime, "LabelRecordTime"},
        {RecordLevelMeter, "RecordLevelMeter"}, {LabelRecordLevel, "LabelRecordLevel"},
        {LabelWaveLevel, "LabelWaveLevel"}, {LabelQuiet, "LabelQuiet"}};
    for (const auto& [object, name] : names)
        object->setObjectName(QLatin1String(name));
}
