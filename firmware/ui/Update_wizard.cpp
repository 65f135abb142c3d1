// The update wizard's page side: what the person does goes to the
// controller, and what the controller publishes is shown. The pages
// themselves are built in Update_wizard_pages.cpp.
#include "Update_wizard.h"

#include "Form_parts.h"
#include "Icon_set.h"
#include "Link_label.h"
#include "Unitrestart.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>

namespace {

// LabelWyszukiwanie on page 2 under LabelZnaleziono once the loader has answered.
constexpr QRect kPreparedLabel = PageGeometry::Across(190, 40);

// Maps a mark to the index handed to SetIconIndex. None leaves the switch and falls through to -1.
// With no default case, a compiler can warn when a new mark is added without a picture.
int MarkIndex(UpdateWizardState::Mark mark)
{
    switch (mark) {
    case UpdateWizardState::Mark::Success:
        return NorvaneIcons::kSuccess;
    case UpdateWizardState::Mark::Failure:
        return NorvaneIcons::kFailure;
    case UpdateWizardState::Mark::None:
        break;
    }
    return -1;
}

// Only the horizontal position comes from the controller. The height is read back from the widget,
// so the vertical place given when the page was laid out survives every step of the animation.
void MoveLeft(QWidget* widget, int left)
{
    widget->move(left, widget->y());
}

} // namespace

// The controller keeps references to the list, connection, discovery, loader state and settings
// passed here, so those objects must outlive the page. The prompter is the exception: it is held
// as a function and called when a question comes up.
TUpdateWizardPage::TUpdateWizardPage(const UpdateWizardContext& context, QWidget* parent)
    : QWidget(parent),
      context_(context),
      control_({context.list, context.tcp, context.discovery, context.state, context.bootLoader, context.settings,
                context.clock, context.prompter})
{
    // Has to come first: the connections below and the closing Render use the widget pointers it
    // fills in.
    BuildPages();

    connect(ButtonPrev, &QPushButton::clicked, &control_, &UpdateWizardControl::Prev);
    connect(ButtonNext, &QPushButton::clicked, &control_, &UpdateWizardControl::Next);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] {
        // The topic is asked for at each click, because it depends on what the page shows at that
        // moment. An empty topic or an unset openHelp makes the click do nothing.
        const QString topic = control_.HelpTopic();
        if (openHelp && !topic.isEmpty())
            openHelp(topic);
    });
    connect(EditFirmware, &QLineEdit::textChanged, &control_, &UpdateWizardControl::SetFirmwarePath);
    connect(ButtonFirmware, &QPushButton::clicked, &control_, &UpdateWizardControl::BrowseFirmware);
    connect(LabelUaktualnienieFirmware, &LinkLabel::clicked, this, [this] {
        if (openFirmwareDownload)
            openFirmwareDownload();
    });
    connect(ButtonReset, &QPushButton::clicked, this, &TUpdateWizardPage::ResetClicked);
    // An invalid index reaches the controller as row -1, so ChooseRow must accept that value.
    const auto chooseRow = [this](const QModelIndex& index) { control_.ChooseRow(index.isValid() ? index.row() : -1); };
    connect(DrawGrid, &QTableView::clicked, this, chooseRow);
    // The cast is unchecked, so BuildPages must really create DrawGrid as a TDeviceGrid. Mouse and
    // keyboard choices then take the same route through chooseRow.
    connect(static_cast<TDeviceGrid*>(DrawGrid), &TDeviceGrid::rowChosenByKey, this, chooseRow);
    // The boxes are read-only for the person; whoever fills them, the
    // controller hears it.
    connect(EditNazwaCentrali, &QLineEdit::textChanged, &control_, &UpdateWizardControl::SetChosenName);
    connect(EditIp, &QLineEdit::textChanged, &control_, &UpdateWizardControl::SetChosenIp);

    connect(&control_, &UpdateWizardControl::changed, this, &TUpdateWizardPage::Render);
    connect(&control_, &UpdateWizardControl::statusTextRequested, this, &TUpdateWizardPage::statusTextRequested);
    connect(&control_, &UpdateWizardControl::closeWindowRequested, this, &TUpdateWizardPage::closeWindowRequested);
    connect(&control_, &UpdateWizardControl::gridsRefreshWanted, this, [this] { context_.gridModel.Refresh(); });
    // The form pointer is tested each time the signal arrives, so a context without a restart form
    // simply shows no notice.
    connect(&control_, &UpdateWizardControl::restartNoticeWanted, this, [this] {
        if (context_.formRestart != nullptr)
            context_.formRestart->show();
    });
    // The controller's initial state was never announced through the changed signal, so the first
    // pass is started by hand. It writes nearly every field whatever its value.
    Render();
}

