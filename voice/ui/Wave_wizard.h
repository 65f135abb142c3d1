#pragma once

#include "Alphabutton.h"
#include "Mci_wave.h"
#include "Page_geometry.h"
#include "Prompter.h"
#include "Settings.h"
#include "Sound_player.h"
#include "Tick_clock.h"
#include "Trim_range.h"
#include "Voice_chain.h"
#include "Voice_job.h"
#include "Wave_envelope.h"
#include "Wave_messages.h"
#include "Waveform_view.h"

#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QStackedWidget;

// The voice-message wizard on the tab "Tworzenie plików komunikatów": a
// five-page notebook (0 source, 1 recording, 2 trimming, 3 gain, 4 saving)
// with Back and Next, the state the wizard keeps and all its handlers. It is
// the notification window of the wave device it holds. The trimming page's
// boxes are bound to a TrimRange that holds the markers and their rules.
// Its pages are built in Wave_wizard_pages.cpp.
class TWaveWizardPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TWaveWizardPage)

public:
    enum Page { PageSource = 0, PageRecording = 1, PageTrimming = 2, PageGain = 3, PageSaving = 4 };
    static constexpr QSize kSize = PageGeometry::kSheet;

    // `alphaImageList` gives the pictures and the button glyphs (none without it).
    TWaveWizardPage(const TickClock& clock, const Settings& settings, std::function<Prompter&()> prompter,
                    QWidget* parent = nullptr, TAlphaImageList* alphaImageList = nullptr);
    ~TWaveWizardPage() override;

    // Caption of the report of a box that holds no valid number.
    QString applicationTitle;

    // The wizard's state.
    MciWave::DeviceId WaveDevice = 0;
    bool HasRecording = false;
    std::uint32_t RecordStartTick = 0;
    bool RangePlaying = false;
    // How long the last recording ran on after its stop was pressed, and
    // how that time is let pass (the event loop keeps running meanwhile).
    std::uint32_t recordRunOut = 0;
    std::function<void(std::uint32_t ms)> waitRunOut;

    VoiceChain& Chain() { return chain_; }
    SoundPlayer& Player() { return player_; }
    Prompter::FileDialog OpenDialogWave;
    Prompter::FileDialog SaveDialogWave;

    // Program end: stop the sound-file player, close the device and delete
    // the temporary files. Safe to call more than once.
    void FormDestroy();
    // The window is closing: a chain that runs stops at once and leaves the
    // destination as it was.
    void WindowClosing();

    // How often the recording meter and the play cursor follow the sound.
    int meterIntervalMs = 100;
    int cursorIntervalMs = 40;

    // Wizard.
    int CurrentPage() const;
    void WavePageSetup();
    void WaveNextStep();
    void WavePrevStep();
    void ShowWaveLength();
    void TestGain(bool loop);
    void ButtonWaveNextClick();
    void ButtonWavePrevClick();

    // Page 0.
    void RadioWaveOtworzClick();
    void EditOtworzWaveChange();
    void ButtonOtworzWaveClick();
    // Page 1.
    void MediaButtonRecordClick();
    void MediaButtonRecordStopClick();
    void ButtonWaveRecordPlayClick();
    // Page 2; the marker buttons and the waveform's handles go straight to
    // the TrimRange.
    void WaveEditStartExit();
    void WaveEditEndExit();
    void WaveButtonPlayClick();
    void WaveButtonStopClick();
    void WaveButtonCutClick();
    void OnMciNotify(std::uint32_t outcome, std::uint32_t device);
    // Page 3.
    void ScrollBarLevelChange();
    void WaveButtonTestLevelClick() { TestGain(false); }
    void WaveButtonTestLevelRepeatClick() { TestGain(true); }
    void WaveButtonTestLevelStopClick();
    // Page 4.
    void WaveButtonSaveClick();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class ChainLock;

    // Components, by their names (each one's objectName too).
    QLabel* Label2 = nullptr;
    QFrame* Bevel3 = nullptr;
    QStackedWidget* WaveNotebook = nullptr;
    QFrame* Bevel2 = nullptr;
    TAlphaButton* ButtonWavePrev = nullptr;
    TAlphaButton* ButtonWaveNext = nullptr;

    QRadioButton* RadioWaveNowy = nullptr;
    QRadioButton* RadioWaveOtworz = nullptr;
    QLineEdit* EditOtworzWave = nullptr;
    TAlphaButton* ButtonOtworzWave = nullptr;
    QLabel* LabelDcoding = nullptr;

    QLabel* Label6 = nullptr;
    TAlphaButton* MediaButtonRecord = nullptr;
    QLabel* WaveLabelRecording = nullptr;
    TAlphaButton* MediaButtonRecordStop = nullptr;
    TAlphaButton* ButtonWaveRecordPlay = nullptr;
    QLabel* LabelRecordTime = nullptr;
    QProgressBar* RecordLevelMeter = nullptr;
    QLabel* LabelRecordLevel = nullptr;

    QLabel* Label19 = nullptr;
    TWaveformView* WaveView = nullptr;
    QLabel* LabelWaveLevel = nullptr;
    QLabel* Label22 = nullptr;
    QLineEdit* WaveEditSize = nullptr;
    QLabel* Label20 = nullptr;
    QFrame* Bevel4 = nullptr;
    TAlphaButton* WaveButtonStartMinus60 = nullptr;
    TAlphaButton* WaveButtonStartMinus1 = nullptr;
    QLineEdit* WaveEditStart = nullptr;
    TAlphaButton* WaveButtonStartPlus1 = nullptr;
    TAlphaButton* WaveButtonStartPlus60 = nullptr;
    QLabel* Label21 = nullptr;
    QFrame* Bevel6 = nullptr;
    TAlphaButton* WaveButtonEndMinus60 = nullptr;
    TAlphaButton* WaveButtonEndMinus1 = nullptr;
    QLineEdit* WaveEditEnd = nullptr;
    TAlphaButton* WaveButtonEndPlus1 = nullptr;
    TAlphaButton* WaveButtonEndPlus60 = nullptr;
    QLabel* Label23 = nullptr;
    QRadioButton* MediaRadioButtonPlayStart = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QCheckBox* CheckBoxRepeat = nullptr;
    TAlphaButton* WaveButtonPlay = nullptr;
    TAlphaButton* WaveButtonStop = nullptr;
    TAlphaButton* WaveButtonCut = nullptr;

    QLabel* Label24 = nullptr;
    QLabel* LabelLevel = nullptr;
    QScrollBar* ScrollBarLevel = nullptr;
    TAlphaButton* WaveButtonTestLevel = nullptr;
    TAlphaButton* WaveButtonTestLevelRepeat = nullptr;
    TAlphaButton* WaveButtonTestLevelStop = nullptr;
    QLabel* LabelQuiet = nullptr;

    QLabel* Label25 = nullptr;
    TAlphaButton* WaveButtonSave = nullptr;

    // Wave_wizard_pages.cpp: the pages, their pictures and their wiring.
    void BuildSourcePage(QWidget* page);
    void BuildRecordingPage(QWidget* page);
    void BuildTrimmingPage(QWidget* page);
    void BuildGainPage(QWidget* page);
    void BuildSavingPage(QWidget* page);
    void AddPictures(QWidget* page, const std::array<int, 4>& names, int picture);
    void NameComponents();
    void BindTrimRange();
    QLineEdit* Box(TrimRange::Field field) const;

    void ShowPage(int page);
    Prompter::Button Show(const WaveMessage& message);
    // The report of a box that holds no number.
    void ReportNotANumber(const QLineEdit* box);
    // While a chain of tools runs, the controls that could start another
    // one, or pull the device and the temporary files from under it, are off.
    void KeepChainControlsOff();
    std::vector<QWidget*> ChainControls() const;

    // The level of the message in the device, on the pages that show it.
    void ShowLevel();
    void FollowRecording();
    void FollowPlay();
    WaveAudioDevice* Device() const;

    const TickClock& clock_;
    std::function<Prompter&()> prompter_;
    TAlphaImageList* alphaImageList_ = nullptr;
    VoiceChain chain_;
    VoiceJob job_{chain_};
    SoundPlayer player_;
    TrimRange range_;
    // The box whose edit is being passed to range_: not written back.
    std::optional<TrimRange::Field> editedBox_;
    bool chainBusy_ = false;
    // Samples the decoder said it clipped in the message that is open; 0
    // for a recording or a WAV file opened as it is.
    qint64 decoderClipped_ = 0;
    EnvelopeWorker envelope_;
    QTimer recordMeter_;
    QTimer playCursor_;
};
