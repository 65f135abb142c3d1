/*
 * Steers a voice message through the source, recording, trimming, gain and saving pages. Handlers
 * change state_ and publish it; Next and Prev first move the page, then WavePageSetup works out
 * which buttons are on. The sound sits in the device numbered state_.device, and TestGain and Save
 * hand that device and the chosen level to job_. Message boxes and the recording's run-out turn an
 * event loop inside a handler, so state_ can change during those calls. Timers drive the recording
 * meter and the play cursor until their handlers find nothing left to follow.
 */
#include "Wave_wizard_control.h"

#include "Translations.h"
#include "Wave_audio.h"
#include "Wave_level.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <utility>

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

} // namespace

// The wait cursor while a tool runs or the recording runs out.
class WaveWizardControl::WaitCursor final
{
public:
    explicit WaitCursor(WaveWizardControl& control) : control_(control)
    {
        // A count and not a flag, so that cursors can nest and the wait ends with the outermost
        // one.
        ++control_.state_.busy;
        control_.Publish();
    }
    ~WaitCursor()
    {
        --control_.state_.busy;
        control_.Publish();
    }
    Q_DISABLE_COPY_MOVE(WaitCursor)

private:
    WaveWizardControl& control_;
};

// Holds the chain controls off for the length of a chain and gives them
// back as they were.
class WaveWizardControl::ChainLock final
{
public:
    explicit ChainLock(WaveWizardControl& control) : control_(control), before_(control.state_)
    {
        // before_ already holds the buttons as they were. The flag must be set first, because
        // KeepChainControlsOff does nothing without it. It is not a count, so two locks must not
        // overlap.
        control_.chainBusy_ = true;
        control_.KeepChainControlsOff();
        control_.Publish();
    }
    ~ChainLock()
    {
        control_.chainBusy_ = false;
        WaveWizardState& state = control_.state_;
        // Just these four are put back, so anything else that changed during the chain, such as
        // the level, stays. A button that was off when the lock was taken comes back off.
        state.prevEnabled = before_.prevEnabled;
        state.nextEnabled = before_.nextEnabled;
        state.testEnabled = before_.testEnabled;
        state.saveEnabled = before_.saveEnabled;
        control_.Publish();
    }
    Q_DISABLE_COPY_MOVE(ChainLock)

private:
    WaveWizardControl& control_;
    const WaveWizardState before_;
};

WaveWizardControl::WaveWizardControl(const TickClock& clock, const QString& soxProgram,
                                     const QString& decoderProgram, std::function<Prompter&()> prompter,
                                     QObject* window)
    : applicationTitle(QCoreApplication::applicationName()), clock_(clock), window_(window ? window : this),
      prompter_(std::move(prompter)), chain_(clock, soxProgram, decoderProgram)
{
    // A local event loop lets timers and painting go on during the wait, where a plain sleep would
    // freeze the page.
    waitRunOut = [](std::uint32_t ms) {
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>(ms), &loop, &QEventLoop::quit);
        loop.exec();
    };
    OpenDialogWave.filter = QCoreApplication::translate("TWaveWizardPage", "Pliki dźwiękowe WAV (*.wav);;Pliki dźwiękowe MP3 (*.mp3)");
    OpenDialogWave.defaultSuffix = QStringLiteral("wav");
    SaveDialogWave.filter = QCoreApplication::translate("TWaveWizardPage", "Pliki dźwiękowe (*.wav)");
    SaveDialogWave.defaultSuffix = QStringLiteral("wav");
    SaveDialogWave.confirmOverwrite = false;  // saving again to the same file is routine
    state_.levelText = QCoreApplication::translate("TWaveWizardPage", "0 dB");

    connect(&range_, &TrimRange::startAfterEnd, this, [this] { Show(WaveMessages::StartAfterEnd()); });
    connect(&range_, &TrimRange::endBeforeStart, this, [this] { Show(WaveMessages::EndBeforeStart()); });
    // The picture arrives some time after ShowWaveLength asked for it, so the page has to be
    // published again.
    connect(&envelope_, &EnvelopeWorker::ready, this, [this](std::shared_ptr<const WaveEnvelope> envelope) {
        state_.envelope = std::move(envelope);
        Publish();
    });
    connect(&recordMeter_, &QTimer::timeout, this, &WaveWizardControl::FollowRecording);
    connect(&playCursor_, &QTimer::timeout, this, &WaveWizardControl::FollowPlay);
}