// The controller is a member, destroyed only after this body has run. Were it still connected, a
// change emitted while it ends the road would call Render on a page already partly taken apart.
TUpdateWizardPage::~TUpdateWizardPage()
{
    // The controller ends the road as it goes; nothing is shown any more.
    disconnect(&control_, nullptr, this, nullptr);
    // Override cursors form an application-wide stack, so a cursor this page pushed and never
    // popped would stay after the page is gone.
    if (waitCursor_)
        QApplication::restoreOverrideCursor();
}

QFont TUpdateWizardPage::HeadingFont() const
{
    return Label7->font();
}

// Sends the selection and the current row separately, since Qt tracks them independently: a row
// can be current without being selected. No current row is sent as -1, and no selection as an
// empty list.
void TUpdateWizardPage::ResetClicked()
{
    QList<int> rows;
    for (const QModelIndex& index : DrawGridReset->selectionModel()->selectedRows())
        rows << index.row();
    const QModelIndex current = DrawGridReset->currentIndex();
    control_.Reset(rows, current.isValid() ? current.row() : -1);
}

// Setting a widget can emit signals that reach the controller and come back here as another
// change. The nested call only leaves a note and returns, and the outer loop then runs one more
// pass, however many changes arrived meanwhile. The loop ends after a pass during which nothing
// was published.
void TUpdateWizardPage::Render()
{
    // A change published while the widgets take the last one is shown right after.
    if (rendering_) {
        renderAgain_ = true;
        return;
    }
    rendering_ = true;
    do {
        // Cleared before the pass, not after it, so that a request made during RenderOnce is still
        // seen by the loop condition.
        renderAgain_ = false;
        RenderOnce();
    } while (renderAgain_);
    rendering_ = false;
}

