#pragma once

#include "Alphabutton.h"
#include "Page_geometry.h"
#include "Mci_wave.h"
#include "Prompter.h"
#include "Settings.h"
#include "Sound_player.h"
#include "Tick_clock.h"
#include "Voice_chain.h"
#include "Wave_envelope.h"
#include "Wave_level.h"
#include "Waveform_view.h"

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <array>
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

// The messages of the voice-message wizard and its trimming page.
struct WaveMessage final
{
    const char* text;     // UTF-8
    const char* caption;  // UTF-8
    Prompter::Icon icon;
    bool question;        // Yes/No with No as the default; otherwise OK
};

namespace WaveMessages {
inline constexpr WaveMessage kCannotCreate{"Nie mogę utworzyć nowego pliku dźwiękowego", "Błąd tworzenia pliku",
                                           Prompter::Icon::Information, false};
inline constexpr WaveMessage kCannotDecode{"Nie mogę zdekodowac tego pliku dźwiękowego", "Błąd dekodowania pliku",
                                           Prompter::Icon::Information, false};
inline constexpr WaveMessage kCannotOpen{"Nie mogę otworzyć tego pliku dźwiękowego", "Błąd otwierania pliku",
                                         Prompter::Icon::Information, false};
inline constexpr WaveMessage kTrimming{
    "Ustawienie przycięcia dźwięku nie zostaną zastosowane dopóki nie klikniesz przycisku 'Przytnij' wg "
    "ustawień.\r\nCzy przejść do następnego kroku edycji dźwięku i pominąć te ustawienia?",
    "Przycinanie dźwięku", Prompter::Icon::Information, true};
inline constexpr WaveMessage kTestFailed{"Wystapił błąd podczas przetwarzania pliku dźwiękowego", "Przetwarzanie",
                                         Prompter::Icon::Information, false};
inline constexpr WaveMessage kStartOver{
    "Następny krok tego kreatora przeniesie Ciebie do tworzenia nowego pliku dźwiękowego od początku.\r\nJeśli "
    "bieżący plik dźwiękowy nie został zapisany będzie on utracony. Czy rozpocząć pracę z nowym plikiem?",
    "Koniec pracy nad plikiem", Prompter::Icon::Information, true};
inline constexpr WaveMessage kSaved{"Dźwięk został zapisany do wskazanej lokalizacji.", "Zapisywanie",
                                    Prompter::Icon::Information, false};
inline constexpr WaveMessage kSaveFailed{
    "Wystapił błąd podczas przetwarzania pliku dźwiękowego lub zapisywania do wskazanej lokalizacji.",
    "Przetwrzanie", Prompter::Icon::Information, false};
inline constexpr WaveMessage kCut{"Czy na pewno przyciąć dźwięk?", "Przycinanie dźwięku", Prompter::Icon::Question,
                                  true};
inline constexpr WaveMessage kStartAfterEnd{"Początkowego znacznika nie można ustawić za kończowym znacznikiem",
                                            "Złe ustawienia", Prompter::Icon::Information, false};
// Shown on the page, not in a box.
inline constexpr const char* kNearlySilent = "Nagranie jest prawie ciche – sprawdź mikrofon lub nagraj ponownie.";
inline constexpr WaveMessage kEndBeforeStart{"Końcowego znacznika nie można ustawić przed początkowym znacznikiem",
                                             "Złe ustawienia", Prompter::Icon::Information, false};
} // namespace WaveMessages

// The voice-message wizard on the tab "Tworzenie plików komunikatów": a
// five-page notebook (0 source, 1 recording, 2 trimming, 3 gain, 4 saving)
// with Back and Next, the state the wizard keeps and all its handlers. It is
// the notification window of the wave device it holds.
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
    // Page 2.
    void MoveStartMarker(int step);
    void ClampStartMarker();
    void MoveEndMarker(int step);
    void ClampEndMarker();
    void WaveEditStartExit();
    void WaveEditEndExit();
    void WaveButtonPlayClick();
    void WaveButtonStopClick();
    void WaveButtonCutClick();
    void OnMciNotify(std::uint32_t outcome, std::uint32_t device);
    // The waveform's handles: dragged to a position, or stepped like the
    // marker buttons.
    void WaveViewHandleDragged(TWaveformView::Handle handle, qint64 ms);
    void WaveViewHandleStepped(TWaveformView::Handle handle, int step);
    // Page 3.
    void ScrollBarLevelChange();
    void WaveButtonTestLevelClick() { TestGain(false); }
    void WaveButtonTestLevelRepeatClick() { TestGain(true); }
    void WaveButtonTestLevelStopClick();
    // Page 4.
    void WaveButtonSaveClick();

    // Components, by their names.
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

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddPictures(QWidget* page, const std::array<int, 4>& names, int picture);

    class ChainLock;

    void BuildSourcePage(QWidget* page);
    void BuildRecordingPage(QWidget* page);
    void BuildTrimmingPage(QWidget* page);
    void BuildGainPage(QWidget* page);
    void BuildSavingPage(QWidget* page);
    void ShowPage(int page);

    Prompter::Button Show(const WaveMessage& message);
    // A box read as a decimal integer: strictly, with the invalid-value
    // report and no number when it holds none; or leniently, as 0.
    std::optional<int> ReadNumber(QLineEdit* box);
    static int ReadNumberOr0(const QLineEdit* box);
    // While a chain of tools runs, the controls that could start another
    // one, or pull the device and the temporary files from under it, are off.
    void KeepChainControlsOff();
    std::vector<QWidget*> ChainControls() const;

    // The level of the message in the device, on the pages that show it.
    void ShowLevel();
    void SyncWaveView();
    void FollowRecording();
    void FollowPlay();
    WaveAudioDevice* Device() const;

    const TickClock& clock_;
    std::function<Prompter&()> prompter_;
    TAlphaImageList* alphaImageList_ = nullptr;
    VoiceChain chain_;
    SoundPlayer player_;
    bool chainBusy_ = false;
    EnvelopeWorker envelope_;
    QTimer recordMeter_;
    QTimer playCursor_;
};