WaveWizardControl::~WaveWizardControl()
{
    FormDestroy();
}

void WaveWizardControl::WindowClosing()
{
    // Ends what is running but leaves closing the device and deleting the files to FormDestroy. A
    // job that comes back as Interrupted is passed over by the handlers without a message.
    chain_.Interrupt();
    player_.Stop();
    MciWave::Stop(window_, state_.device);
}

void WaveWizardControl::FormDestroy()
{
    // The order matters: work that may still use the device or the files ends first, the player
    // stops before its test file is deleted, and the files go last. A device that fails to close
    // keeps its number.
    chain_.Interrupt();
    envelope_.Cancel();
    recordMeter_.stop();
    playCursor_.stop();
    player_.Stop();
    if (state_.device != 0 && MciWave::Close(window_, state_.device))
        state_.device = 0;
    chain_.DeleteAll();
}

// --- helpers ---------------------------------------------------------------

void WaveWizardControl::Publish()
{
    Q_EMIT changed();
}

// A message box runs its own event loop: the page shows the state as it is
// before the box opens.
Prompter::Button WaveWizardControl::Show(const WaveMessage& message)
{
    Publish();
    return prompter_().Ask(message.text, message.caption, message.icon,
                           message.question ? (Prompter::Yes | Prompter::No) : Prompter::Ok,
                           message.question ? Prompter::No : Prompter::Ok);
}

void WaveWizardControl::ReportNotANumber(const QString& text)
{
    Publish();
    prompter_().Ask(WaveMessages::NotANumber().arg(text), applicationTitle, Prompter::Icon::Error, Prompter::Ok,
                    Prompter::Ok);
}

void WaveWizardControl::ShowPage(int page)
{
    // Changes the page number alone; the buttons follow when Next or Prev calls WavePageSetup.
    state_.page = page;
}

// While a chain of tools runs, the controls that could start another one,
// or pull the device and the temporary files from under it, are off.
void WaveWizardControl::KeepChainControlsOff()
{
    // WavePageSetup calls this after its own choices, so a page set up during a chain cannot
    // switch these buttons back on.
    if (!chainBusy_)
        return;
    state_.prevEnabled = false;
    state_.nextEnabled = false;
    state_.testEnabled = false;
    state_.saveEnabled = false;
}

bool WaveWizardControl::event(QEvent* event)
{
    // Device notifications stop here. Other events must reach QObject, which also delivers queued
    // signals.
    if (event->type() == MciNotifyEvent::EventType()) {
        const auto* notify = static_cast<MciNotifyEvent*>(event);
        OnMciNotify(notify->outcome, notify->device);
        return true;
    }
    return QObject::event(event);
}

WaveAudioDevice* WaveWizardControl::Device() const
{
    // Looked up afresh on each call and possibly null, so callers test the result and do not keep
    // it over a close or a new open.
    return state_.device != 0 ? WaveDevices::Find(state_.device) : nullptr;
}

// --- wizard ----------------------------------------------------------------

void WaveWizardControl::WavePageSetup()
{
    WaveWizardState& s = state_;
    switch (s.page) {
    case PageSource: {
        const bool open = s.openFile;
        s.sourceEnabled = open;
        s.prevEnabled = false;
        // With a file chosen as the source, Next stays off until there is a path.
        s.nextEnabled = s.newMessage || (open && !s.sourcePath.isEmpty());
        break;
    }
    case PageRecording:
        s.prevEnabled = true;
        s.nextEnabled = s.hasRecording;
        s.recordPlayEnabled = s.hasRecording;
        break;
    case PageTrimming:
    case PageGain:
        s.prevEnabled = true;
        s.nextEnabled = true;
        break;
    // The saving page has no case of its own and keeps the buttons of the page before it.
    default:
        break;
    }
    KeepChainControlsOff();
    Publish();
}

