#include "Wave_wizard.h"

#include "Alphaimage.h"
#include "Form_parts.h"
#include "Icon_set.h"
#include "Page_geometry.h"
#include "Trim_markers.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace {

using namespace NorvaneIcons;

QFrame* MakeLine(QWidget* parent, const QRect& geometry)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(geometry);
    return line;
}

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
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
    box->setMaxLength(10);
}

// "Poziom szczytowy: -3,1 dBFS, próbek przesterowanych: 0"
QString LevelText(const SoundLevel& level)
{
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    return QStringLiteral("Poziom szczytowy: %1 dBFS, próbek przesterowanych: %2")
        .arg(polish.toString(level.PeakDbfs(), 'f', 1), polish.toString(level.clipped));
}

class WaitCursor final
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    Q_DISABLE_COPY_MOVE(WaitCursor)
};

} // namespace

// Holds the chain controls off for the length of a chain and gives them
// back as they were.
class TWaveWizardPage::ChainLock final
{
public:
    explicit ChainLock(TWaveWizardPage& page) : page_(page)
    {
        for (QWidget* control : page_.ChainControls())
            before_.emplace_back(control, control->isEnabled());
        page_.chainBusy_ = true;
        page_.KeepChainControlsOff();
    }
    ~ChainLock()
    {
        page_.chainBusy_ = false;
        for (const auto& [control, enabled] : before_)
            control->setEnabled(enabled);
    }
    Q_DISABLE_COPY_MOVE(ChainLock)

private:
    TWaveWizardPage& page_;
    std::vector<std::pair<QWidget*, bool>> before_;
};

// The banner along the bottom of a page and the page's picture, beneath
// everything else on it; `names` are the banner parts' and the picture's.
void TWaveWizardPage::AddPictures(QWidget* page, const std::array<int, 4>& names, int picture)
{
    TAlphaImage* image = AddPicture(page, alphaImageList_, {300, 162}, picture, {64, 64});
    image->setObjectName(QStringLiteral("AlphaImage%1").arg(names[3]));
    image->lower();
    AddBanner(page, alphaImageList_, PageGeometry::kPageHeight, names[0], names[1], names[2]);
}

TWaveWizardPage::TWaveWizardPage(const TickClock& clock, const Settings& settings,
                                 std::function<Prompter&()> prompter, QWidget* parent,
                                 TAlphaImageList* alphaImageList)
    : QWidget(parent), applicationTitle(QCoreApplication::applicationName()), clock_(clock),
      prompter_(std::move(prompter)), alphaImageList_(alphaImageList),
      chain_(clock, settings.soxProgram, settings.decoderProgram)
{
    setObjectName(QStringLiteral("WavePage"));
    resize(kSize);
    waitRunOut = [](std::uint32_t ms) {
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>(ms), &loop, &QEventLoop::quit);
        loop.exec();
    };

    OpenDialogWave.filter = QStringLiteral("Pliki dźwiękowe WAV (*.wav);;Pliki dźwiękowe MP3 (*.mp3)");
    OpenDialogWave.defaultSuffix = QStringLiteral("wav");
    SaveDialogWave.filter = QStringLiteral("Pliki dźwiękowe (*.wav)");
    SaveDialogWave.defaultSuffix = QStringLiteral("wav");
    SaveDialogWave.confirmOverwrite = false;  // saving again to the same file is routine

    Label2 = MakeBoldLabel(QStringLiteral("Tworzenie pliku komunikatu dla centrali Norvane"), this,
                           PageGeometry::kHeading);
    Bevel3 = MakeLine(this, PageGeometry::kHeadingLine);

    WaveNotebook = new QStackedWidget(this);
    WaveNotebook->setObjectName(QStringLiteral("WaveNotebook"));
    WaveNotebook->setGeometry(PageGeometry::kPages);
    for (int i = 0; i < 5; ++i)
        WaveNotebook->addWidget(new QWidget(WaveNotebook));
    BuildSourcePage(WaveNotebook->widget(PageSource));
    BuildRecordingPage(WaveNotebook->widget(PageRecording));
    BuildTrimmingPage(WaveNotebook->widget(PageTrimming));
    BuildGainPage(WaveNotebook->widget(PageGain));
    BuildSavingPage(WaveNotebook->widget(PageSaving));
    WaveNotebook->setCurrentIndex(PageSource);

    Bevel2 = MakeLine(this, QRect(12, 318, 352, 2));
    ButtonWavePrev = MakeButton(QStringLiteral("&Wróć"), this, PageGeometry::kBackButton, alphaImageList_, kBack);
    ButtonWaveNext = MakeButton(QStringLiteral("&Dalej"), this, PageGeometry::kNextButton, alphaImageList_, kNext);
    ButtonWaveNext->SetImagePosition(aipRight);
    connect(ButtonWavePrev, &QPushButton::clicked, this, &TWaveWizardPage::ButtonWavePrevClick);
    connect(ButtonWaveNext, &QPushButton::clicked, this, &TWaveWizardPage::ButtonWaveNextClick);

    // Every component carries its name, for tests and for the later swap
    // to the image-list controls.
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

    connect(&recordMeter_, &QTimer::timeout, this, &TWaveWizardPage::FollowRecording);
    connect(&playCursor_, &QTimer::timeout, this, &TWaveWizardPage::FollowPlay);

    WavePageSetup();
}

