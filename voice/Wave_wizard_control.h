#pragma once

#include "Mci_wave.h"
#include "Prompter.h"
#include "Sound_player.h"
#include "Tick_clock.h"
#include "Trim_range.h"
#include "Voice_chain.h"
#include "Voice_job.h"
#include "Wave_envelope.h"
#include "Wave_messages.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class WaveAudioDevice;

// What the voice-message wizard shows, as one value: the page, which
// controls are live, what is shown or hidden, the texts and the meter. The
// page renders exactly this and nothing else.
struct WaveWizardState final
{
    enum Page { PageSource = 0, PageRecording = 1, PageTrimming = 2, PageGain = 3, PageSaving = 4 };

    int page = PageSource;

    // The person's choices on the source page.
    bool newMessage = true;
    bool openFile = false;
    QString sourcePath;
    // On the trimming page: the range played over and over; on the gain page: the gain in dB.
    bool repeat = false;
    int level = 0;

    // Live controls. Every one starts live, as a control does.
    bool prevEnabled = true;
    bool nextEnabled = true;
    bool sourceEnabled = true;      // the file's box and "Przeglądaj"
    bool recordEnabled = true;
    bool recordStopEnabled = true;
    bool recordPlayEnabled = true;
    bool testEnabled = true;        // "Test" and "Test w pętli"
    bool testStopEnabled = true;
    bool saveEnabled = true;

    // Shown or hidden.
    bool decodingShown = false;
    bool recordingShown = false;
    bool recordTimeShown = false;
    bool meterShown = false;
    bool quietShown = false;

    // Texts and progress; `meter` -1 is a meter never set.
    QString recordTime;
    QString recordLevel;
    QString waveLevel;
    QString levelText;
    int meter = -1;
    // The waveform's picture (none while it is computed) and the play cursor (-1: none).
    std::shared_ptr<const WaveEnvelope> envelope;
    qint64 playCursor = -1;
    // Above 0 while a tool runs or a recording runs out: the wait cursor.
    int busy = 0;

    // The wizard's own record of the message.
    MciWave::DeviceId device = 0;
    bool hasRecording = false;
    std::uint32_t recordStartTick = 0;
    bool rangePlaying = false;
    // How long the last recording ran on after its stop was pressed.
    std::uint32_t recordRunOut = 0;
};

// The voice-message wizard without its widgets: five pages (source,
// recording, trimming, gain, saving) over one VoiceJob, the wave device and
// the trimming range. The page forwards the person's answers here and
// renders State() whenever `changed` is emitted; every message box goes
// through the prompter. The wave device it holds notifies `window` (the
// page, which hands the notification on to OnMciNotify), or the controller
// itself without one.
class WaveWizardControl final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WaveWizardControl)

public:
    using Page = WaveWizardState::Page;
    static constexpr Page PageSource = WaveWizardState::PageSource;
    static constexpr Page PageRecording = WaveWizardState::PageRecording;
    static constexpr Page PageTrimming = WaveWizardState::PageTrimming;
    static constexpr Page PageGain = WaveWizardState::PageGain;
    static constexpr Page PageSaving = WaveWizardState::PageSaving;

    WaveWizardControl(const TickClock& clock, const QString& soxProgram, const QString& decoderProgram,
                      std::function<Prompter&()> prompter, QObject* window = nullptr);
    ~WaveWizardControl() override;

    const WaveWizardState& State() const { return state_; }

    // Caption of the report of a box that holds no valid number.
    QString applicationTitle;
    // How the run-out of a recording is let pass (the event loop keeps running meanwhile).
    std::function<void(std::uint32_t ms)> waitRunOut;
    // How often the recording meter and the play cursor follow the sound.
    int meterIntervalMs = 100;
    int cursorIntervalMs = 40;

    Prompter::FileDialog OpenDialogWave;
    Prompter::FileDialog SaveDialogWave;

    VoiceChain& Chain() { return chain_; }
    SoundPlayer& Player() { return player_; }
    TrimRange& Range() { return range_; }

    // Program end: stop the player, close the device, delete the temporary
    // files. Safe to call more than once.
    void FormDestroy();
    // The window is closing: a chain that runs stops at once.
    void WindowClosing();

    // The person's answers.
    void WavePageSetup();
    void Next();
    void Prev();
    // The source page's choice and file; the refresh follows separately.
    void ChooseSource(bool newMessage, bool openFile);
    void SetSourcePath(const QString& path);
    void BrowseSource();
    void Record();
    void RecordStop();
    void RecordPlay();
    void PlayRange(bool lastSeconds);
    void StopRange();
    void Cut();
    void SetRepeat(bool repeat) { state_.repeat = repeat; }
    void SetLevel(int level);
    void TestGain(bool loop);
    void TestStop();
    void Save();
    void OnMciNotify(std::uint32_t outcome, std::uint32_t device);
    void ReportNotANumber(const QString& text);

Q_SIGNALS:
    void changed();

protected:
    bool event(QEvent* event) override;

private:
    class ChainLock;
    class WaitCursor;

    void Publish();
    Prompter::Button Show(const WaveMessage& message);
    void NextStep();
    void PrevStep();
    void ShowPage(int page);
    void ShowWaveLength();
    void ShowLevel();
    void FollowRecording();
    void FollowPlay();
    void KeepChainControlsOff();
    WaveAudioDevice* Device() const;

    const TickClock& clock_;
    QObject* window_;
    std::function<Prompter&()> prompter_;
    WaveWizardState state_;
    VoiceChain chain_;
    VoiceJob job_{chain_};
    SoundPlayer player_;
    TrimRange range_;
    EnvelopeWorker envelope_;
    QTimer recordMeter_;
    QTimer playCursor_;
    bool chainBusy_ = false;
    // Samples the decoder said it clipped in the message that is open; 0
    // for a recording or a WAV file opened as it is.
    qint64 decoderClipped_ = 0;
};
