#include "Wave_wizard.h"

#include "Translations.h"
#include "Wave_level.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

// The wizard's behaviour: its steps, its handlers and what the pages show.

namespace {

// "Szczyt: -3,1 dBFS, próbek przesterowanych: 0", the numbers
// written the way the language shown writes them.
QString LevelText(const SoundLevel& level)
{
    const QLocale numbers = ChosenLocale();
    return QCoreApplication::translate("TWaveWizardPage", "Szczyt: %1 dBFS, próbek przesterowanych: %2")
        .arg(numbers.toString(level.PeakDbfs(), 'f', 1), numbers.toString(level.clipped));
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

TWaveWizardPage::~TWaveWizardPage()
{
    FormDestroy();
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
    return prompter_().Ask(message.text, message.caption, message.icon,
                           message.question ? (Prompter::Yes | Prompter::No) : Prompter::Ok,
                           message.question ? Prompter::No : Prompter::Ok);
}

void TWaveWizardPage::ReportNotANumber(const QLineEdit* box)
{
    prompter_().Ask(WaveMessages::NotANumber().arg(box->text()), applicationTitle,
                    Prompter::Icon::Error, Prompter::Ok, Prompter::Ok);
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

int TWaveWizardPage::CurrentPage() const
{
    return WaveNotebook->currentIndex();
}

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
            decoderClipped_ = 0;
            if (WaveDevice == 0)
                Show(WaveMessages::CannotCreate());
            MciWave::SetRecordFormat(this, WaveDevice);
            HasRecording = false;
            MediaButtonRecord->setEnabled(true);
            MediaButtonRecordStop->setEnabled(false);
            ShowPage(PageRecording);
        } else {
            // Decoding holds Next and the chain controls and says so on the page.
            std::optional<ChainLock> lock;
            std::optional<WaitCursor> wait;
            const VoiceJob::Result opened =
                job_.Open(this, EditOtworzWave->text(), WaveDevice, [&](bool decoding) {
                    if (decoding) {
                        ButtonWaveNext->setEnabled(false);
                        LabelDcoding->show();
                        lock.emplace(*this);
                        wait.emplace();
                    } else {
                        wait.reset();
                        lock.reset();
                        LabelDcoding->hide();
                        ButtonWaveNext->setEnabled(true);
                    }
                });
            if (opened.outcome == VoiceJob::Outcome::CannotDecode || opened.outcome == VoiceJob::Outcome::DiskFull) {
                Show(WaveMessages::WithReason(WaveMessages::CannotDecode(), WaveMessages::Reason(opened)));
                return;
            }
            decoderClipped_ = VoiceJob::NeedsDecoding(EditOtworzWave->text()) ? chain_.lastDecode.clipped : 0;
            if (opened.outcome == VoiceJob::Outcome::Interrupted)
                return;
            if (opened.outcome == VoiceJob::Outcome::CannotOpen)
                Show(WaveMessages::CannotOpen());
            ShowWaveLength();
        }
        break;
    case PageRecording:
        ShowWaveLength();
        break;
    case PageTrimming: {
        MciWave::Stop(this, WaveDevice);
        const std::optional<bool> moved = range_.MarkersMoved();
        if (!moved)
            return;
        if (*moved && Show(WaveMessages::Trimming()) != Prompter::Yes)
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
        if (Show(WaveMessages::StartOver()) != Prompter::Yes)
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
    const WaveAudioDevice* device = Device();
    range_.Reset(length, device ? device->Wave().format.sampleRate : 0);
    // The message changed (opened, recorded or cut): its picture and level anew.
    WaveView->SetEnvelope(nullptr);
    if (device)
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
    QString text = LevelText(level);
    if (decoderClipped_ > 0)
        text += QStringLiteral("; ") + WaveMessages::DecoderClipped(decoderClipped_);
    LabelWaveLevel->setText(text);
    const bool quiet = level.NearlySilent();
    LabelRecordLevel->setText(quiet ? text + QLatin1Char('\n') + WaveMessages::NearlySilent()
                                    : text);
    LabelQuiet->setVisible(quiet);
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
        tr("Czas nagrania: %1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0')));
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
    const qint64 ms = frame < 0 ? -1 : range_.MsAt(frame);
    if (ms < 0) {
        playCursor_.stop();
        WaveView->SetPlayCursor(-1);
        return;
    }
    WaveView->SetPlayCursor(ms);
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
    if (WaveDevice != 0 && MciWave::LastError() == kWaveErrNoInput) {
        // Nothing would be recorded: say so instead of showing "Nagrywanie".
        HasRecording = false;
        LabelRecordLevel->setText(WaveMessages::NoMicrophoneText());
        WavePageSetup();
        Show(WaveMessages::NoMicrophone());
        return;
    }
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

void TWaveWizardPage::WaveEditStartExit()
{
    range_.LeaveStartMarker();
}

void TWaveWizardPage::WaveEditEndExit()
{
    range_.LeaveEndMarker();
}

void TWaveWizardPage::WaveButtonPlayClick()
{
    RangePlaying = true;
    const std::optional<TrimRange::Span> span = range_.PlaySpan(!MediaRadioButtonPlayStart->isChecked());
    if (!span)
        return;
    if (span->Empty()) {
        // Nothing to hear, so nothing to repeat either.
        RangePlaying = false;
        MciWave::Stop(this, WaveDevice);
        return;
    }
    MciWave::Play(this, WaveDevice, static_cast<std::uint32_t>(span->from), static_cast<std::uint32_t>(span->to));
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
        const std::optional<TrimRange::Span> span = range_.PlaySpan(false);
        if (!span)
            return;
        if (!span->Empty()) {
            MciWave::Play(this, device, static_cast<std::uint32_t>(span->from), static_cast<std::uint32_t>(span->to));
            playCursor_.start(cursorIntervalMs);
            return;
        }
    }
    RangePlaying = false;
}

void TWaveWizardPage::WaveButtonCutClick()
{
    if (Show(WaveMessages::Cut()) != Prompter::Yes)
        return;
    const TrimRange::Value length = range_.Read(TrimRange::Field::Length);
    if (!length)
        return;
    const TrimRange::Value end = range_.Read(TrimRange::Field::End);
    if (!end)
        return;
    const TrimRange::Value start = range_.Read(TrimRange::Field::Start);
    if (!start)
        return;
    const VoiceJob::Result cut = VoiceJob::Cut(this, WaveDevice, *start, *end);
    if (cut.outcome == VoiceJob::Outcome::EmptyRange)
        Show(WaveMessages::EmptyRange());
    if (!cut.Ok())
        return;
    ShowWaveLength();
}

// --- page 3 ----------------------------------------------------------------

void TWaveWizardPage::ScrollBarLevelChange()
{
    LabelLevel->setText(tr("+%1 dB").arg(ScrollBarLevel->value()));
}

void TWaveWizardPage::TestGain(bool loop)
{
    ButtonWavePrev->setEnabled(false);
    ButtonWaveNext->setEnabled(false);
    VoiceJob::Result built;
    {
        ChainLock lock(*this);
        WaitCursor wait;
        built = job_.Make(WaveDevice, ScrollBarLevel->value(), QString());
    }
    ButtonWavePrev->setEnabled(true);
    ButtonWaveNext->setEnabled(true);
    if (built.Ok()) {
        player_.Play(chain_.files.TestFile, loop);
        WaveButtonTestLevelStop->setEnabled(true);
    } else if (built.outcome == VoiceJob::Outcome::EmptyMessage) {
        Show(WaveMessages::EmptyMessage());
    } else if (built.outcome == VoiceJob::Outcome::TooShort) {
        Show(WaveMessages::TooShort());
    } else if (built.outcome != VoiceJob::Outcome::Interrupted) {
        Show(WaveMessages::WithReason(WaveMessages::TestFailed(), WaveMessages::Reason(built)));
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
    // Always a WAV file, and named so; a device keeps its name and is refused.
    const QString path = VoiceJob::OutputName(chosen);
    // The file this message came from is replaced only when the user says so.
    bool replaceSource = false;
    if (job_.CheckDestination(path).outcome == VoiceJob::Outcome::IsInput) {
        if (Show(WaveMessages::ReplaceSource(path)) != Prompter::Yes)
            return;
        replaceSource = true;
    }
    VoiceJob::Result saved;
    {
        ChainLock lock(*this);
        WaitCursor wait;
        // The device and the level as they are now, after the question.
        saved = job_.Make(WaveDevice, ScrollBarLevel->value(), path, replaceSource);
    }
    // Closing the window stopped it: nobody is left to tell.
    if (saved.outcome == VoiceJob::Outcome::Interrupted)
        return;
    if (saved.Ok())
        Show(WaveMessages::Saved());
    else if (saved.outcome == VoiceJob::Outcome::EmptyMessage)
        Show(WaveMessages::EmptyMessage());
    else if (saved.outcome == VoiceJob::Outcome::TooShort)
        Show(WaveMessages::TooShort());
    else
        Show(WaveMessages::WithReason(WaveMessages::SaveFailed(), WaveMessages::Reason(saved)));
}