TWaveWizardPage::~TWaveWizardPage()
{
    FormDestroy();
}

void TWaveWizardPage::BuildSourcePage(QWidget* page)
{
    RadioWaveNowy = new QRadioButton(QStringLiteral("Utwórz nowy plik komunikatu"), page);
    RadioWaveNowy->setGeometry(24, 16, 320, 17);
    RadioWaveNowy->setChecked(true);
    RadioWaveOtworz = new QRadioButton(QStringLiteral("Otwórz plik komunikatu z pliku"), page);
    RadioWaveOtworz->setGeometry(24, 40, 320, 17);
    EditOtworzWave = new QLineEdit(page);
    EditOtworzWave->setGeometry(40, 64, 216, 21);
    ButtonOtworzWave = MakeButton(QStringLiteral("&Przeglądaj"), page, QRect(262, 62, 100, 25), alphaImageList_, kBrowse);
    LabelDcoding = MakeLabel(QStringLiteral("Dekodowanie pliku do formatu WAV"), page, QRect(40, 94, 320, 16));
    LabelDcoding->hide();
    AddPictures(page, {30, 31, 32, 33}, kLoudspeaker);

    connect(RadioWaveNowy, &QRadioButton::clicked, this, &TWaveWizardPage::RadioWaveOtworzClick);
    connect(RadioWaveOtworz, &QRadioButton::clicked, this, &TWaveWizardPage::RadioWaveOtworzClick);
    connect(EditOtworzWave, &QLineEdit::textChanged, this, &TWaveWizardPage::EditOtworzWaveChange);
    connect(ButtonOtworzWave, &QPushButton::clicked, this, &TWaveWizardPage::ButtonOtworzWaveClick);
}

void TWaveWizardPage::BuildRecordingPage(QWidget* page)
{
    Label6 = MakeLabel(QStringLiteral("Przygotuj mikrofon i wciśnij przycisk 'Nagraj', aby rozpocząć nagrywanie. "
                                      "Po zakończeniu nagrywania wciśnij przycisk 'Stop'."),
                       page, QRect(12, 8, 350, 44), true);
    MediaButtonRecord = MakeButton(QStringLiteral("Nagraj"), page, QRect(24, 64, 140, 25), alphaImageList_, kRecord);
    WaveLabelRecording = MakeLabel(QStringLiteral("Nagrywanie"), page, QRect(170, 68, 120, 16));
    WaveLabelRecording->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont bold = WaveLabelRecording->font();
    bold.setBold(true);
    WaveLabelRecording->setFont(bold);
    QPalette red = WaveLabelRecording->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    WaveLabelRecording->setPalette(red);
    WaveLabelRecording->hide();
    MediaButtonRecordStop = MakeButton(QStringLiteral("Zakończ nagranie"), page, QRect(24, 96, 140, 25), alphaImageList_, kStop);
    ButtonWaveRecordPlay = MakeButton(QStringLiteral("Odtwórz dźwięk"), page, QRect(24, 128, 140, 25), alphaImageList_, kPlay);
    // While recording: how long it runs and how loud the microphone is.
    LabelRecordTime = MakeLabel(QString(), page, QRect(176, 100, 180, 16));
    LabelRecordTime->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    LabelRecordTime->hide();
    RecordLevelMeter = new QProgressBar(page);
    RecordLevelMeter->setGeometry(180, 120, 172, 10);
    RecordLevelMeter->setRange(0, 60);
    RecordLevelMeter->setTextVisible(false);
    RecordLevelMeter->hide();
    // After it: the level of the take.
    LabelRecordLevel = MakeLabel(QString(), page, QRect(24, 160, 270, 44), true);
    LabelRecordLevel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    AddPictures(page, {44, 45, 39, 43}, kMicrophone);

    connect(MediaButtonRecord, &QPushButton::clicked, this, &TWaveWizardPage::MediaButtonRecordClick);
    connect(MediaButtonRecordStop, &QPushButton::clicked, this, &TWaveWizardPage::MediaButtonRecordStopClick);
    connect(ButtonWaveRecordPlay, &QPushButton::clicked, this, &TWaveWizardPage::ButtonWaveRecordPlayClick);
}

