// The update wizard's events: Next and Back on each page, Reset, the
// wizard's timer, the answers of the update flow, the service record and the
// guards. The pages themselves and their refresh are Update_wizard_pages.cpp.
#include "Update_wizard.h"

#include "Exchange_name.h"
#include "Firewall_ports.h"
#include "Form_parts.h"
#include "Guide.h"
#include "Icon_set.h"
#include "Unitrestart.h"
#include "Update_failure.h"
#include "Update_texts.h"
#include "Visible_text.h"

#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>

namespace {

constexpr int kProgressTurn = 230;   // beyond this a travelling picture starts again
using namespace NorvaneIcons;

void MoveLeft(QWidget* widget, int left)
{
    widget->move(left, widget->y());
}

// Moves a travelling picture one step, back to its rest once past the end.
void Travel(QWidget* picture)
{
    const int left = picture->x() + 10;
    MoveLeft(picture, left > kProgressTurn ? TUpdateWizardPage::kProgressRest : left);
}

} // namespace

QString LabelText(const QString& text)
{
    QString shown = text;
    return shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

TUpdateWizardPage::TUpdateWizardPage(const UpdateWizardContext& context, QWidget* parent)
    : QWidget(parent),
      context_(context),
      flow_({context.tcp, context.bootLoader, context.state, firmware_, context.list, context.clock, &attempt_}),
      session_(flow_.Session()),
      upload_(flow_.Upload())
{
    BuildPages();
    SetServiceRecordPath(ServiceRecord().Path());

    // A loader locked, a run ended or failed, a gate reached: the page shows it.
    connect(&flow_, &UpdateFlow::loaderLocked, this, &TUpdateWizardPage::UpdateWizardPage);
    connect(&flow_, &UpdateFlow::programmingEnded, this, &TUpdateWizardPage::UpdateWizardPage);
    connect(&flow_, &UpdateFlow::gateReached, this, &TUpdateWizardPage::UpdateWizardPage);
    connect(&flow_, &UpdateFlow::progressChanged, this, [this](qint64 position, qint64 maximum) {
        ProgressBarProgramming->setMaximum(static_cast<int>(maximum));
        ProgressBarProgramming->setValue(static_cast<int>(position));
        const std::uint32_t now = context_.clock.Now();
        figures_.Update(now, position, session_.resendCount);
        if (figures_.Due(now))
            LabelFigures->setText(figures_.TextPolish());
    });
    connect(&flow_, &UpdateFlow::stepChanged, this, &TUpdateWizardPage::OnStepChanged);
    connect(&flow_, &UpdateFlow::exchangeFound, this, &TUpdateWizardPage::OnExchangeFound);
    // Another device answers under the chosen name: said where the search
    // is shown, and never taken for the exchange.
    connect(&flow_, &UpdateFlow::strangerAnswered, this, [this](const QString& ip, const QByteArray& mac) {
        if (Notebook->currentIndex() != PageSearch || ButtonNext->isEnabled())
            return;
        LabelWyszInterfejsHint->setText(tr("Pod nazwą \"%1\" odpowiada też inne urządzenie (%2, MAC %3); "
                                           "program go pomija.")
                                            .arg(Restarted().Shown(), ip, QString::fromLatin1(mac)));
        LabelWyszInterfejsHint->show();
    });
    connect(&flow_, &UpdateFlow::uploadFinished, this, &TUpdateWizardPage::OnUploadFinished);
    connect(&flow_, &UpdateFlow::stalled, this, &TUpdateWizardPage::OnStalled);
    // Two loaders answered: the road has ended before any program byte went
    // out; the person goes back and starts again.
    connect(&flow_, &UpdateFlow::finished, this, [this](UpdateFlow::Failure why) {
        if (why != UpdateFlow::Failure::LoadersContend)
            return;
        LabelWyszukiwanie->hide();
        AlphaImageCentralaReset->hide();
        UpdateWizardPage();
        const UpdateOutcome outcome = flow_.Outcome(why);
        context_.prompter().AskWithHelp(UpdateOutcomeText(outcome), tr("Aktualizacja oprogramowania"),
                                        Prompter::Icon::Warning, Prompter::Ok, Prompter::Ok,
                                        UpdateOutcomeTopic(outcome));
    });
    connect(&flow_, &UpdateFlow::recordNotWritten, this, [this](const QString& error) {
        Q_EMIT statusTextRequested(tr("Nie zapisano historii serwisowej: %1").arg(error));
    });
    // The restart command is out (or dropped): Reset may be used again, and
    // the firewall countdown starts.
    connect(&flow_, &UpdateFlow::restartHandedOver, this, [this] {
        ButtonReset->setEnabled(ResetAllowed());
        firewallCountdown = 5;
    });
    connect(&flow_, &UpdateFlow::restartSent, this, &TUpdateWizardPage::OnRestartSent);
    connect(&flow_, &UpdateFlow::restartRefused, this, &TUpdateWizardPage::OnRestartRefused);

    timerWizzard_.setInterval(kWizardTimerMs);
    connect(&timerWizzard_, &QTimer::timeout, this, &TUpdateWizardPage::TimerWizzardTimer);
    timerWizzard_.start();

    Notebook->setCurrentIndex(PageFile);
}

TUpdateWizardPage::~TUpdateWizardPage()
{
    flow_.Stop(UpdateFlow::Failure::Stopped, tr("Przerwano: okno zamknięte w trakcie aktualizacji"));
    SetWaitCursor(false);
}

void TUpdateWizardPage::SetServiceRecordPath(const QString& path)
{
    attempt_.record = ServiceRecord(path);
}

UpdateFlow::Plan TUpdateWizardPage::WindowPlan() const
{
    UpdateFlow::Plan plan;
    plan.first = UpdateFlow::Step::WaitingForLoader;
    plan.last = UpdateFlow::Step::Uploading;
    plan.paced = true;
    plan.restartPort = context_.settings.restartPort;
    plan.discoveryPort = context_.settings.discoveryPort;
    plan.client = UploadClient(context_.settings);
    plan.restartWaitMs = restartWaitMs;
    plan.loaderWaitMs = loaderWaitMs;
    plan.runWaitMs = runWaitMs;
    plan.findWaitMs = findWaitMs;
    // Gone: a query and a half without an answer from it.
    plan.loaderQuietMs = static_cast<int>(context_.discovery.queryInterval * 3 / 2);
    plan.loaderSettleMs = loaderSettleMs;
    return plan;
}

// ---------------------------------------------------------------------------
// Next and Back

void TUpdateWizardPage::ButtonNextClick()
{
    switch (Notebook->currentIndex()) {
    case PageFile: {
        const FirmwareResult result = firmware_.ValidateFirmwareFile(EditFirmware->text());
        if (!result.ok) {
            context_.prompter().AskWithHelp(result.text, result.caption, Prompter::Icon::Error, Prompter::Ok,
                                            Prompter::Ok, GuideTopic::kFirmwareFile);
            break;
        }
        LabelWersjaFirmware->setText(firmware_.VersionText());
        LabelRozmiarProgram->setText(FirmwareImage::SizeText(firmware_.programSize));
        LabelRozmiarInterjejsKonf->setText(FirmwareImage::SizeText(firmware_.configSize));
        LabelSha256->setText(QStringLiteral("SHA-256:\n") + firmware_.Sha256Text());
        Notebook->setCurrentIndex(PageVersion);
        break;
    }
    case PageVersion:
        flow_.Go(WindowPlan());
        Notebook->setCurrentIndex(PageRestart);
        firewallCountdown = -1;
        handChoice_ = false;
        runUnanswered_ = false;
        break;
    case PageRestart:
        Notebook->setCurrentIndex(PageWarning);
        StartProgrammingRun();
        break;
    case PageWarning:
        StartProgrammingRun();
        break;
    case PageProgramming:
        context_.discovery.SetRestartDeadline(context_.clock.Now() + restartNoticeMs);
        EditNazwaCentrali->clear();
        EditIp->clear();
        if (context_.list.ExpireOld())
            RefreshDeviceGrids();
        if (!Chosen() && context_.formRestart != nullptr)
            context_.formRestart->show();
        RefreshDeviceGrids();
        flow_.Proceed();  // Run, sent again until answered; Next again sends it at once
        AlphaImageCentralaWyszukiwanie->show();
        ShowExchangeChoice(!Chosen());
        if (Chosen())
            SetTextWithName(LabelAktualizowanaCentrala,
                            tr("Aktualizowana centrala: \"%1\" (%2)").arg(QStringLiteral("%1"), Restarted().ip),
                            Restarted().Shown());
        else
            LabelAktualizowanaCentrala->setText(tr("Centrale dostępne w sieci:"));
        LabelWyszInterfejsHint->hide();
        break;
    case PageSearch:
        StartConfigUpload(UploadHost());
        break;
    case PageUpload:
        if (walk.Count() > 1 && walk.Index() + 1 < walk.Count()) {
            NextInWalk();
            return;
        }
        Notebook->setCurrentIndex(PageDone);
        LabelKoniec->setText(LabelText(tr("Program centrali zaktualizowano do wersji %1.%2\r\n\r\n\r\n"
                                                      "Kliknij przycisk 'Zakończ', aby zamknąć aplikację.")
                                           .arg(firmware_.versionMajor)
                                           .arg(firmware_.versionMinor, 2, 10, QLatin1Char('0'))));
        ButtonNext->setText(tr("&Zakończ"));
        break;
    case PageDone:
        Q_EMIT closeWindowRequested();
        return;
    }
    UpdateWizardPage();
}

void TUpdateWizardPage::StartProgrammingRun()
{
    ProgressBarProgramming->setValue(0);
    session_.ForgetRun();
    const FirmwareResult opened = firmware_.OpenForProgramming(EditFirmware->text());
    if (!opened.ok) {
        context_.prompter().AskWithHelp(opened.text, opened.caption, Prompter::Icon::Error, Prompter::Ok,
                                        Prompter::Ok,
                                        opened.text == FirmwareChangedText() ? GuideTopic::kFileChanged
                                                                             : GuideTopic::kFirmwareFile);
    } else {
        programmingLabel =
            Chosen() ? tr("Trwa aktualizacja programu centrali.\r\nAktualizowana centrala: \"%1\" (%2)")
                           .arg(Restarted().Shown(), Restarted().ip)
                     : tr("Trwa aktualizacja programu centrali.\r\nAktualizowana centrala: bez nazwy");
        ProgressBarProgramming->setMaximum(static_cast<int>(std::min<std::uint32_t>(firmware_.programSize, INT32_MAX)));
        figures_.Start(context_.clock.Now(), firmware_.programSize);
        LabelFigures->clear();
        flow_.Proceed();  // the loader is locked: the road waits at programming
        AlphaImageFirmwareStatus->SetIconIndex(-1);
        Notebook->setCurrentIndex(PageProgramming);
    }
    AlphaImageCentralaWyszukiwanie->hide();
}

void TUpdateWizardPage::ButtonPrevClick()
{
    switch (Notebook->currentIndex()) {
    case PageVersion:
        Notebook->setCurrentIndex(PageFile);
        break;
    case PageRestart:
    case PageWarning:
        // The road starts again from page 1's Next; until then nothing is asked.
        flow_.Stop();
        Notebook->setCurrentIndex(PageVersion);
        break;
    case PageProgramming:
        if (context_.state.remaining == 0 && !session_.programmingFailed) {
            const Prompter::Button answer = context_.prompter().Ask(
                tr("Zaprogramowano już centralę. Czy chcesz zaprogramować ją jeszcze raz?"),
                tr("Programowanie ukończone"), Prompter::Icon::Question, Prompter::Yes | Prompter::No,
                Prompter::No);
            if (answer != Prompter::Yes)
                break;
        }
        // A failed run has ended the road (and its line) already.
        flow_.Stop(UpdateFlow::Failure::Stopped,
                   tr("Przerwano: powrót po zaprogramowaniu, interfejs konfiguracyjny nie zaktualizowany"));
        Notebook->setCurrentIndex(PageVersion);
        break;
    case PageUpload:
        EditNazwaCentrali->clear();
        EditIp->clear();
        context_.list.ExpireOld();
        RefreshDeviceGrids();
        Notebook->setCurrentIndex(PageSearch);
        // Back to the search: its status-bar notice is due at once.
        context_.discovery.RequestPass();
        break;
    default:
        break;
    }
    UpdateWizardPage();
}

void TUpdateWizardPage::RefreshDeviceGrids()
{
    context_.gridModel.Refresh();
}

// ---------------------------------------------------------------------------
// Choosing, restarting and finding the exchange

void TUpdateWizardPage::DrawGridClick(const QModelIndex& index)
{
    if (context_.list.Count() > 0 && index.isValid() && index.row() < context_.list.Count()) {
        EditNazwaCentrali->setText(ShownExchangeName(context_.list.Name(index.row())));
        EditIp->setText(context_.list.Ip(index.row()));
    }
    UpdateWizardPage();
}

namespace {

// One exchange of a list of several: "NAME" (IP, MAC mac), its name's
// control characters shown, so that look-alikes stay apart.
QString FleetLine(const ChosenExchange& one)
{
    return TUpdateWizardPage::tr("\"%1\" (%2, MAC %3)")
        .arg(VisibleText(UpdateWalk::ListedName(one.key)), one.ip, VisibleText(QString::fromLatin1(one.mac)));
}

} // namespace

void TUpdateWizardPage::ButtonResetClick()
{
    if (context_.list.Count() == 0)
        return;
    // The walk starts with this click: one question for all of them.
    bool walkBegins = false;
    if (walk.Count() < 2) {
        QList<int> rows;
        for (const QModelIndex& index : DrawGridReset->selectionModel()->selectedRows())
            if (index.row() < context_.list.Count())
                rows << index.row();
        std::sort(rows.begin(), rows.end());
        if (rows.size() > 1) {
            QStringList labels;
            QList<ChosenExchange> exchanges;
            for (const int row : rows) {
                exchanges << ExchangeAt(context_.list, row);
                labels << exchanges.last().Shown();
            }
            // Names that differ only by blanks or control characters look
            // the same in every list: which one is meant cannot be told.
            QList<ChosenExchange> everyOne;
            for (int i = 0; i < context_.list.Count(); ++i)
                everyOne << ExchangeAt(context_.list, i);
            if (const QList<ChosenExchange> alike = UpdateWalk::LookAlikes(exchanges, everyOne); !alike.isEmpty()) {
                QStringList lines;
                for (const ChosenExchange& one : alike)
                    lines << FleetLine(one);
                context_.prompter().Ask(tr("Nazwy tych central różnią się tylko odstępami lub znakami sterującymi:"
                                           "\r\n\r\n%1\r\n\r\nNie wysłano polecenia ponownego uruchomienia. Nadaj "
                                           "centralom nazwy różniące się literami lub cyframi.")
                                            .arg(lines.join(QStringLiteral("\r\n"))),
                                        tr("Wybór centrali"), Prompter::Icon::Warning, Prompter::Ok, Prompter::Ok);
                return;
            }
            walk = UpdateWalk(labels, exchanges);
            walkBegins = true;
        }
    }
    int r = -1;
    if (walk.Count() > 1) {
        r = FindChosenRow(context_.list, walk.Exchange());
        if (r < 0) {
            // Gone from the network: the rest is chosen by hand.
            walk = UpdateWalk();
            ShowWalk();
            return;
        }
        if (walk.Index() > 0)
            DrawGridReset->selectionModel()->setCurrentIndex(DrawGridReset->model()->index(r, 1),
                                                             QItemSelectionModel::ClearAndSelect
                                                                 | QItemSelectionModel::Rows);  // the one under way
    } else {
        const QModelIndex current = DrawGridReset->currentIndex();
        r = current.isValid() ? current.row() : 0;
    }
    if (r >= context_.list.Count())
        return;
    // Everything the answer acts on is taken now: the list keeps changing
    // while the question is open.
    const ChosenExchange chosen = ExchangeAt(context_.list, r);
    selectedName = chosen.Shown();
    QString question = tr("Wybrano centralę \"%1\" (%2) do aktualizacji oprogramowania").arg(selectedName, chosen.ip);
    if (walkBegins) {
        QStringList lines;
        for (int i = 0; i < walk.Count(); ++i)
            lines << QStringLiteral("%1. %2").arg(i + 1).arg(FleetLine(walk.Exchanges()[i]));
        question = tr("Wybrane centrale zostaną zaktualizowane po kolei:\r\n\r\n%1")
                       .arg(lines.join(QStringLiteral("\r\n")));
    }
    const Prompter::Button answer = context_.prompter().Ask(question, tr("Wybór centrali"), Prompter::Icon::Question,
                                                            Prompter::Ok | Prompter::Cancel, Prompter::Ok);
    if (answer != Prompter::Ok) {
        walk = UpdateWalk();  // the walk ends; one exchange at a time from here
        ShowWalk();
        return;
    }
    ShowWalk();
    int row = -1;
    switch (CheckChosen(context_.list, chosen, &row)) {
    case ChosenCheck::Same:
        break;
    case ChosenCheck::Gone:
        context_.prompter().Ask(tr("Centrala \"%1\" (%2) nie odpowiada już w sieci. Nie wysłano polecenia "
                                   "ponownego uruchomienia.")
                                    .arg(selectedName, chosen.ip),
                                tr("Wybór centrali"), Prompter::Icon::Warning, Prompter::Ok, Prompter::Ok);
        return;
    case ChosenCheck::Moved:
        context_.prompter().Ask(tr("Centrala \"%1\" zmieniła adres z %2 na %3. Nie wysłano polecenia ponownego "
                                   "uruchomienia; wybierz ją jeszcze raz.")
                                    .arg(selectedName, chosen.ip, context_.list.Ip(row)),
                                tr("Wybór centrali"), Prompter::Icon::Warning, Prompter::Ok, Prompter::Ok);
        return;
    }
    // Another device answers under the name (another MAC, or the same MAC
    // from another place): no one can tell which is the exchange.
    if (context_.list.Conflict(row)) {
        QStringList places{ExchangePlaceText(context_.list.Ip(row), context_.list.Mac(row),
                                             context_.list.InterfaceIndex(row))};
        for (const int other : context_.list.ConflictRows(row))
            places << ExchangePlaceText(context_.list.Ip(other), context_.list.Mac(other),
                                        context_.list.InterfaceIndex(other));
        context_.prompter().Ask(tr("Pod nazwą \"%1\" odpowiada więcej niż jedno urządzenie: %2. Nie wiadomo, które "
                                   "z nich jest centralą, więc nie wysłano polecenia ponownego uruchomienia. Odłącz "
                                   "lub wyłącz urządzenie, które nie jest centralą, albo ogranicz wyszukiwanie do "
                                   "karty sieciowej sieci central.")
                                    .arg(selectedName, places.join(QStringLiteral("; "))),
                                tr("Wybór centrali"), Prompter::Icon::Warning, Prompter::Ok, Prompter::Ok);
        return;
    }
    restartAsked_ = chosen;
    // The road asks the exchange at its address first; the command follows
    // in OnRestartSent, or OnRestartRefused says why not.
    if (!flow_.Restart(chosen))
        return;
    ButtonReset->setEnabled(false);
    LabelWyszukiwanie->show();
    AlphaImageCentralaReset->show();
}

bool TUpdateWizardPage::ResetAllowed() const
{
    return context_.tcp.IsIdle() && context_.list.Count() > 0 && !context_.state.LoaderLocked()
           && flow_.CurrentStep() != UpdateFlow::Step::Checking;
}

void TUpdateWizardPage::OnRestartSent()
{
    const ChosenExchange& chosen = Restarted();
    restartedIp = chosen.ip;
    const int row = FindChosenRow(context_.list, chosen);
    if (row >= 0)
        context_.list.MarkExpired(row);
    // The row goes in the next pass, not at the next query: until then the
    // grid would offer the restarted exchange for a second restart.
    context_.discovery.RequestPass();
    ButtonReset->setEnabled(false);
    LabelWyszukiwanie->show();
    AlphaImageCentralaReset->show();
}

// The check just before the restart did not find the chosen exchange at its
// address. Where only this PC's view may be wrong (no answer there, or the
// neighbour table gives another MAC), a technician who knows better may go on.
void TUpdateWizardPage::OnRestartRefused(UpdateFlow::Failure why, bool overridable)
{
    LabelWyszukiwanie->hide();
    AlphaImageCentralaReset->hide();
    ButtonReset->setEnabled(ResetAllowed());
    const QString text = UpdateOutcomeText(flow_.Outcome(why));
    if (!overridable) {
        context_.prompter().Ask(text, tr("Wybór centrali"), Prompter::Icon::Warning, Prompter::Ok, Prompter::Ok);
        return;
    }
    const ChosenExchange chosen = restartAsked_;
    const Prompter::Button answer = context_.prompter().Ask(
        text + QStringLiteral("\r\n\r\n")
            + tr("Jeśli wiesz na pewno, że pod adresem %1 jest centrala \"%2\", możesz mimo to wysłać polecenie "
                 "ponownego uruchomienia. Zostanie to zapisane w historii serwisowej.\r\nCzy wysłać polecenie "
                 "mimo to?")
                  .arg(chosen.ip, chosen.Shown()),
        tr("Wybór centrali"), Prompter::Icon::Warning, Prompter::Yes | Prompter::No, Prompter::No);
    if (answer != Prompter::Yes)
        return;
    // Checked once more: the list and the network moved while the question was open.
    if (!flow_.Restart(chosen, true))
        return;
    ButtonReset->setEnabled(false);
    LabelWyszukiwanie->show();
    AlphaImageCentralaReset->show();
}

void TUpdateWizardPage::TimerWizzardTimer()
{
    switch (Notebook->currentIndex()) {
    case PageRestart:
        if (!context_.state.LoaderLocked()) {
            if (firewallCountdown >= 0)
                ++firewallCountdown;
            if (firewallCountdown == kFirewallTick)
                context_.prompter().AskWithHelp(
                    FirewallNoticeText() + QStringLiteral("\r\n\r\n")
                        + FirewallPortsText(context_.discovery.Socket(), context_.bootLoader)
                        + (FirewallStepsHere().isEmpty() ? QString()
                                                         : QStringLiteral("\r\n\r\n") + FirewallStepsHere()),
                    tr("Błąd komunikacji"), Prompter::Icon::Information, Prompter::Ok, Prompter::Ok,
                    GuideTopic::kFirewallNotice);
        } else {
            firewallCountdown = -1;
        }
        ButtonReset->setEnabled(ResetAllowed());
        break;
    case PageProgramming:
        if (session_.Running())
            Travel(AlphaImageProgress);
        else if (AlphaImageProgress->x() != kProgressRest)
            MoveLeft(AlphaImageProgress, kProgressRest);
        break;
    case PageUpload:
        if (upload_.uploadRunning) {
            ProgressBarFtp->setValue(ProgressBarFtp->value() >= ProgressBarFtp->maximum() ? 1
                                                                                           : ProgressBarFtp->value() + 1);
            Travel(AlphaImageWWWProgress);
        } else {
            ProgressBarFtp->setValue(ProgressBarFtp->maximum());
            MoveLeft(AlphaImageWWWProgress, kProgressRest);
        }
        break;
    default:
        break;
    }
}

// The road moved on by itself: Run answered (or its answer lost), so the
// exchange is looked for on page 5.
void TUpdateWizardPage::OnStepChanged(UpdateFlow::Step step)
{
    // The check before the upload found the exchange: the upload starts
    // right after this step change, and the page follows it then.
    if (step == UpdateFlow::Step::Uploading && uploadChecking_) {
        QTimer::singleShot(0, this, [this] {
            if (uploadChecking_ && Notebook->currentIndex() == PageSearch)
                ShowUploadPage();
        });
        return;
    }
    if (step != UpdateFlow::Step::FindingAgain || Notebook->currentIndex() != PageProgramming)
        return;
    Notebook->setCurrentIndex(PageSearch);
    UpdateWizardPage();
    // The status-bar notice is due at once if the network has been silent.
    context_.discovery.RequestPass();
}

void TUpdateWizardPage::OnExchangeFound(const QString& ip)
{
    selectedIp = ip;
    if (Notebook->currentIndex() != PageSearch)
        return;
    LabelWyszInterfejsHint->setText(FoundHintText());
    LabelWyszInterfejsHint->show();
    AlphaImageCentralaWyszukiwanie->hide();
    UpdateWizardPage();
}

// A time limit of the road passed: the person hears what to do, and the
// page offers the way on.
void TUpdateWizardPage::OnStalled(UpdateFlow::Failure why)
{
    using Failure = UpdateFlow::Failure;
    const UpdateOutcome outcome = flow_.Outcome(why);
    QString text = UpdateOutcomeText(outcome);
    const QString topic = UpdateOutcomeTopic(outcome);
    switch (why) {
    case Failure::RestartNotTaken:
        LabelWyszukiwanie->hide();
        AlphaImageCentralaReset->hide();
        ButtonReset->setEnabled(context_.list.Count() > 0 && !context_.state.LoaderLocked());
        break;
    case Failure::LoaderUnconfirmed: {
        // Only this PC's table is silent: a technician who knows the loader
        // is the exchange's may take it, as with an unconfirmed restart.
        const Prompter::Button answer = context_.prompter().AskWithHelp(
            text + QStringLiteral("\r\n\r\n")
                + tr("Jeśli wiesz na pewno, że to program ładujący centrali \"%1\", możesz go mimo to przyjąć. "
                     "Zostanie to zapisane w historii serwisowej.\r\nCzy przyjąć go mimo to?")
                      .arg(Restarted().Shown()),
            tr("Aktualizacja oprogramowania"), Prompter::Icon::Warning, Prompter::Yes | Prompter::No, Prompter::No,
            topic);
        if (answer == Prompter::Yes)
            flow_.TakeUnconfirmedLoader();
        return;
    }
    case Failure::RunUnanswered:
        runUnanswered_ = true;  // page 5's help is about the lost answer
        return;  // on to page 5: the exchange may already run its new program
    case Failure::Conflict:
    case Failure::UploadUnconfirmed:
    case Failure::NotFoundAgain:
        uploadChecking_ = false;
        text += QStringLiteral("\r\n\r\n") + NotFoundAgainHint();
        // The choice by hand, as for an exchange reset by its own button.
        handChoice_ = true;
        EditNazwaCentrali->clear();
        EditIp->clear();
        ShowExchangeChoice(true);
        LabelAktualizowanaCentrala->setText(tr("Centrale dostępne w sieci:"));
        LabelWyszInterfejsHint->hide();
        AlphaImageCentralaWyszukiwanie->hide();
        UpdateWizardPage();
        break;
    default:
        break;
    }
    context_.prompter().AskWithHelp(text, tr("Aktualizacja oprogramowania"), Prompter::Icon::Warning, Prompter::Ok,
                                    Prompter::Ok, topic);
}

// ---------------------------------------------------------------------------
// The firmware file and the upload

void TUpdateWizardPage::ButtonFirmwareClick()
{
    const QString path = context_.prompter().OpenFile(
        {QString(), tr("Plik Firmware Centrali Norvane (*.nvf)"), QStringLiteral("nvf"), EditFirmware->text()});
    if (!path.isEmpty())
        EditFirmware->setText(path);
}

void TUpdateWizardPage::EditFirmwareChange()
{
    UpdateWizardPage();
}

void TUpdateWizardPage::LabelUaktualnienieFirmwareClick()
{
    if (openFirmwareDownload)
        openFirmwareDownload();
}

QString TUpdateWizardPage::UploadHost() const
{
    return ByHand() ? EditIp->text() : selectedIp;
}

void TUpdateWizardPage::StartConfigUpload(const QString& host)
{
    if (upload_.uploadRunning)
        return;  // one upload at a time
    AlphaImageWWWStatus->SetIconIndex(-1);
    LabelKonfReason->clear();
    flow_.Proceed(host);
    if (flow_.CheckingUpload()) {
        // The exchange found again is asked at its address first: the page
        // says so, and moves on once the upload has started (OnStepChanged).
        uploadChecking_ = true;
        UpdateWizardPage();
        return;
    }
    ShowUploadPage();
}

void TUpdateWizardPage::ShowUploadPage()
{
    uploadChecking_ = false;
    if (flow_.CurrentStep() != UpdateFlow::Step::Uploading)
        return;  // no image file: said by the road's stall, the wizard stays on page 5
    // An exchange chosen by hand is named as the page shows it.
    if (attempt_.IsOpen() && attempt_.Entry().exchange.isEmpty())
        attempt_.Entry().exchange = EditNazwaCentrali->text();
    Notebook->setCurrentIndex(PageUpload);
    UpdateWizardPage();
}

void TUpdateWizardPage::OnUploadFinished()
{
    LabelKonf->setText(LabelText(UploadText(upload_)));
    // The client had to go passive: worth knowing for the next site visit.
    LabelKonfReason->setText(upload_.uploadSucceeded ? (upload_.wentPassive ? PassiveUploadNote() : QString())
                                                     : upload_.failureReason);
    UpdateWizardPage();
}

void TUpdateWizardPage::ShowWalk()
{
    if (walk.Count() < 2 || walk.Done()) {
        Label7->setText(tr("Aktualizacja oprogramowania centrali Norvane"));
        Label7->setToolTip(QString());
        return;
    }
    SetTextWithName(Label7,
                    tr("Aktualizacja centrali %1 z %2: %3")
                        .arg(walk.Index() + 1)
                        .arg(walk.Count())
                        .arg(QStringLiteral("%1")),
                    walk.Label());
}

// The exchange before is done: the next one of the walk is restarted from page 2.
void TUpdateWizardPage::NextInWalk()
{
    UpdateWalk::Result done;
    done.name = walk.Label();
    done.ip = selectedIp.isEmpty() ? restartedIp : selectedIp;
    done.ok = upload_.uploadSucceeded;
    done.text = attempt_.Entry().text;
    done.ms = attempt_.Entry().durationMs;
    walk.Next(done);
    ProgressBarProgramming->setValue(0);
    LabelFigures->clear();
    flow_.Go(WindowPlan());
    firewallCountdown = -1;
    handChoice_ = false;
    runUnanswered_ = false;
    exchangePrepared = false;
    Notebook->setCurrentIndex(PageRestart);
    ShowWalk();
    UpdateWizardPage();
    ButtonResetClick();
}

// ---------------------------------------------------------------------------
// Guards

TUpdateWizardPage::CloseQuestion TUpdateWizardPage::CloseQuery() const
{
    const bool lastPage = Notebook->currentIndex() == PageDone;
    // Past the first acknowledged chunk: the loader is writing the program.
    if (session_.Running() && session_.progressPosition > 0)
        return ProgrammingCloseQuestion();
    if (session_.Succeeded() && !lastPage)
        return ProgrammedCloseQuestion();
    if (exchangePrepared && !lastPage)
        return PreparedCloseQuestion();
    return {};
}

TUpdateWizardPage::CloseQuestion TUpdateWizardPage::ProgrammingCloseQuestion()
{
    return {tr("Trwa programowanie. Zamknięcie programu serwisowego może w skrajnych przypadkach "
               "skutkować uszkodzeniem centrali.\r\nCzy na pewno chcesz zamknąć program?"),
            tr("Programowanie w trakcie...")};
}

TUpdateWizardPage::CloseQuestion TUpdateWizardPage::ProgrammedCloseQuestion()
{
    return {tr("Nie zaktualizowano modułu konfiguracyjnego centrali. Przerwanie aktualizacji może "
               "spowodować zablokowanie dostępu do konfiguracji centrali.\r\nCzy na pewno chcesz "
               "zamknąć program?"),
            tr("Centrala przygotowana do aktualizacji")};
}

TUpdateWizardPage::CloseQuestion TUpdateWizardPage::PreparedCloseQuestion()
{
    return {tr("Czy chcesz przerwać proces aktualizacji?\r\nAby ponownie uruchomić centralę, "
               "konieczne będzie odłączenie jej od zasilania na 10 sek."),
            tr("Centrala przygotowana do aktualizacji")};
}

QString TUpdateWizardPage::FirewallNoticeText()
{
    return tr("Aktualizacja oprogramowania w centrali jest niemożliwa, ponieważ program "
              "Firewall blokuje komunikację z programem serwisowym. Sprawdź ustawienia "
              "Firewall na swoim komputerze.");
}

QString TUpdateWizardPage::NotFoundAgainHint()
{
    return tr("Jeśli centrala jest na liście, wybierz ją i kliknij 'Dalej'. Jeśli jej nie ma, zrestartuj ją "
              "przyciskiem 'Reset' na panelu centrali lub odłączając zasilanie na kilka sekund.");
}

void TUpdateWizardPage::CloseAccepted()
{
    flow_.Stop(UpdateFlow::Failure::Stopped, tr("Przerwano: okno zamknięte w trakcie aktualizacji"));
    upload_.RequestStop();
    session_.Timer().stop();
    SetWaitCursor(false);
}
