/*
 * Passes clicks, edits and device notifications to the controller, and copies the controller's
 * state back into the widgets in Render. The slots decide nothing themselves; a result becomes
 * visible when the controller publishes and Render runs. Device notifications arrive through
 * event(), and leaving a marker box through eventFilter(). The one thing counted here is
 * busyShown_, which keeps the application's cursor stack balanced.
 */
#include "Wave_wizard.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>

// The page's side of the wizard: what the person does goes to the
// controller, and what the controller publishes is shown.

TWaveWizardPage::~TWaveWizardPage()
{
    // Runs in the destructor's body, while control_ and the child widgets still exist. An earlier
    // explicit call does no harm.
    FormDestroy();
    // Override cursors belong to the application, not to this widget, so any left here would
    // outlive the page.
    while (busyShown_ > 0) {
        QGuiApplication::restoreOverrideCursor();
        --busyShown_;
    }
}

void TWaveWizardPage::WindowClosing()
{
    control_.WindowClosing();
}

void TWaveWizardPage::FormDestroy()
{
    control_.FormDestroy();
}

void TWaveWizardPage::Render()
{
    // A reference, not a copy: if a widget's signal makes the controller change its state during
    // this call, the lines below read the new values.
    const WaveWizardState& s = control_.State();
    // The page number is used as the stack index, so the pages must be added in enum order:
    // PageTrimming = 2 is the third one.
    WaveNotebook->setCurrentIndex(s.page);

    ButtonWavePrev->setEnabled(s.prevEnabled);
    ButtonWaveNext->setEnabled(s.nextEnabled);
    EditOtworzWave->setEnabled(s.sourceEnabled);
    ButtonOtworzWave->setEnabled(s.sourceEnabled);
    MediaButtonRecord->setEnabled(s.recordEnabled);
    MediaButtonRecordStop->setEnabled(s.recordStopEnabled);
    ButtonWaveRecordPlay->setEnabled(s.recordPlayEnabled);
    WaveButtonTestLevel->setEnabled(s.testEnabled);
    WaveButtonTestLevelRepeat->setEnabled(s.testEnabled);
    WaveButtonTestLevelStop->setEnabled(s.testStopEnabled);
    WaveButtonSave->setEnabled(s.saveEnabled);

    LabelDcoding->setVisible(s.decodingShown);
    WaveLabelRecording->setVisible(s.recordingShown);
    LabelRecordTime->setVisible(s.recordTimeShown);
    RecordLevelMeter->setVisible(s.meterShown);
    LabelQuiet->setVisible(s.quietShown);

    LabelRecordTime->setText(s.recordTime);
    LabelRecordLevel->setText(s.recordLevel);
    LabelWaveLevel->setText(s.waveLevel);
    LabelLevel->setText(s.levelText);
    // QProgressBar ignores a value outside its range, so with a minimum of 0 a -1 leaves the bar
    // as it was.
    RecordLevelMeter->setValue(s.meter);
    // Compared by address, not by content: a new picture must come as a new object to be noticed.
    if (WaveView->Envelope() != s.envelope.get())
        WaveView->SetEnvelope(s.envelope);
    WaveView->SetPlayCursor(s.playCursor);

    // Qt stacks override cursors, so each one set needs its own restore. With busy going 0, 2, 1,
    // two are set, then one is restored and the wait cursor stays until busy is 0.
    while (busyShown_ < s.busy) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        ++busyShown_;
    }
    while (busyShown_ > s.busy) {
        QGuiApplication::restoreOverrideCursor();
        --busyShown_;
    }

    // Last: the box's change comes back through EditOtworzWaveChange.
    if (EditOtworzWave->text() != s.sourcePath)
        EditOtworzWave->setText(s.sourcePath);
}

bool TWaveWizardPage::event(QEvent* event)
{
    if (event->type() == MciNotifyEvent::EventType()) {
        // The cast is valid only because the type was checked just above.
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
    // The base filter returns false, so the box still gets its own focus event.
    return QWidget::eventFilter(watched, event);
}

// --- wizard ----------------------------------------------------------------

int TWaveWizardPage::CurrentPage() const
{
    // Asks the controller rather than the notebook, which follows only at the next Render.
    return control_.State().page;
}

void TWaveWizardPage::WavePageSetup()
{
    control_.WavePageSetup();
}

void TWaveWizardPage::ButtonWaveNextClick()
{
    control_.Next();
}

void TWaveWizardPage::ButtonWavePrevClick()
{
    control_.Prev();
}

// --- page 0 ----------------------------------------------------------------

void TWaveWizardPage::RadioWaveOtworzClick()
{
    control_.WavePageSetup();
}

void TWaveWizardPage::EditOtworzWaveChange()
{
    // The path goes first because the refresh works from the stored state. When Render itself
    // wrote the text, the path handed back is the same, so the next Render finds them equal and
    // the echo ends.
    control_.SetSourcePath(EditOtworzWave->text());
    control_.WavePageSetup();
}

void TWaveWizardPage::ButtonOtworzWaveClick()
{
    control_.BrowseSource();
}

// --- page 1 ----------------------------------------------------------------

void TWaveWizardPage::MediaButtonRecordClick()
{
    control_.Record();
}

void TWaveWizardPage::MediaButtonRecordStopClick()
{
    control_.RecordStop();
}

void TWaveWizardPage::ButtonWaveRecordPlayClick()
{
    control_.RecordPlay();
}

// --- page 2 ----------------------------------------------------------------

void TWaveWizardPage::WaveEditStartExit()
{
    control_.Range().LeaveStartMarker();
}

void TWaveWizardPage::WaveEditEndExit()
{
    control_.Range().LeaveEndMarker();
}

void TWaveWizardPage::WaveButtonPlayClick()
{
    // The argument means "last seconds", hence the negation: with the start button checked it is
    // false, otherwise true.
    control_.PlayRange(!MediaRadioButtonPlayStart->isChecked());
}

void TWaveWizardPage::WaveButtonStopClick()
{
    control_.StopRange();
}

void TWaveWizardPage::OnMciNotify(std::uint32_t outcome, std::uint32_t device)
{
    control_.OnMciNotify(outcome, device);
}

void TWaveWizardPage::WaveButtonCutClick()
{
    control_.Cut();
}

// --- page 3 ----------------------------------------------------------------

void TWaveWizardPage::ScrollBarLevelChange()
{
    // Render writes the level's text but never moves the bar, so no change comes back from here.
    control_.SetLevel(ScrollBarLevel->value());
}

void TWaveWizardPage::WaveButtonTestLevelClick()
{
    control_.TestGain(false);
}

void TWaveWizardPage::WaveButtonTestLevelRepeatClick()
{
    control_.TestGain(true);
}

void TWaveWizardPage::WaveButtonTestLevelStopClick()
{
    control_.TestStop();
}

// --- page 4 ----------------------------------------------------------------

void TWaveWizardPage::WaveButtonSaveClick()
{
    control_.Save();
}