void TWaveWizardPage::BuildTrimmingPage(QWidget* page)
{
    Label19 = MakeLabel(QStringLiteral("Jeśli na początku dźwięku i/lub na końcu występuje szum lub cisza, teraz "
                                       "możesz je usunąć. Ustaw odpowiednio wskaźniki odtwarzania. Niepotrzebne "
                                       "fragmenty zostaną usunięte."),
                        page, QRect(12, 0, 352, 42), true);
    // The whole message, with the markers as handles.
    WaveView = new TWaveformView(page);
    WaveView->setObjectName(QStringLiteral("WaveView"));
    WaveView->setGeometry(12, 44, 352, 50);
    Label22 = MakeLabel(QStringLiteral("Długość dźwięku w milisekundach:"), page, QRect(12, 100, 196, 16));
    WaveEditSize = new QLineEdit(QStringLiteral("0"), page);
    WaveEditSize->setGeometry(210, 97, 94, 21);
    WaveEditSize->setReadOnly(true);
    LabelWaveLevel = MakeLabel(QString(), page, QRect(12, 120, 352, 14));

    // One framed row per marker: -1000, -10, the box, +10, +1000.
    struct Row
    {
        QLabel** heading;
        const char* headingText;
        QFrame** frame;
        TAlphaButton** minus60;
        TAlphaButton** minus1;
        QLineEdit** box;
        TAlphaButton** plus1;
        TAlphaButton** plus60;
        int top;
    };
    const Row rows[] = {
        {&Label20, "Znacznik początkowy:", &Bevel4, &WaveButtonStartMinus60, &WaveButtonStartMinus1, &WaveEditStart,
         &WaveButtonStartPlus1, &WaveButtonStartPlus60, 135},
        {&Label21, "Znacznik końcowy:", &Bevel6, &WaveButtonEndMinus60, &WaveButtonEndMinus1, &WaveEditEnd,
         &WaveButtonEndPlus1, &WaveButtonEndPlus60, 180},
    };
    for (const Row& row : rows) {
        *row.heading = MakeLabel(QString::fromUtf8(row.headingText), page, QRect(12, row.top, 200, 14));
        *row.frame = MakeFrame(page, QRect(12, row.top + 14, 352, 30));
        const int y = row.top + 18;
        *row.minus60 = MakeButton(QStringLiteral("-1000ms"), page, QRect(18, y, 62, 22));
        *row.minus1 = MakeButton(QStringLiteral("-10ms"), page, QRect(84, y, 52, 22));
        *row.box = new QLineEdit(QStringLiteral("0"), page);
        (*row.box)->setGeometry(140, y, 96, 22);
        MakeNumberBox(*row.box);
        (*row.box)->installEventFilter(this);
        *row.plus1 = MakeButton(QStringLiteral("+10ms"), page, QRect(240, y, 52, 22));
        *row.plus60 = MakeButton(QStringLiteral("+1000ms"), page, QRect(296, y, 62, 22));
    }
    const std::pair<QPushButton*, int> startSteps[] = {
        {WaveButtonStartMinus60, -1000}, {WaveButtonStartMinus1, -10}, {WaveButtonStartPlus1, 10},
        {WaveButtonStartPlus60, 1000}};
    for (const auto& [button, step] : startSteps)
        connect(button, &QPushButton::clicked, this, [this, step = step] { MoveStartMarker(step); });
    const std::pair<QPushButton*, int> endSteps[] = {
        {WaveButtonEndMinus60, -1000}, {WaveButtonEndMinus1, -10}, {WaveButtonEndPlus1, 10},
        {WaveButtonEndPlus60, 1000}};
    for (const auto& [button, step] : endSteps)
        connect(button, &QPushButton::clicked, this, [this, step = step] { MoveEndMarker(step); });

    Label23 = MakeLabel(QStringLiteral("Test ustawień"), page, QRect(12, 228, 200, 16));
    CheckBoxRepeat = new QCheckBox(QStringLiteral("w pętli"), page);
    CheckBoxRepeat->setGeometry(240, 227, 120, 17);
    MediaRadioButtonPlayStart = new QRadioButton(QStringLiteral("odsłuchaj całość"), page);
    MediaRadioButtonPlayStart->setGeometry(12, 245, 130, 17);
    MediaRadioButtonPlayStart->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("odsłuchaj tylko ostatnie 5 sek"), page);
    RadioButton2->setGeometry(144, 245, 220, 17);
    WaveButtonPlay = MakeButton(QStringLiteral("Testuj"), page, QRect(12, 264, 76, 25), alphaImageList_, kPlay);
    WaveButtonStop = MakeButton(QStringLiteral("Zatrzymaj"), page, QRect(92, 264, 94, 25), alphaImageList_, kStop);
    WaveButtonCut = MakeButton(QStringLiteral("Przytnij wg ustawień"), page, QRect(190, 264, 168, 25), alphaImageList_, kCut);

    connect(WaveButtonPlay, &QPushButton::clicked, this, &TWaveWizardPage::WaveButtonPlayClick);
    connect(WaveButtonStop, &QPushButton::clicked, this, &TWaveWizardPage::WaveButtonStopClick);
    connect(WaveButtonCut, &QPushButton::clicked, this, &TWaveWizardPage::WaveButtonCutClick);

    // The view follows the boxes, whoever changes them; the handles go
    // through the same marker rules as the buttons.
    for (QLineEdit* box : {WaveEditSize, WaveEditStart, WaveEditEnd})
        connect(box, &QLineEdit::textChanged, this, &TWaveWizardPage::SyncWaveView);
    connect(WaveView, &TWaveformView::handleDragged, this, &TWaveWizardPage::WaveViewHandleDragged);
    connect(WaveView, &TWaveformView::handleStepped, this, &TWaveWizardPage::WaveViewHandleStepped);
    connect(&envelope_, &EnvelopeWorker::ready, WaveView, &TWaveformView::SetEnvelope);
}

