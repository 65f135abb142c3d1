#pragma once

#include "Alphabutton.h"
#include "Page_geometry.h"
#include "Prompter.h"
#include "Settings.h"
#include "Tick_clock.h"
#include "Trim_range.h"
#include "Wave_wizard_control.h"
#include "Waveform_view.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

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
// with Back and Next, and the notification window of the controller's wave
// device. The page only shows: it forwards the person's answers
// to its WaveWizardControl and renders the state that publishes. The
// trimming page's boxes are bound to the controller's TrimRange. Its pages
// are built in Wave_wizard_pages.cpp.
class TWaveWizardPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TWaveWizardPage)

public:
    enum Page {
        PageSource = WaveWizardState::PageSource,
        PageRecording = WaveWizardState::PageRecording,
        PageTrimming = WaveWizardState::PageTrimming,
        PageGain = WaveWizardState::PageGain,
        PageSaving = WaveWizardState::PageSaving
    };
    static constexpr QSize kSize = PageGeometry::kSheet;

    // `alphaImageList` gives the pictures and the button glyphs (none without it).
    TWaveWizardPage(const TickClock& clock, const Settings& settings, std::function<Prompter&()> prompter,
                    QWidget* parent = nullptr, TAlphaImageList* alphaImageList = nullptr);
    ~TWaveWizardPage() override;

    // Caption of the report of a box that holds no valid number.
    void SetApplicationTitle(const QString& title) { control_.applicationTitle = title; }
    // How the run-out of a recording is let pass (the event loop keeps running meanwhile).
    void SetRunOutWait(std::function<void(std::uint32_t ms)> wait) { control_.waitRunOut = std::move(wait); }

    // What the pages show, and the wizard's own record of the message.
    const WaveWizardState& State() const { return control_.State(); }
    VoiceChain& Chain() { return control_.Chain(); }
    SoundPlayer& Player() { return control_.Player(); }
    const Prompter::FileDialog& OpenDialogWave() const { return control_.OpenDialogWave; }
    const Prompter::FileDialog& SaveDialogWave() const { return control_.SaveDialogWave; }

    // Program end: stop the sound-file player, close the device and delete
    // the temporary files. Safe to call more than once.
    void FormDestroy();
    // The window is closing: a chain that runs stops at once and leaves the
    // destination as it was.
    void WindowClosing();

    // Wizard.
    int CurrentPage() const;
    void WavePageSetup();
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
    void WaveButtonTestLevelClick();
    void WaveButtonTestLevelRepeatClick();
    void WaveButtonTestLevelStopClick();
    // Page 4.
    void WaveButtonSaveClick();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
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

    // Shows the controller's state: the page, the live controls, the texts.
    void Render();

    TAlphaImageList* alphaImageList_ = nullptr;
    WaveWizardControl control_;
    // The box whose edit is being passed to the range: not written back.
    std::optional<TrimRange::Field> editedBox_;
    // Wait cursors this page has put up for the controller.
    int busyShown_ = 0;
};