void WaveWizardControl::Next()
{
    // NextStep can return early when the user declines or a step fails; the buttons are worked out
    // again either way.
    NextStep();
    WavePageSetup();
}

void WaveWizardControl::Prev()
{
    PrevStep();
    WavePageSetup();
}

void WaveWizardControl::ChooseSource(bool newMessage, bool openFile)
{
    // Stores the choice without publishing it; sourceEnabled and nextEnabled follow at the next
    // WavePageSetup.
    state_.newMessage = newMessage;
    state_.openFile = openFile;
}

void WaveWizardControl::SetSourcePath(const QString& path)
{
    state_.sourcePath = path;
}

void WaveWizardControl::BrowseSource()
{
    Publish();
    const QString path = prompter_().OpenFile(OpenDialogWave);
    if (path.isEmpty())
        return;
    // The page's box takes the path, and its change refreshes the page.
    state_.sourcePath = path;
    Publish();
}

void WaveWizardControl::NextStep()
{
    WaveWizardState& s = state_;
    switch (s.page) {
    case PageSource:
        if (s.newMessage) {
            // state_.device holds one number, so the old device must be closed before the new
            // number overwrites it.
            if (s.device != 0)
                MciWave::Close(window_, s.device);
            s.device = MciWave::Open(window_, QString());
            // A new recording has not been through the decoder, so ShowLevel must not print an
            // earlier file's count.
            decoderClipped_ = 0;
            if (s.device == 0)
                Show(WaveMessages::CannotCreate());
            MciWave::SetRecordFormat(window_, s.device);
            s.hasRecording = false;
            s.recordEnabled = true;
            s.recordStopEnabled = false;
            ShowPage(PageRecording);
        } else {
            // Decoding holds Next and the chain controls and says so on the page.
            std::optional<ChainLock> lock;
            std::optional<WaitCursor> wait;
            // Copied once, so that opening and the NeedsDecoding test below speak of the same file
            // even if sourcePath changes meanwhile.
            const QString source = s.sourcePath;
            const VoiceJob::Result opened = job_.Open(window_, source, s.device, [&](bool decoding) {
                if (decoding) {
                    // Next goes off before the lock copies the state, so the lock will give it
                    // back off.
                    s.nextEnabled = false;
                    s.decodingShown = true;
                    lock.emplace(*this);
                    wait.emplace(*this);
                } else {
                    // Undone in reverse order. Next is switched on after the lock is gone, because
                    // the lock's release would overwrite it.
                    wait.reset();
                    lock.reset();
                    s.decodingShown = false;
                    s.nextEnabled = true;
                }
                Publish();
            });
            if (opened.outcome == VoiceJob::Outcome::CannotDecode || opened.outcome == VoiceJob::Outcome::DiskFull) {
                Show(WaveMessages::WithReason(WaveMessages::CannotDecode(), WaveMessages::Reason(opened)));
                return;
            }
            // Must be set before ShowWaveLength, whose ShowLevel prints it. A file that needed no
            // decoding gets 0, since lastDecode may still describe an earlier one.
            decoderClipped_ = VoiceJob::NeedsDecoding(source) ? chain_.lastDecode.clipped : 0;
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
        MciWave::Stop(window_, s.device);
        const std::optional<bool> moved = range_.MarkersMoved();
        // No answer keeps the user on this page. Moved markers lead to a question first, because
        // they change nothing in the sound until Cut is used.
        if (!moved)
            return;
        if (*moved && Show(WaveMessages::Trimming()) != Prompter::Yes)
            return;
        s.testStopEnabled = false;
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
        // The device is closed before the temporary files are deleted. If closing fails, the
        // number stays and the next new recording tries to close it again.
        if (s.device != 0 && MciWave::Close(window_, s.device))
            s.device = 0;
        chain_.DeleteTempFiles();
        ShowPage(PageSource);
        break;
    default:
        break;
    }
}

void WaveWizardControl::PrevStep()
{
    switch (state_.page) {
    case PageRecording:
        // Going back stops the device without closing it, so the sound is still there when the
        // user returns.
        MciWave::Stop(window_, state_.device);
        ShowPage(PageSource);
        break;
    case PageTrimming:
        MciWave::Stop(window_, state_.device);
        ShowPage(state_.newMessage ? PageRecording : PageSource);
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

void WaveWizardControl::ShowWaveLength()
{
    std::uint32_t length = 0;
    // Without a length nothing changes, the page included, so NextStep then leaves the wizard
    // where it was.
    if (!MciWave::GetLength(window_, state_.device, length))
        return;
    const WaveAudioDevice* device = Device();
    range_.Reset(length, device ? device->Wave().format.sampleRate : 0);
    // The message changed (opened, recorded or cut): its picture and level anew.
    state_.envelope.reset();
    // The old picture is gone by now, so it is not shown for the new sound while the worker
    // computes the next one.
    if (device)
        envelope_.Request(device->Wave());
    ShowLevel();
    ShowPage(PageTrimming);
    Publish();
}

// The level of the message in the device, on the pages that show it.
void WaveWizardControl::ShowLevel()
{
    // Scans the whole waveform on the calling thread and publishes nothing; ShowWaveLength and
    // RecordStop see to that afterwards. With no device or no frames the texts are cleared, so
    // that an old level does not linger.
    const WaveAudioDevice* device = Device();
    if (!device || device->Wave().Frames() == 0) {
        state_.waveLevel.clear();
        state_.recordLevel.clear();
        state_.quietShown = false;
        return;
    }
    const SoundLevel level = MeasureLevel(device->Wave());
    QString text = LevelText(level);
    if (decoderClipped_ > 0)
        text += QStringLiteral("; ") + WaveMessages::DecoderClipped(decoderClipped_);
    state_.waveLevel = text;
    const bool quiet = level.NearlySilent();
    state_.recordLevel = quiet ? text + QLatin1Char('\n') + WaveMessages::NearlySilent() : text;
    state_.quietShown = quiet;
}

void WaveWizardControl::FollowRecording()
{
    const WaveAudioDevice* device = Device();
    if (!device || device->Current() != WaveAudioDevice::Activity::Recording) {
        recordMeter_.stop();
        return;
    }
    // For example, 125300 ms gives 125 seconds, shown as 2:05.
    const std::uint32_t seconds = TickSince(clock_.Now(), state_.recordStartTick) / 1000;
    state_.recordTime = QCoreApplication::translate("TWaveWizardPage", "Czas nagrania: %1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    // The loudest sample of the last tenth of a second, on a 60 dB scale.
    const Waveform& wave = device->Wave();
    const qint64 frames = wave.Frames();
    // At 44100 Hz this covers the last 4410 frames. Early in a recording the start is negative,
    // and MeasureLevel moves it to 0.
    const SoundLevel recent = MeasureLevel(wave, frames - wave.format.sampleRate / 10, frames);
    // A peak of half full scale is -6.0 dBFS and gives 54; silence at -120 would give -60 and is
    // held to 0.
    state_.meter = std::clamp(int(std::lround(60 + recent.PeakDbfs())), 0, 60);
    Publish();
}

void WaveWizardControl::FollowPlay()
{
    const WaveAudioDevice* device = Device();
    const qint64 frame = device ? device->PlayedFrame() : -1;
    const qint64 ms = frame < 0 ? -1 : range_.MsAt(frame);
    // A negative value means there is no position to show, so the cursor is hidden and the timer
    // stops itself until a play starts it again.
    if (ms < 0) {
        playCursor_.stop();
        state_.playCursor = -1;
        Publish();
        return;
    }
    state_.playCursor = ms;
    Publish();
}

// --- page 1 ----------------------------------------------------------------

void WaveWizardControl::Record()
{
    WaveWizardState& s = state_;
    MciWave::Stop(window_, s.device);
    // Every take starts from an empty waveform.
    std::uint32_t length = 0;
    if (MciWave::GetLength(window_, s.device, length))
        MciWave::Delete(window_, s.device, 0, length);
    MciWave::Record(window_, s.device);
    // The error is read right after Record, before another call could replace it. The earlier take
    // is already deleted here, so hasRecording goes off too, and with it Next and the play button.
    if (s.device != 0 && MciWave::LastError() == kWaveErrNoInput) {
        // Nothing would be recorded: say so instead of showing "Nagrywanie".
        s.hasRecording = false;
        s.recordLevel = WaveMessages::NoMicrophoneText();
        WavePageSetup();
        Show(WaveMessages::NoMicrophone());
        return;
    }
    // Must be set before FollowRecording, which counts the time from it. That direct call fills in
    // the time and the meter without waiting for the first timer tick.
    s.recordStartTick = clock_.Now();
    s.recordLevel.clear();
    s.recordTimeShown = true;
    s.meter = 0;
    s.meterShown = true;
    FollowRecording();
    recordMeter_.start(meterIntervalMs);
    s.recordEnabled = false;
    s.recordStopEnabled = true;
    s.recordingShown = true;
    s.prevEnabled = false;
    s.nextEnabled = false;
    s.recordPlayEnabled = false;
    Publish();
}

void WaveWizardControl::RecordStop()
{
    WaveWizardState& s = state_;
    recordMeter_.stop();
    s.prevEnabled = true;
    s.nextEnabled = true;
    s.recordingShown = false;
    s.recordStopEnabled = false;

    // The recording runs on for 500 to 1499 ms, so the last words are not cut.
    const std::uint32_t now = clock_.Now();
    // A recording stopped at 12300 ms leaves a remainder of 300 and runs on for 800 ms.
    s.recordRunOut = TickSince(now, s.recordStartTick) % 1000 + 500;
    Publish();
    {
        WaitCursor wait(*this);
        waitRunOut(s.recordRunOut);
    }

    // If the device does not stop, the stop button comes back so that the user can try again.
    if (!MciWave::Stop(window_, s.device)) {
        s.recordStopEnabled = true;
        Publish();
        return;
    }
    s.recordTimeShown = false;
    s.meterShown = false;
    ShowLevel();
    s.recordEnabled = true;
    // Must be set before WavePageSetup, which switches Next and the play button by it.
    s.hasRecording = true;
    WavePageSetup();
}

void WaveWizardControl::RecordPlay()
{
    MciWave::Play(window_, state_.device, 0, MciWave::kNotGiven);
}

// --- page 2 ----------------------------------------------------------------

void WaveWizardControl::PlayRange(bool lastSeconds)
{
    state_.rangePlaying = true;
    const std::optional<TrimRange::Span> span = range_.PlaySpan(lastSeconds);
    if (!span)
        return;
    if (span->Empty()) {
        // Nothing to hear, so nothing to repeat either.
        state_.rangePlaying = false;
        MciWave::Stop(window_, state_.device);
        return;
    }
    MciWave::Play(window_, state_.device, static_cast<std::uint32_t>(span->from), static_cast<std::uint32_t>(span->to));
    // Shows the cursor at once. The timer is started after this call, because FollowPlay may stop
    // it.
    FollowPlay();
    playCursor_.start(cursorIntervalMs);
}

void WaveWizardControl::StopRange()
{
    // Cleared before the stop, so a notification that follows finds nothing to repeat.
    state_.rangePlaying = false;
    MciWave::Stop(window_, state_.device);
}

void WaveWizardControl::OnMciNotify(std::uint32_t outcome, std::uint32_t device)
{
    // A play that reached its end starts again while repeat is on and the trimming page is up, so
    // switching repeat off lets the current round finish. Other outcomes, or an end that arrives
    // on another page, fall through and clear the flag.
    if (outcome == MCI_NOTIFY_SUCCESSFUL && state_.rangePlaying && state_.repeat && state_.page == PageTrimming) {
        // The repeat always covers the whole marked range.
        const std::optional<TrimRange::Span> span = range_.PlaySpan(false);
        if (!span)
            return;
        if (!span->Empty()) {
            MciWave::Play(window_, device, static_cast<std::uint32_t>(span->from), static_cast<std::uint32_t>(span->to));
            // FollowPlay may have stopped the timer between the end of the last round and this
            // notification.
            playCursor_.start(cursorIntervalMs);
            return;
        }
    }
    state_.rangePlaying = false;
}

void WaveWizardControl::Cut()
{
    if (Show(WaveMessages::Cut()) != Prompter::Yes)
        return;
    // The length has to be readable too, though the cut itself uses just the start and the end. A
    // missing value ends the handler before the sound is touched.
    const TrimRange::Value length = range_.Read(TrimRange::Field::Length);
    if (!length)
        return;
    const TrimRange::Value end = range_.Read(TrimRange::Field::End);
    if (!end)
        return;
    const TrimRange::Value start = range_.Read(TrimRange::Field::Start);
    if (!start)
        return;
    const VoiceJob::Result cut = VoiceJob::Cut(window_, state_.device, *start, *end);
    if (cut.outcome == VoiceJob::Outcome::EmptyRange)
        Show(WaveMessages::EmptyRange());
    if (!cut.Ok())
        return;
    ShowWaveLength();
}

// --- page 3 ----------------------------------------------------------------

void WaveWizardControl::SetLevel(int level)
{
    // The level is just stored here; TestGain and Save pass it to Make.
    state_.level = level;
    state_.levelText = QCoreApplication::translate("TWaveWizardPage", "+%1 dB").arg(level);
    Publish();
}

void WaveWizardControl::TestGain(bool loop)
{
    // Switched off before the lock is taken, so the lock gives them back off and the lines after
    // it switch them on, whatever the outcome.
    state_.prevEnabled = false;
    state_.nextEnabled = false;
    VoiceJob::Result built;
    {
        // This scope ends both guards before the result is shown, so a message box does not open
        // under the wait cursor or with the chain controls held off.
        ChainLock lock(*this);
        WaitCursor wait(*this);
        built = job_.Make(state_.device, state_.level, QString());
    }
    state_.prevEnabled = true;
    state_.nextEnabled = true;
    // On success the player takes the built sound from chain_.files.TestFile. Each failure gets a
    // message of its own or one with the reason, except an interrupted job, which ends quietly.
    if (built.Ok()) {
        player_.Play(chain_.files.TestFile, loop);
        state_.testStopEnabled = true;
        Publish();
    } else if (built.outcome == VoiceJob::Outcome::EmptyMessage) {
        Show(WaveMessages::EmptyMessage());
    } else if (built.outcome == VoiceJob::Outcome::TooShort) {
        Show(WaveMessages::TooShort());
    } else if (built.outcome != VoiceJob::Outcome::Interrupted) {
        Show(WaveMessages::WithReason(WaveMessages::TestFailed(), WaveMessages::Reason(built)));
    }
    Publish();
}

void WaveWizardControl::TestStop()
{
    player_.Stop();
}

// --- page 4 ----------------------------------------------------------------

void WaveWizardControl::Save()
{
    Publish();
    const QString chosen = prompter_().SaveFile(SaveDialogWave);
    if (chosen.isEmpty())
        return;
    // Always a WAV file, and named so; a device keeps its name and is refused.
    const QString path = VoiceJob::OutputName(chosen);
    // The file this message came from is replaced only when the user says so.
    bool replaceSource = false;
    // Just IsInput is settled here, by a question. Other outcomes of the check do not stop the
    // save at this point; a failure that Make reports is turned into a message at the end.
    if (job_.CheckDestination(path).outcome == VoiceJob::Outcome::IsInput) {
        if (Show(WaveMessages::ReplaceSource(path)) != Prompter::Yes)
            return;
        replaceSource = true;
    }
    VoiceJob::Result saved;
    {
        ChainLock lock(*this);
        WaitCursor wait(*this);
        // The device and the level as they are now, after the question.
        saved = job_.Make(state_.device, state_.level, path, replaceSource);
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