void TWaveWizardPage::BuildGainPage(QWidget* page)
{
    Label24 = MakeLabel(QStringLiteral("Ustaw poziom wzmocnienia pliku dźwiękowego"), page, QRect(12, 8, 350, 16));
    LabelLevel = MakeLabel(QStringLiteral("0 db"), page, QRect(12, 40, 352, 16));
    LabelLevel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ScrollBarLevel = new QScrollBar(Qt::Horizontal, page);
    ScrollBarLevel->setGeometry(24, 60, 328, 17);
    ScrollBarLevel->setRange(0, 30);
    ScrollBarLevel->setPageStep(5);
    ScrollBarLevel->setSingleStep(1);
    ScrollBarLevel->setValue(0);
    WaveButtonTestLevel = MakeButton(QStringLiteral("Test"), page, QRect(24, 96, 100, 25), alphaImageList_, kPlay);
    WaveButtonTestLevelRepeat = MakeButton(QStringLiteral("Test w pętli"), page, QRect(132, 96, 110, 25), alphaImageList_, kLoop);
    WaveButtonTestLevelStop = MakeButton(QStringLiteral("Zatrzymaj"), page, QRect(250, 96, 100, 25), alphaImageList_, kStop);
    LabelQuiet = MakeLabel(QString::fromUtf8(WaveMessages::kNearlySilent), page, QRect(24, 132, 270, 32), true);
    QPalette red = LabelQuiet->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    LabelQuiet->setPalette(red);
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
    Label25 = MakeLabel(QStringLiteral("Plik dźwiękowy został przygotowany. Teraz można go zapisać na dysku i "
                                       "ustawić jako komunikat centrali."),
                        page, QRect(12, 8, 350, 44), true);
    WaveButtonSave = MakeButton(QStringLiteral("Zapisz dźwięk"), page, QRect(24, 64, 130, 25), alphaImageList_, kSave);
    AddPictures(page, {50, 51, 52, 53}, kLoudspeaker);
    connect(WaveButtonSave, &QPushButton::clicked, this, &TWaveWizardPage::WaveButtonSaveClick);
}

void TWaveWizardPage::WindowClosing()
{
    chain_.Interrupt();
    player_.Stop();
    MciWave::Stop(this, WaveDevice);
}

void TWaveWizardPage::FormDestroy()
{
    chain_.Interrupt();
    envelope_.Cancel();
    recordMeter_.stop();
    playCursor_.stop();
    player_.Stop();
    if (WaveDevice != 0 && MciWave::Close(this, WaveDevice))
        WaveDevice = 0;
    chain_.DeleteAll();
}

// --- helpers ---------------------------------------------------------------

Prompter::Button TWaveWizardPage::Show(const WaveMessage& message)
{
    return prompter_().Ask(QString::fromUtf8(message.text), QString::fromUtf8(message.caption), message.icon,
                           message.question ? (Prompter::Yes | Prompter::No) : Prompter::Ok,
                           message.question ? Prompter::No : Prompter::Ok);
}

std::optional<int> TWaveWizardPage::ReadNumber(QLineEdit* box)
{
    bool ok = false;
    const int value = box->text().toInt(&ok, 10);
    if (ok)
        return value;
    prompter_().Ask(QStringLiteral("'%1' nie jest poprawną liczbą całkowitą").arg(box->text()), applicationTitle,
                    Prompter::Icon::Error, Prompter::Ok, Prompter::Ok);
    return std::nullopt;
}