void TUpdateWizardPage::RenderOnce()
{
    // A copy, not a reference: if a widget's signal changes the controller's state midway, this
    // pass still shows one consistent state and the next pass shows the newer one.
    const UpdateWizardState s = control_.State();
    const UpdateWizardState& was = shown_;
    // On the first pass the widgets hold whatever they were built with, which need not match the
    // defaults in shown_, so comparing would skip fields that still have to be written.
    const bool all = !shownOnce_;
    shownOnce_ = true;
    const auto changed = [all](const auto& now, const auto& before) { return all || now != before; };

    if (changed(s.page, was.page))
        Notebook->setCurrentIndex(s.page);

    if (changed(s.prevEnabled, was.prevEnabled))
        ButtonPrev->setEnabled(s.prevEnabled);
    if (changed(s.nextEnabled, was.nextEnabled))
        ButtonNext->setEnabled(s.nextEnabled);
    // Only the change to true writes a caption. On a first pass with false the button keeps the
    // text it was built with.
    if (changed(s.nextFinishes, was.nextFinishes) && s.nextFinishes)
        ButtonNext->setText(tr("&Zakończ"));
    if (changed(s.helpShown, was.helpShown))
        ButtonHelp->setVisible(s.helpShown);
    // Heading and name make up one text, so a change in either rewrites the label. A null name
    // means the heading is shown as it stands, and the tooltip is emptied so that none remains
    // from an earlier heading with a name.
    if (changed(s.heading, was.heading) || changed(s.headingName, was.headingName)) {
        if (s.headingName.isNull()) {
            Label7->setText(s.heading);
            Label7->setToolTip(QString());
        } else {
            SetTextWithName(Label7, s.heading, s.headingName);
        }
    }

    // 0 and 1; the boxes the person (or a test) may fill are compared with
    // what they hold.
    if (EditFirmware->text() != s.firmwarePath)
        EditFirmware->setText(s.firmwarePath);
    if (changed(s.versionText, was.versionText))
        LabelWersjaFirmware->setText(s.versionText);
    if (changed(s.programSizeText, was.programSizeText))
        LabelRozmiarProgram->setText(s.programSizeText);
    if (changed(s.configSizeText, was.configSizeText))
        LabelRozmiarInterjejsKonf->setText(s.configSizeText);
    if (changed(s.sha256Text, was.sha256Text))
        LabelSha256->setText(s.sha256Text);

    // 2
    if (changed(s.resetEnabled, was.resetEnabled))
        ButtonReset->setEnabled(s.resetEnabled);
    // One label serves both as the searching line and as the instruction to go on, so each branch
    // sets its place and its text together. Whether it is visible is decided separately by
    // searchingShown below.
    if (changed(s.prepared, was.prepared)) {
        if (s.prepared) {
            // Under the one-line LabelZnaleziono, full width (the animation
            // is hidden now), and above the banner.
            LabelWyszukiwanie->setGeometry(kPreparedLabel);
            LabelWyszukiwanie->setText(LabelText(tr("Kliknij 'Dalej', aby przejść do aktualizacji oprogramowania "
                                                    "centrali.\r\nUWAGA! W trakcie aktualizacji nie odłączaj "
                                                    "centrali.")));
        } else {
            LabelWyszukiwanie->setGeometry(kSearchingLabel);
            LabelWyszukiwanie->setText(tr("Wyszukiwanie centrali..."));
        }
        LabelZnaleziono->setVisible(s.prepared);
        LabelWybrana->setVisible(!s.prepared);
    }
    if (changed(s.preparedText, was.preparedText))
        LabelZnaleziono->setText(s.preparedText);
    if (changed(s.searchingShown, was.searchingShown))
        LabelWyszukiwanie->setVisible(s.searchingShown);
    if (changed(s.searchPictureShown, was.searchPictureShown))
        AlphaImageCentralaReset->setVisible(s.searchPictureShown);
    // The counter is compared, not the row, so the same row can be selected again: request 1 to 2
    // with gridRow still 2 reselects row 2. The first pass is left out because nothing has been
    // requested yet. Whole rows are selected, as ResetClicked reads back only fully selected rows.
    if (!all && s.gridRowRequest != was.gridRowRequest)
        DrawGridReset->selectionModel()->setCurrentIndex(DrawGridReset->model()->index(s.gridRow, 1),
                                                         QItemSelectionModel::ClearAndSelect
                                                             | QItemSelectionModel::Rows);

    // 4
    if (changed(s.programmingMaximum, was.programmingMaximum))
        ProgressBarProgramming->setMaximum(s.programmingMaximum);
    // Follows the maximum on purpose: QProgressBar ignores a value outside its range. Going from 0
    // of 100 to 3000 of 5000, setting the value first would lose the 3000.
    if (changed(s.programmingValue, was.programmingValue))
        ProgressBarProgramming->setValue(s.programmingValue);
    if (changed(s.figuresText, was.figuresText))
        LabelFigures->setText(s.figuresText);
    if (changed(s.programmingText, was.programmingText))
        LabelProgramming->setText(s.programmingText);
    if (changed(s.programmingMark, was.programmingMark))
        AlphaImageFirmwareStatus->SetIconIndex(MarkIndex(s.programmingMark));
    if (changed(s.programmingPictureLeft, was.programmingPictureLeft))
        MoveLeft(AlphaImageProgress, s.programmingPictureLeft);

    // 5
    if (changed(s.choiceShown, was.choiceShown))
        for (QWidget* w : std::initializer_list<QWidget*>{DrawGrid, LabelAktualizacja, LabelNazwaCentrali,
                                                          EditNazwaCentrali, LabelIpCentrali, EditIp,
                                                          LabelAktualizacjaWybor, LabelAktualizacjaReset})
            w->setVisible(s.choiceShown);
    if (changed(s.updatedText, was.updatedText) || changed(s.updatedName, was.updatedName)) {
        if (s.updatedName.isNull())
            LabelAktualizowanaCentrala->setText(s.updatedText);
        else
            SetTextWithName(LabelAktualizowanaCentrala, s.updatedText, s.updatedName);
    }
    if (changed(s.searchText, was.searchText))
        LabelWyszukiwanieInterfejs->setText(s.searchText);
    if (changed(s.hintText, was.hintText))
        LabelWyszInterfejsHint->setText(s.hintText);
    if (changed(s.hintShown, was.hintShown))
        LabelWyszInterfejsHint->setVisible(s.hintShown);
    if (changed(s.findPictureShown, was.findPictureShown))
        AlphaImageCentralaWyszukiwanie->setVisible(s.findPictureShown);
    // Compared with the box itself, not with shown_, since others may fill it too. The check also
    // ends the echo: setText emits textChanged, SetChosenName stores the same text, and the next
    // pass finds nothing to write.
    if (EditNazwaCentrali->text() != s.chosenName)
        EditNazwaCentrali->setText(s.chosenName);
    if (EditIp->text() != s.chosenIp)
        EditIp->setText(s.chosenIp);

    // 6
    if (changed(s.uploadHeading, was.uploadHeading))
        LabelAktualizacjaInterfejsu->setText(s.uploadHeading);
    if (changed(s.uploadNoteShown, was.uploadNoteShown))
        LabelAktualizacjaInterfejsuOpis->setVisible(s.uploadNoteShown);
    if (changed(s.uploadValue, was.uploadValue))
        ProgressBarFtp->setValue(s.uploadValue);
    if (changed(s.uploadPictureLeft, was.uploadPictureLeft))
        MoveLeft(AlphaImageWWWProgress, s.uploadPictureLeft);
    if (changed(s.uploadText, was.uploadText))
        LabelKonf->setText(s.uploadText);
    if (changed(s.uploadReason, was.uploadReason))
        LabelKonfReason->setText(s.uploadReason);
    if (changed(s.uploadMark, was.uploadMark))
        AlphaImageWWWStatus->SetIconIndex(MarkIndex(s.uploadMark));

    // 7
    if (changed(s.doneText, was.doneText))
        LabelKoniec->setText(s.doneText);
    // The sentence and the picture depend on the same flag and are switched together, so they
    // cannot contradict each other. The first pass sets both even when nothing has failed.
    if (changed(s.doneFailed, was.doneFailed)) {
        Label18->setText(s.doneFailed ? tr("Nie wszystkie wybrane centrale zostały zaktualizowane.")
                                      : tr("Aktualizacja oprogramowania centrali została zakończona pomyślnie."));
        AlphaImage29->SetIconIndex(s.doneFailed ? NorvaneIcons::kFailure : NorvaneIcons::kSuccess);
    }

    // Compared with waitCursor_ and not with shown_, because this flag records whether the page
    // has a cursor on the stack. Each push is thus matched by exactly one pop, here or in the
    // destructor.
    if (s.busy != waitCursor_) {
        waitCursor_ = s.busy;
        if (s.busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }

    // Must be worked out before shown_ is overwritten: `was` refers to shown_, so afterwards the
    // two counters would always be equal. The first pass never takes the focus.
    const bool focus = !all && s.focusRequest != was.focusRequest;
    shown_ = s;
    // Without an isActiveTab callback the page counts as showing. A request that arrives while
    // another tab is in front is dropped, not kept for later, since shown_ already holds its
    // number.
    if (focus && (!isActiveTab || isActiveTab())) {
        // Next is preferred, and Prev is used only when Next is disabled. Both buttons already
        // have this pass's enabled state; if neither is live, the focus stays where it was.
        if (ButtonNext->isEnabled())
            ButtonNext->setFocus();
        else if (ButtonPrev->isEnabled())
            ButtonPrev->setFocus();
    }
}