int TWaveWizardPage::ReadNumberOr0(const QLineEdit* box)
{
    bool ok = false;
    const int value = box->text().toInt(&ok, 10);
    return ok ? value : 0;
}

void TWaveWizardPage::ShowPage(int page)
{
    WaveNotebook->setCurrentIndex(page);
}

std::vector<QWidget*> TWaveWizardPage::ChainControls() const
{
    return {ButtonWavePrev, ButtonWaveNext, WaveButtonTestLevel, WaveButtonTestLevelRepeat, WaveButtonSave};
}

void TWaveWizardPage::KeepChainControlsOff()
{
    if (!chainBusy_)
        return;
    for (QWidget* control : ChainControls())
        control->setEnabled(false);
}

bool TWaveWizardPage::event(QEvent* event)
{
    if (event->type() == MciNotifyEvent::EventType()) {
        const auto* notify = static_cast<MciNotifyEvent*>(event);
        OnMciNotify(notify->outcome, notify->device);
        return true;
    }
    return QWidget::event(event);
}

bool TWaveWizardPage::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving a marker box; losing the focus to another window is not leaving.
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == WaveEditStart)
                WaveEditStartExit();
            else if (watched == WaveEditEnd)
                WaveEditEndExit();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- wizard ----------------------------------------------------------------

void TWaveWizardPage::WavePageSetup()
{
    switch (WaveNotebook->currentIndex()) {
    case PageSource: {
        const bool open = RadioWaveOtworz->isChecked();
        EditOtworzWave->setEnabled(open);
        ButtonOtworzWave->setEnabled(open);
        ButtonWavePrev->setEnabled(false);
        ButtonWaveNext->setEnabled(RadioWaveNowy->isChecked() || (open && !EditOtworzWave->text().isEmpty()));
        break;
    }
    case PageRecording:
        ButtonWavePrev->setEnabled(true);
        ButtonWaveNext->setEnabled(HasRecording);
        ButtonWaveRecordPlay->setEnabled(HasRecording);
        break;
    case PageTrimming:
    case PageGain:
        ButtonWavePrev->setEnabled(true);
        ButtonWaveNext->setEnabled(true);
        break;
    default:
        break;
    }
    KeepChainControlsOff();
}

void TWaveWizardPage::ButtonWaveNextClick()
{
    WaveNextStep();
    WavePageSetup();
}

void TWaveWizardPage::ButtonWavePrevClick()
{
    WavePrevStep();
    WavePageSetup();
}

void TWaveWizardPage::WaveNextStep()
{
    switch (WaveNotebook->currentIndex()) {
    case PageSource:
        if (RadioWaveNowy->isChecked()) {
            if (WaveDevice != 0)
                MciWave::Close(this, WaveDevice);
            WaveDevice = MciWave::Open(this, QString());
            if (WaveDevice == 0)
                Show(WaveMessages::kCannotCreate);
            MciWave::SetRecordFormat(this, WaveDevice);
            HasRecording = false;
            MediaButtonRecord->setEnabled(true);
            MediaButtonRecordStop->setEnabled(false);
            ShowPage(PageRecording);
        } else {
            if (WaveDevice != 0) {
                MciWave::Close(this, WaveDevice);
                WaveDevice = 0;
            }
            const QString path = EditOtworzWave->text();
            const QString name = QFileInfo(path).fileName();
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            const QString extension = dot >= 0 ? name.mid(dot) : QString();
            QString file = path;
            if (extension != QLatin1String(".wav")) {
                ButtonWaveNext->setEnabled(false);
                LabelDcoding->show();
                bool decoded = false;
                {
                    ChainLock lock(*this);
                    WaitCursor wait;
                    decoded = chain_.DecodeToWav(path);
                }
                LabelDcoding->hide();
                ButtonWaveNext->setEnabled(true);
                if (!decoded) {
                    Show(WaveMessages::kCannotDecode);
                    return;
                }
                file = chain_.files.DecodedFile;
            }
            WaveDevice = MciWave::Open(this, file);
            if (WaveDevice == 0)
                Show(WaveMessages::kCannotOpen);
            ShowWaveLength();
        }
        break;
    case PageRecording:
        ShowWaveLength();
        break;
    case PageTrimming: {
        MciWave::Stop(this, WaveDevice);
        const std::optional<int> start = ReadNumber(WaveEditStart);
        if (!start)
            return;
        bool ask = *start != 0;
        if (!ask) {
            const std::optional<int> end = ReadNumber(WaveEditEnd);
            if (!end)
                return;
            const std::optional<int> length = ReadNumber(WaveEditSize);
            if (!length)
                return;
            ask = *end != *length;
        }
        if (ask && Show(WaveMessages::kTrimming) != Prompter::Yes)
            return;
        WaveButtonTestLevelStop->setEnabled(false);
        ShowPage(PageGain);
        break;
    }
    case PageGain:
        player_.Stop();
        ShowPage(PageSaving);
        break;
    case PageSaving:
        if (Show(WaveMessages::kStartOver) != Prompter::Yes)
            return;
        if (WaveDevice != 0 && MciWave::Close(this, WaveDevice))
            WaveDevice = 0;
        chain_.DeleteTempFiles();
        ShowPage(PageSource);
        break;
    default:
        break;
    }
}

void TWaveWizardPage::WavePrevStep()
{
    switch (WaveNotebook->currentIndex()) {
    case PageRecording:
        MciWave::Stop(this, WaveDevice);
        ShowPage(PageSource);
        break;
    case PageTrimming:
        MciWave::Stop(this, WaveDevice);
        ShowPage(RadioWaveNowy->isChecked() ? PageRecording : PageSource);
        break;
    case PageGain:
        player_.Stop();
        ShowPage(PageTrimming);
        break;
    case PageSaving:
        ShowPage(PageGain);
        break;
    default:
        break;
    }
}

void TWaveWizardPage::ShowWaveLength()
{
    std::uint32_t length = 0;
    if (!MciWave::GetLength(this, WaveDevice, length))
        return;
    WaveEditSize->setText(QString::number(length));
    WaveEditStart->setText(QStringLiteral("0"));
    WaveEditEnd->setText(QString::number(length));
    // The message changed (opened, recorded or cut): its picture and level anew.
    WaveView->SetEnvelope(nullptr);
    if (const WaveAudioDevice* device = Device())
        envelope_.Request(device->Wave());
    ShowLevel();
    ShowPage(PageTrimming);
}

WaveAudioDevice* TWaveWizardPage::Device() const
{
    return WaveDevice != 0 ? WaveDevices::Find(WaveDevice) : nullptr;
}

void TWaveWizardPage::ShowLevel()
{
    const WaveAudioDevice* device = Device();
    if (!device || device->Wave().Frames() == 0) {
        LabelWaveLevel->clear();
        LabelRecordLevel->clear();
        LabelQuiet->hide();
        return;
    }
    const SoundLevel level = MeasureLevel(device->Wave());
    const QString text = LevelText(level);
    LabelWaveLevel->setText(text);
    const bool quiet = level.NearlySilent();
    LabelRecordLevel->setText(quiet ? text + QLatin1Char('\n') + QString::fromUtf8(WaveMessages::kNearlySilent) : text);
    LabelQuiet->setVisible(quiet);
}

void TWaveWizardPage::SyncWaveView()
{
    WaveView->SetLength(static_cast<std::uint32_t>(std::max(0, ReadNumberOr0(WaveEditSize))));
    WaveView->SetMarkers(ReadNumberOr0(WaveEditStart), ReadNumberOr0(WaveEditEnd));
}

void TWaveWizardPage::FollowRecording()
{
    const WaveAudioDevice* device = Device();
    if (!device || device->Current() != WaveAudioDevice::Activity::Recording) {
        recordMeter_.stop();
        return;
    }
    const std::uint32_t seconds = TickSince(clock_.Now(), RecordStartTick) / 1000;
    LabelRecordTime->setText(
        QStringLiteral("Czas nagrania: %1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0')));
    // The loudest sample of the last tenth of a second, on a 60 dB scale.
    const Waveform& wave = device->Wave();
    const qint64 frames = wave.Frames();
    const SoundLevel recent = MeasureLevel(wave, frames - wave.format.sampleRate / 10, frames);
    RecordLevelMeter->setValue(std::clamp(int(std::lround(60 + recent.PeakDbfs())), 0, 60));
}

void TWaveWizardPage::FollowPlay()
{
    const WaveAudioDevice* device = Device();
    const qint64 frame = device ? device->PlayedFrame() : -1;
    if (frame < 0 || device->Wave().format.sampleRate <= 0) {
        playCursor_.stop();
        WaveView->SetPlayCursor(-1);
        return;
    }
    WaveView->SetPlayCursor(frame * 1000 / device->Wave().format.sampleRate);
}

// --- page 0 ----------------------------------------------------------------

void TWaveWizardPage::RadioWaveOtworzClick()
{
    WavePageSetup();
}

void TWaveWizardPage::EditOtworzWaveChange()
{
    WavePageSetup();
}

void TWaveWizardPage::ButtonOtworzWaveClick()
{
    const QString path = prompter_().OpenFile(OpenDialogWave);
    if (!path.isEmpty())
        EditOtworzWave->setText(path);
}

// --- page 1 ----------------------------------------------------------------

void TWaveWizardPage::MediaButtonRecordClick()
{
    MciWave::Stop(this, WaveDevice);
    // Every take starts from an empty waveform.
    std::uint32_t length = 0;
    if (MciWave::GetLength(this, WaveDevice, length))
        MciWave::Delete(this, WaveDevice, 0, length);
    MciWave::Record(this, WaveDevice);
    RecordStartTick = clock_.Now();
    LabelRecordLevel->clear();
    LabelRecordTime->show();
    RecordLevelMeter->setValue(0);
    RecordLevelMeter->show();
    FollowRecording();
    recordMeter_.start(meterIntervalMs);
    MediaButtonRecord->setEnabled(false);
    MediaButtonRecordStop->setEnabled(true);
    WaveLabelRecording->show();
    ButtonWavePrev->setEnabled(false);
    ButtonWaveNext->setEnabled(false);
    ButtonWaveRecordPlay->setEnabled(false);
}

void TWaveWizardPage::MediaButtonRecordStopClick()
{
    recordMeter_.stop();
    ButtonWavePrev->setEnabled(true);
    ButtonWaveNext->setEnabled(true);
    WaveLabelRecording->hide();
    MediaButtonRecordStop->setEnabled(false);

    // The recording runs on for 500 to 1499 ms, so the last words are not cut.
    const std::uint32_t now = clock_.Now();
    recordRunOut = TickSince(now, RecordStartTick) % 1000 + 500;
    {
        WaitCursor wait;
        waitRunOut(recordRunOut);
    }

    if (!MciWave::Stop(this, WaveDevice)) {
        MediaButtonRecordStop->setEnabled(true);
        return;
    }
    LabelRecordTime->hide();
    RecordLevelMeter->hide();
    ShowLevel();
    MediaButtonRecord->setEnabled(true);
    HasRecording = true;
    WavePageSetup();
}

void TWaveWizardPage::ButtonWaveRecordPlayClick()
{
    MciWave::Play(this, WaveDevice, 0, MciWave::kNotGiven);
}

// --- page 2 ----------------------------------------------------------------

void TWaveWizardPage::MoveStartMarker(int step)
{
    WaveEditStart->setText(QString::number(qint64{ReadNumberOr0(WaveEditStart)} + step));
    ClampStartMarker();
}

void TWaveWizardPage::ClampStartMarker()
{
    const std::optional<int> start = ReadNumber(WaveEditStart);
    if (!start)
        return;
    const std::optional<int> end = ReadNumber(WaveEditEnd);
    if (!end)
        return;
    WaveEditStart->setText(QString::number(TrimMarkers::ClampStart(*start, *end)));
}

void TWaveWizardPage::MoveEndMarker(int step)
{
    WaveEditEnd->setText(QString::number(qint64{ReadNumberOr0(WaveEditEnd)} + step));
    ClampEndMarker();
}

void TWaveWizardPage::ClampEndMarker()
{
    const std::optional<int> start = ReadNumber(WaveEditStart);
    if (!start)
        return;
    const std::optional<int> end = ReadNumber(WaveEditEnd);
    if (!end)
        return;
    const std::optional<int> length = ReadNumber(WaveEditSize);
    if (!length)
        return;
    WaveEditEnd->setText(QString::number(TrimMarkers::ClampEnd(*start, *end, *length)));
}

void TWaveWizardPage::WaveEditStartExit()
{
    const std::optional<int> start = ReadNumber(WaveEditStart);
    if (!start)
        return;
    const std::optional<int> end = ReadNumber(WaveEditEnd);
    if (!end)
        return;
    if (*start > *end) {
        Show(WaveMessages::kStartAfterEnd);
        WaveEditStart->setText(WaveEditEnd->text());
    }
}

void TWaveWizardPage::WaveEditEndExit()
{
    const std::optional<int> start = ReadNumber(WaveEditStart);
    if (!start)
        return;
    const std::optional<int> end = ReadNumber(WaveEditEnd);
    if (!end)
        return;
    if (*start > *end) {
        Show(WaveMessages::kEndBeforeStart);
        WaveEditEnd->setText(WaveEditStart->text());
    }
    const std::optional<int> endNow = ReadNumber(WaveEditEnd);
    if (!endNow)
        return;
    const std::optional<int> length = ReadNumber(WaveEditSize);
    if (!length)
        return;
    if (*endNow > *length)
        WaveEditEnd->setText(WaveEditSize->text());
}

void TWaveWizardPage::WaveButtonPlayClick()
{
    RangePlaying = true;
    const std::optional<int> start = ReadNumber(WaveEditStart);
    if (!start)
        return;
    const std::optional<int> end = ReadNumber(WaveEditEnd);
    if (!end)
        return;
    int from = *start;
    if (!MediaRadioButtonPlayStart->isChecked()) {
        // Only the last five seconds, never before the start marker.
        from = static_cast<int>(TrimMarkers::LastFiveSecondsFrom(*start, *end));
    }
    if (TrimMarkers::Empty(from, *end)) {
        // An empty range: nothing to hear, so nothing to repeat either.
        RangePlaying = false;
        MciWave::Stop(this, WaveDevice);
        return;
    }
    MciWave::Play(this, WaveDevice, static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(*end));
    FollowPlay();
    playCursor_.start(cursorIntervalMs);
}

void TWaveWizardPage::WaveButtonStopClick()
{
    RangePlaying = false;
    MciWave::Stop(this, WaveDevice);
}

void TWaveWizardPage::OnMciNotify(std::uint32_t outcome, std::uint32_t device)
{
    if (outcome == MCI_NOTIFY_SUCCESSFUL && RangePlaying && CheckBoxRepeat->isChecked()
        && WaveNotebook->currentIndex() == PageTrimming) {
        // The repeat always covers the whole marked range.
        const std::optional<int> start = ReadNumber(WaveEditStart);
        if (!start)
            return;
        const std::optional<int> end = ReadNumber(WaveEditEnd);
        if (!end)
            return;
        if (!TrimMarkers::Empty(*start, *end)) {
            MciWave::Play(this, device, static_cast<std::uint32_t>(*start), static_cast<std::uint32_t>(*end));
            playCursor_.start(cursorIntervalMs);
            return;
        }
    }
    RangePlaying = false;
}

void TWaveWizardPage::WaveViewHandleDragged(TWaveformView::Handle handle, qint64 ms)
{
    // Placed where it was dropped, then bound as a step would be.
    if (handle == TWaveformView::Handle::Start) {
        WaveEditStart->setText(QString::number(ms));
        ClampStartMarker();
    } else {
        WaveEditEnd->setText(QString::number(ms));
        ClampEndMarker();
    }
}

void TWaveWizardPage::WaveViewHandleStepped(TWaveformView::Handle handle, int step)
{
    if (handle == TWaveformView::Handle::Start)
        MoveStartMarker(step);
    else
        MoveEndMarker(step);
}

void TWaveWizardPage::WaveButtonCutClick()
{
    if (Show(WaveMessages::kCut) != Prompter::Yes)
        return;
    const std::optional<int> length = ReadNumber(WaveEditSize);
    if (!length)
        return;
    const std::optional<int> end = ReadNumber(WaveEditEnd);
    if (!end)
        return;
    // The tail first, while the positions still refer to the uncut message.
    if (!MciWave::Delete(this, WaveDevice, static_cast<std::uint32_t>(*end), static_cast<std::uint32_t>(*length)))
        return;
    const std::optional<int> start = ReadNumber(WaveEditStart);
    if (!start)
        return;
    MciWave::Delete(this, WaveDevice, 0, static_cast<std::uint32_t>(*start));
    ShowWaveLength();
}

// --- page 3 ----------------------------------------------------------------

void TWaveWizardPage::ScrollBarLevelChange()
{
    LabelLevel->setText(QString::asprintf("+%i db", ScrollBarLevel->value()));
}

void TWaveWizardPage::TestGain(bool loop)
{
    ButtonWavePrev->setEnabled(false);
    ButtonWaveNext->setEnabled(false);
    bool built = false;
    {
        ChainLock lock(*this);
        WaitCursor wait;
        built = chain_.BuildVoiceFile(WaveDevice, ScrollBarLevel->value(), QString());
    }
    ButtonWavePrev->setEnabled(true);
    ButtonWaveNext->setEnabled(true);
    if (built) {
        player_.Play(chain_.files.TestFile, loop);
        WaveButtonTestLevelStop->setEnabled(true);
    } else if (!chain_.InterruptRequested()) {
        Show(WaveMessages::kTestFailed);
    }
}

void TWaveWizardPage::WaveButtonTestLevelStopClick()
{
    player_.Stop();
}

// --- page 4 ----------------------------------------------------------------

void TWaveWizardPage::WaveButtonSaveClick()
{
    const QString chosen = prompter_().SaveFile(SaveDialogWave);
    if (chosen.isEmpty())
        return;
    // Always a WAV file, and named so.
    const QString path = VoiceChain::WithWavExtension(chosen);
    bool saved = false;
    {
        ChainLock lock(*this);
        WaitCursor wait;
        saved = chain_.BuildVoiceFile(WaveDevice, ScrollBarLevel->value(), path);
    }
    // Closing the window stopped it: nobody is left to tell.
    if (!saved && chain_.InterruptRequested())
        return;
    Show(saved ? WaveMessages::kSaved : WaveMessages::kSaveFailed);
}
