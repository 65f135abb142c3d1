// The update wizard's decisions: Next and Back on each page, Reset and the
// walk, the wizard's timer, the answers of the update flow, the refresh of
// what is shown and enabled, and the guards. The widgets are firmware/ui/.
#include "Update_wizard_control.h"

#include "Firewall_ports.h"
#include "Guide.h"
#include "Update_failure.h"
#include "Update_texts.h"
#include "Visible_text.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kProgressTurn = 230;   // beyond this a travelling picture starts again

using Step = UpdateFlow::Step;

// The page each step of the road is shown on. The person's Next passes the
// gate the road waits at (UpdateFlow::Proceed, whichever gate it is), and
// the page follows the step the road goes on to. A step not named here is
// shown where the one before it was.
struct StepPage final
{
    Step step;
    UpdateWizardState::Page page;
};
constexpr StepPage kStepPages[] = {
    {Step::Checking, UpdateWizardState::PageRestart},
    {Step::Restarting, UpdateWizardState::PageRestart},
    {Step::WaitingForLoader, UpdateWizardState::PageRestart},
    {Step::Programming, UpdateWizardState::PageProgramming},
    {Step::Starting, UpdateWizardState::PageProgramming},
    {Step::FindingAgain, UpdateWizardState::PageSearch},
    {Step::Uploading, UpdateWizardState::PageUpload},
};

int PageOf(Step step)
{
    for (const StepPage& shown : kStepPages) {
        if (shown.step == step)
            return shown.page;
    }
    return -1;
}

// One exchange of a list of several: "NAME" (IP, MAC mac), its name's
// control characters shown, so that look-alikes stay apart.
QString FleetLine(const ChosenExchange& one)
{
    return UpdateWizardControl::tr("\"%1\" (%2, MAC %3)")
        .arg(VisibleText(UpdateWalk::ListedName(one.key)), one.ip, VisibleText(QString::fromLatin1(one.mac)));
}

} // namespace

QString LabelText(const QString& text)
{
    QString shown = text;
    return shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

UpdateWizardControl::UpdateWizardControl(const UpdateWizardParts& parts, QObject* parent)
    : QObject(parent),
      parts_(parts),
      flow_({parts.tcp, parts.bootLoader, parts.state, firmware_, parts.list, parts.clock, &attempt_}),
      session_(flow_.Session()),
      upload_(flow_.Upload())
{
    state_.heading = tr("Aktualizacja oprogramowania centrali Norvane");
    state_.hintText = FoundHintText();
    state_.uploadHeading = tr("Aktualizacja interfejsu konfiguracyjnego");
    SetServiceRecordPath(ServiceRecord().Path());

    // A loader locked, a run ended or failed, a gate reached: the page shows it.
    connect(&flow_, &UpdateFlow::loaderLocked, this, &UpdateWizardControl::Refresh);
    connect(&flow_, &UpdateFlow::programmingEnded, this, &UpdateWizardControl::Refresh);
    connect(&flow_, &UpdateFlow::gateReached, this, &UpdateWizardControl::Refresh);
    connect(&flow_, &UpdateFlow::progressChanged, this, &UpdateWizardControl::OnProgress);
    connect(&flow_, &UpdateFlow::stepChanged, this, &UpdateWizardControl::OnStepChanged);
    connect(&flow_, &UpdateFlow::exchangeFound, this, &UpdateWizardControl::OnExchangeFound);
    // Another device answers under the chosen name: said where the search
    // is shown, and never taken for the exchange.
    connect(&flow_, &UpdateFlow::strangerAnswered, this, [this](const QString& ip, const QByteArray& mac) {
        if (state_.page != PageSearch || state_.nextEnabled)
            return;
        state_.hintText = tr("Pod nazwą \"%1\" odpowiada też inne urządzenie (%2, MAC %3); program go pomija.")
                              .arg(Restarted().Shown(), ip, QString::fromLatin1(mac));
        state_.hintShown = true;
        Publish();
    });
    connect(&flow_, &UpdateFlow::uploadFinished, this, &UpdateWizardControl::OnUploadFinished);
    connect(&flow_, &UpdateFlow::stalled, this, &UpdateWizardControl::OnStalled);
    // Two loaders answered: the road has ended before any program byte went
    // out; the person goes back and starts again.
    connect(&flow_, &UpdateFlow::finished, this, [this](UpdateFlow::Failure why) {
        if (why != UpdateFlow::Failure::LoadersContend)
            return;
        ShowSearching(false);
        Refresh();
        const UpdateOutcome outcome = flow_.Outcome(why);
        parts_.prompter().AskWithHelp(UpdateOutcomeText(outcome), tr("Aktualizacja oprogramowania"),
                                      Prompter::Icon::Warning, Prompter::Ok, Prompter::Ok,
                                      UpdateOutcomeTopic(outcome));
    });
    connect(&flow_, &UpdateFlow::recordNotWritten, this, [this](const QString& error) {
        Q_EMIT statusTextRequested(tr("Nie zapisano historii serwisowej: %1").arg(error));
    });
    // The restart command is out (or dropped): Reset may be used again, and
    // the firewall countdown starts.
    connect(&flow_, &UpdateFlow::restartHandedOver, this, [this] {
        state_.resetEnabled = ResetAllowed();
        firewallCountdown_ = 5;
        Publish();
    });
    connect(&flow_, &UpdateFlow::restartSent, this, &UpdateWizardControl::OnRestartSent);

    // The walk: each turn starts from the event loop and identifies its
    // exchange in the list as it stands then (discovery keeps it current).
    walker_.findWaitMs = 0;
    connect(&walker_, &UpdateWalker::turnStarted, this, &UpdateWizardControl::OnTurnStarted);
    connect(&walker_, &UpdateWalker::identified, this, [this](const ChosenExchange&) {
        ExchangeIdentity found;
        found.verdict = ExchangeIdentity::Verdict::Found;
        TakeTurn(found);
    });
    connect(&walker_, &UpdateWalker::notIdentified, this, &UpdateWizardControl::TakeTurn);
    connect(&flow_, &UpdateFlow::restartRefused, this, &UpdateWizardControl::OnRestartRefused);

    timerWizzard_.setInterval(kWizardTimerMs);
    connect(&timerWizzard_, &QTimer::timeout, this, &UpdateWizardControl::TimerWizzardTimer);
    timerWizzard_.start();
}

UpdateWizardControl::~UpdateWizardControl()
{
    flow_.Stop(UpdateFlow::Failure::Stopped, tr("Przerwano: okno zamknięte w trakcie aktualizacji"));
}

void UpdateWizardControl::Publish()
{
    // Every change of the run reaches here (progress, its end, a loader
    // answering), so the guards read the state and nothing else.
    using Stake = UpdateWizardState::Stake;
    if (session_.Running() && session_.progressPosition > 0)
        state_.stake = Stake::Writing;
    else if (session_.Succeeded())
        state_.stake = Stake::Programmed;
    else
        state_.stake = state_.prepared ? Stake::Prepared : Stake::None;
    state_.programWritten = parts_.state.remaining == 0 && !session_.programmingFailed;
    Q_EMIT changed();
}

void UpdateWizardControl::SetServiceRecordPath(const QString& path)
{
    attempt_.record = ServiceRecord(path);
}

UpdateFlow::Plan UpdateWizardControl::WindowPlan() const
{
    UpdateFlow::Plan plan;
    plan.first = UpdateFlow::Step::WaitingForLoader;
    plan.last = UpdateFlow::Step::Uploading;
    plan.paced = true;
    plan.restartPort = parts_.settings.restartPort;
    plan.discoveryPort = parts_.settings.discoveryPort;
    plan.client = UploadClient(parts_.settings);
    plan.restartWaitMs = restartWaitMs;
    plan.loaderWaitMs = loaderWaitMs;
    plan.runWaitMs = runWaitMs;
    plan.findWaitMs = findWaitMs;
    // Gone: a query and a half without an answer from it.
    plan.loaderQuietMs = static_cast<int>(parts_.discovery.queryInterval * 3 / 2);
    plan.loaderSettleMs = loaderSettleMs;
    return plan;
}

void UpdateWizardControl::ShowPage(int page)
{
    state_.page = page;
    Publish();
}

void UpdateWizardControl::ShowSearching(bool on)
{
    state_.searchingShown = on;
    state_.searchPictureShown = on;
}

void UpdateWizardControl::ClearChosen()
{
    state_.chosenName.clear();
    state_.chosenIp.clear();
}

void UpdateWizardControl::RefreshDeviceGrids()
{
    Q_EMIT gridsRefreshWanted();
}

// ---------------------------------------------------------------------------
// Next and Back

void UpdateWizardControl::Next()
{
    switch (state_.page) {
    case PageFile: {
        const FirmwareResult result = firmware_.ValidateFirmwareFile(state_.firmwarePath);
        if (!result.ok) {
            Publish();
            parts_.prompter().AskWithHelp(result.text, result.caption, Prompter::Icon::Error, Prompter::Ok,
                                          Prompter::Ok, GuideTopic::kFirmwareFile);
            break;
        }
        state_.versionText = firmware_.VersionText();
        state_.programSizeText = FirmwareImage::SizeText(firmware_.programSize);
        state_.configSizeText = FirmwareImage::SizeText(firmware_.configSize);
        state_.sha256Text = QStringLiteral("SHA-256:\n") + firmware_.Sha256Text();
        state_.page = PageVersion;
        break;
    }
    case PageVersion:
        flow_.Go(WindowPlan());
        state_.page = PageRestart;
        firewallCountdown_ = -1;
        handChoice_ = false;
        runUnanswered_ = false;
        break;
    case PageRestart:
        state_.page = PageWarning;
        StartProgrammingRun();
        break;
    case PageWarning:
        StartProgrammingRun();
        break;
    case PageProgramming:
        parts_.discovery.SetRestartDeadline(parts_.clock.Now() + restartNoticeMs);
        ClearChosen();
        Publish();
        if (parts_.list.ExpireOld())
            RefreshDeviceGrids();
        if (!Chosen())
            Q_EMIT restartNoticeWanted();
        RefreshDeviceGrids();
        flow_.Proceed();  // Run, sent again until answered; Next again sends it at once
        state_.findPictureShown = true;
        state_.choiceShown = !Chosen();
        if (Chosen()) {
            state_.updatedText = tr("Aktualizowana centrala: \"%1\" (%2)").arg(QStringLiteral("%1"), Restarted().ip);
            state_.updatedName = Restarted().Shown();
        } else {
            state_.updatedText = tr("Centrale dostępne w sieci:");
            state_.updatedName = QString();
        }
        state_.hintShown = false;
        break;
    case PageSearch:
        StartConfigUpload(UploadHost());
        break;
    case PageUpload: {
        const bool walked = Walking();
        if (walked) {
            if (walker_.CurrentPhase() != UpdateWalker::Phase::Running)
                return;  // done already; the next turn is about to start
            FinishTurn();
            if (!walker_.Walk().Done()) {
                // Nothing to press until the next exchange's turn starts.
                state_.prevEnabled = false;
                state_.nextEnabled = false;
                Publish();
                return;
            }
        }
        state_.page = PageDone;
        state_.doneFailed = walked && walker_.Walk().Failed() > 0;
        state_.doneText = walked ? WalkDoneText() : LabelText(tr("Program centrali zaktualizowano do wersji %1.%2\r\n\r\n\r\n"
                                       "Kliknij przycisk 'Zakończ', aby zamknąć aplikację.")
                                        .arg(firmware_.versionMajor)
                                        .arg(firmware_.versionMinor, 2, 10, QLatin1Char('0')));
        state_.nextFinishes = true;
        break;
    }
    case PageDone:
        Publish();
        Q_EMIT closeWindowRequested();
        return;
    }
    Refresh();
}

void UpdateWizardControl::StartProgrammingRun()
{
    state_.programmingValue = 0;
    session_.ForgetRun();
    const FirmwareResult opened = firmware_.OpenForProgramming(state_.firmwarePath);
    if (!opened.ok) {
        Publish();
        parts_.prompter().AskWithHelp(opened.text, opened.caption, Prompter::Icon::Error, Prompter::Ok,
                                      Prompter::Ok,
                                      opened.text == FirmwareChangedText() ? GuideTopic::kFileChanged
                                                                           : GuideTopic::kFirmwareFile);
    } else {
        programmingLabel =
            Chosen() ? tr("Trwa aktualizacja programu centrali.\r\nAktualizowana centrala: \"%1\" (%2)")
                           .arg(Restarted().Shown(), Restarted().ip)
                     : tr("Trwa aktualizacja programu centrali.\r\nAktualizowana centrala: bez nazwy");
        state_.programmingMaximum = static_cast<int>(std::min<std::uint32_t>(firmware_.programSize, INT32_MAX));
        figures_.Start(parts_.clock.Now(), firmware_.programSize);
        state_.figuresText.clear();
        flow_.Proceed();  // the loader is locked: the road waits at programming
        state_.programmingMark = Mark::None;
        state_.page = PageProgramming;
    }
    state_.findPictureShown = false;
}

void UpdateWizardControl::Prev()
{
    switch (state_.page) {
    case PageVersion:
        state_.page = PageFile;
        break;
    case PageRestart:
    case PageWarning:
        // The road starts again from page 1's Next; until then nothing is asked.
        flow_.Stop();
        state_.page = PageVersion;
        break;
    case PageProgramming:
        Publish();
        if (state_.programWritten) {
            const Prompter::Button answer = parts_.prompter().Ask(
                tr("Zaprogramowano już centralę. Czy chcesz zaprogramować ją jeszcze raz?"),
                tr("Programowanie ukończone"), Prompter::Icon::Question, Prompter::Yes | Prompter::No,
                Prompter::No);
            if (answer != Prompter::Yes)
                break;
        }
        // A failed run has ended the road (and its line) already.
        flow_.Stop(UpdateFlow::Failure::Stopped,
                   tr("Przerwano: powrót po zaprogramowaniu, interfejs konfiguracyjny nie zaktualizowany"));
        state_.page = PageVersion;
        break;
    case PageUpload:
        ClearChosen();
        Publish();
        parts_.list.ExpireOld();
        RefreshDeviceGrids();
        state_.page = PageSearch;
        Publish();
        // Back to the search: its status-bar notice is due at once.
        parts_.discovery.RequestPass();
        break;
    default:
        break;
    }
    Refresh();
}

// ---------------------------------------------------------------------------
// Choosing, restarting and finding the exchange

void UpdateWizardControl::ChooseRow(int row)
{
    if (parts_.list.Count() > 0 && row >= 0 && row < parts_.list.Count()) {
        state_.chosenName = ShownExchangeName(parts_.list.Name(row));
        state_.chosenIp = parts_.list.Ip(row);
    }
    Refresh();
}

void UpdateWizardControl::Reset(const QList<int>& chosenRows, int currentRow)
{
    ResetChosen(chosenRows, currentRow);
    Publish();
}

void UpdateWizardControl::ResetChosen(const QList<int>& chosenRows, int currentRow)
{
    if (parts_.list.Count() == 0)
        return;
    if (Walking()) {
        // Reset again within the walk: the exchange under way, whichever
        // rows are chosen (none while its turn is about to start).
        if (walker_.CurrentPhase() == UpdateWalker::Phase::Running)
            TakeTurn(ExchangeIdentity::Of(parts_.list, walker_.Walk().Label(), walker_.Walk().Exchange()));
        return;
    }
    QList<int> rows;
    for (const int row : chosenRows)
        if (row < parts_.list.Count())
            rows << row;
    std::sort(rows.begin(), rows.end());
    if (rows.size() > 1) {
        // The walk starts with this click: one question for all of them.
        QStringList labels;
        QList<ChosenExchange> exchanges;
        for (const int row : rows) {
            exchanges << ExchangeAt(parts_.list, row);
            labels << exchanges.last().Shown();
        }
        // Names that differ only by blanks or control characters look
        // the same in every list: which one is meant cannot be told.
        QList<ChosenExchange> everyOne;
        for (int i = 0; i < parts_.list.Count(); ++i)
            everyOne << ExchangeAt(parts_.list, i);
        if (const QList<ChosenExchange> alike = UpdateWalk::LookAlikes(exchanges, everyOne); !alike.isEmpty()) {
            LookAlikesRefused(alike);
            return;
        }
        QStringList lines;
        for (int i = 0; i < exchanges.size(); ++i)
            lines << QStringLiteral("%1. %2").arg(i + 1).arg(FleetLine(exchanges[i]));
        Publish();
        const Prompter::Button answer =
            parts_.prompter().Ask(tr("Wybrane centrale zostaną zaktualizowane po kolei:\r\n\r\n%1")
                                      .arg(lines.join(QStringLiteral("\r\n"))),
                                  tr("Wybór centrali"), Prompter::Icon::Question, Prompter::Ok | Prompter::Cancel,
                                  Prompter::Ok);
        if (answer != Prompter::Ok)
            return;  // nothing starts; one exchange at a time from here
        // Each exchange is identified as its turn starts; the first one was
        // just asked about with its address.
        walkAsked_ = true;
        walker_.Start(UpdateWalk(labels, exchanges));
        ShowWalk();
        return;
    }
    const int r = currentRow >= 0 ? currentRow : 0;
    if (r >= parts_.list.Count())
        return;
    // Everything the answer acts on is taken now: the list keeps changing
    // while the question is open.
    AskAndRestart(ExchangeAt(parts_.list, r), false);
}

void UpdateWizardControl::LookAlikesRefused(const QList<ChosenExchange>& alike)
{
    QStringList lines;
    for (const ChosenExchange& one : alike)
        lines << FleetLine(one);
    Publish();
    parts_.prompter().Ask(tr("Nazwy tych central różnią się tylko odstępami lub znakami sterującymi:"
                             "\r\n\r\n%1\r\n\r\nNie wysłano polecenia ponownego uruchomienia. Nadaj "
                             "centralom nazwy różniące się literami lub cyframi.")
                              .arg(lines.join(QStringLiteral("\r\n"))),
                          tr("Wybór centrali"), Prompter::Icon::Warning, Prompter::Ok, Prompter::Ok);
}

void UpdateWizardControl::AskAndRestart(const ChosenExchange& chosen, bool asked)
{
    selectedName_ = chosen.Shown();
    if (!asked) {
        Publish();
        const Prompter::Button answer = parts_.prompter().Ask(
            tr("Wybrano centralę \"%1\" (%2) do aktualizacji oprogramowania").arg(selectedName_, chosen.ip),
            tr("Wybór centrali"), Prompter::Icon::Question, Prompter::Ok | Prompter::Cancel, Prompter::Ok);
        if (answer != Prompter::Ok) {
            if (Walking())
                LeaveWalk();  // the walk ends; one exchange at a time from here
            ShowWalk();
            return;
        }
    }
    ShowWalk();
    int row = -1;
    switch (CheckChosen(parts_.list, chosen, &row)) {
    case ChosenCheck::Same:
        break;
    case ChosenCheck::Gone:
        Publish();
        parts_.prompter().Ask(tr("Centrala \"%1\" (%2) nie odpowiada już w sieci. Nie wysłano polecenia "
                                 "ponownego uruchomienia.")
                                  .arg(selectedName_, chosen.ip),
                              tr("Wybór centrali"), Prompter::Icon::Warning, Prompter::Ok, Prompter::Ok);
        return;
    case ChosenCheck::Moved:
        Publish();
        parts_.prompter().Ask(tr("Centrala \"%1\" zmieniła adres z %2 na %3. Nie wysłano polecenia ponownego "
                                 "uruchomienia; wybierz ją jeszcze raz.")
                                  .arg(selectedName_, chosen.ip, parts_.list.Ip(row)),
                              tr("Wybór centrali"), Prompter::Icon::Warning, Prompter::Ok, Prompter::Ok);
        return;
    }
    // Another device answers under the name (another MAC, or the same MAC
    // from another place): no one can tell which is the exchange.
    if (parts_.list.Conflict(row)) {
        QStringList places{ExchangePlaceText(parts_.list.Ip(row), parts_.list.Mac(row),
                                             parts_.list.InterfaceIndex(row))};
        for (const int other : parts_.list.ConflictRows(row))
            places << ExchangePlaceText(parts_.list.Ip(other), parts_.list.Mac(other),
                                        parts_.list.InterfaceIndex(other));
        Publish();
        parts_.prompter().Ask(tr("Pod nazwą \"%1\" odpowiada więcej niż jedno urządzenie: %2. Nie wiadomo, które "
                                 "z nich jest centralą, więc nie wysłano polecenia ponownego uruchomienia. Odłącz "
                                 "lub wyłącz urządzenie, które nie jest centralą, albo ogranicz wyszukiwanie do "
                                 "karty sieciowej sieci central.")
                                  .arg(selectedName_, places.join(QStringLiteral("; "))),
                              tr("Wybór centrali"), Prompter::Icon::Warning, Prompter::Ok, Prompter::Ok);
        return;
    }
    restartAsked_ = chosen;
    // The road asks the exchange at its address first; the command follows
    // in OnRestartSent, or OnRestartRefused says why not.
    if (!flow_.Restart(chosen))
        return;
    state_.resetEnabled = false;
    ShowSearching(true);
}

bool UpdateWizardControl::ResetAllowed() const
{
    return parts_.tcp.IsIdle() && parts_.list.Count() > 0 && !parts_.state.LoaderLocked()
           && flow_.CurrentStep() != UpdateFlow::Step::Checking;
}

void UpdateWizardControl::OnRestartSent()
{
    const ChosenExchange& chosen = Restarted();
    restartedIp_ = chosen.ip;
    const int row = FindChosenRow(parts_.list, chosen);
    if (row >= 0)
        parts_.list.MarkExpired(row);
    // The row goes in the next pass, not at the next query: until then the
    // grid would offer the restarted exchange for a second restart.
    parts_.discovery.RequestPass();
    state_.resetEnabled = false;
    ShowSearching(true);
    Publish();
}

// The check just before the restart did not find the chosen exchange at its
// address. Where only this PC's view may be wrong (no answer there, or the
// neighbour table gives another MAC), a technician who knows better may go on.
void UpdateWizardControl::OnRestartRefused(UpdateFlow::Failure why, bool overridable)
{
    ShowSearching(false);
    state_.resetEnabled = ResetAllowed();
    Publish();
    const QString text = UpdateOutcomeText(flow_.Outcome(why));
    if (!overridable) {
        parts_.prompter().Ask(text, tr("Wybór centrali"), Prompter::Icon::Warning, Prompter::Ok, Prompter::Ok);
        return;
    }
    const ChosenExchange chosen = restartAsked_;
    const Prompter::Button answer = parts_.prompter().Ask(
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
    state_.resetEnabled = false;
    ShowSearching(true);
    Publish();
}

int UpdateWizardControl::Travel(int left)
{
    left += 10;
    return left > kProgressTurn ? UpdateWizardState::kProgressRest : left;
}

void UpdateWizardControl::TimerWizzardTimer()
{
    switch (state_.page) {
    case PageRestart:
        if (!parts_.state.LoaderLocked()) {
            if (firewallCountdown_ >= 0)
                ++firewallCountdown_;
            if (firewallCountdown_ == kFirewallTick) {
                Publish();
                parts_.prompter().AskWithHelp(
                    FirewallNoticeText() + QStringLiteral("\r\n\r\n")
                        + FirewallPortsText(parts_.discovery.Socket(), parts_.bootLoader)
                        + (FirewallStepsHere().isEmpty() ? QString()
                                                         : QStringLiteral("\r\n\r\n") + FirewallStepsHere()),
                    tr("Błąd komunikacji"), Prompter::Icon::Information, Prompter::Ok, Prompter::Ok,
                    GuideTopic::kFirewallNotice);
            }
        } else {
            firewallCountdown_ = -1;
        }
        state_.resetEnabled = ResetAllowed();
        break;
    case PageProgramming:
        if (session_.Running())
            state_.programmingPictureLeft = Travel(state_.programmingPictureLeft);
        else
            state_.programmingPictureLeft = UpdateWizardState::kProgressRest;
        break;
    case PageUpload:
        if (upload_.uploadRunning) {
            state_.uploadValue = state_.uploadValue >= UpdateWizardState::kFtpProgressMax ? 1 : state_.uploadValue + 1;
            state_.uploadPictureLeft = Travel(state_.uploadPictureLeft);
        } else {
            state_.uploadValue = UpdateWizardState::kFtpProgressMax;
            state_.uploadPictureLeft = UpdateWizardState::kProgressRest;
        }
        break;
    default:
        return;
    }
    Publish();
}

void UpdateWizardControl::OnProgress(qint64 position, qint64 maximum)
{
    state_.programmingMaximum = static_cast<int>(maximum);
    state_.programmingValue = static_cast<int>(position);
    const std::uint32_t now = parts_.clock.Now();
    figures_.Update(now, position, session_.resendCount);
    if (figures_.Due(now))
        state_.figuresText = figures_.TextPolish();
    Publish();
}

// The road went on to another step: a step shown on a later page takes the
// page there (Run answered or its answer lost: the exchange is looked for).
void UpdateWizardControl::OnStepChanged(UpdateFlow::Step step)
{
    const int page = PageOf(step);
    // The upload page comes once the upload has started: after the Next
    // that started it, or, when the exchange found again is asked at its
    // address first, right after this step change.
    if (page == PageUpload) {
        if (uploadChecking_)
            QTimer::singleShot(0, this, [this] {
                if (uploadChecking_ && state_.page == PageSearch)
                    ShowUploadPage();
            });
        return;
    }
    if (page <= state_.page)
        return;
    state_.page = page;
    Refresh();
    // The status-bar notice is due at once if the network has been silent.
    if (page == PageSearch)
        parts_.discovery.RequestPass();
}

void UpdateWizardControl::OnExchangeFound(const QString& ip)
{
    selectedIp_ = ip;
    if (state_.page != PageSearch)
        return;
    state_.hintText = FoundHintText();
    state_.hintShown = true;
    state_.findPictureShown = false;
    Refresh();
}

// A time limit of the road passed: the person hears what to do, and the
// page offers the way on.
void UpdateWizardControl::OnStalled(UpdateFlow::Failure why)
{
    using Failure = UpdateFlow::Failure;
    const UpdateOutcome outcome = flow_.Outcome(why);
    QString text = UpdateOutcomeText(outcome);
    const QString topic = UpdateOutcomeTopic(outcome);
    switch (why) {
    case Failure::RestartNotTaken:
        ShowSearching(false);
        state_.resetEnabled = parts_.list.Count() > 0 && !parts_.state.LoaderLocked();
        break;
    case Failure::LoaderUnconfirmed: {
        // Only this PC's table is silent: a technician who knows the loader
        // is the exchange's may take it, as with an unconfirmed restart.
        Publish();
        const Prompter::Button answer = parts_.prompter().AskWithHelp(
            text + QStringLiteral("\r\n\r\n")
                + tr("Jeśli wiesz na pewno, że to program ładujący centrali \"%1\", możesz go mimo to przyjąć. "
                     "Zostanie to zapisane w historii serwisowej.\r\nCzy przyjąć go mimo to?")
                      .arg(Restarted().Shown()),
            tr("Aktualizacja oprogramowania"), Prompter::Icon::Warning, Prompter::Yes | Prompter::No, Prompter::No,
            topic);
        if (answer == Prompter::Yes)
            flow_.TakeUnconfirmedLoader();
        Publish();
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
        ClearChosen();
        state_.choiceShown = true;
        state_.updatedText = tr("Centrale dostępne w sieci:");
        state_.updatedName = QString();
        state_.hintShown = false;
        state_.findPictureShown = false;
        Refresh();
        break;
    default:
        break;
    }
    Publish();
    parts_.prompter().AskWithHelp(text, tr("Aktualizacja oprogramowania"), Prompter::Icon::Warning, Prompter::Ok,
                                  Prompter::Ok, topic);
}

// ---------------------------------------------------------------------------
// The firmware file and the upload

void UpdateWizardControl::SetFirmwarePath(const QString& path)
{
    if (path == state_.firmwarePath)
        return;
    state_.firmwarePath = path;
    Refresh();
}

void UpdateWizardControl::BrowseFirmware()
{
    const QString path = parts_.prompter().OpenFile(
        {QString(), tr("Plik Firmware Centrali Norvane (*.nvf)"), QStringLiteral("nvf"), state_.firmwarePath});
    if (!path.isEmpty())
        SetFirmwarePath(path);
}

QString UpdateWizardControl::UploadHost() const
{
    return ByHand() ? state_.chosenIp : selectedIp_;
}

void UpdateWizardControl::StartConfigUpload(const QString& host)
{
    if (upload_.uploadRunning)
        return;  // one upload at a time
    state_.uploadMark = Mark::None;
    state_.uploadReason.clear();
    flow_.Proceed(host);
    if (flow_.CheckingUpload()) {
        // The exchange found again is asked at its address first: the page
        // says so, and moves on once the upload has started (OnStepChanged).
        uploadChecking_ = true;
        Refresh();
        return;
    }
    ShowUploadPage();
}

void UpdateWizardControl::ShowUploadPage()
{
    uploadChecking_ = false;
    if (flow_.CurrentStep() != UpdateFlow::Step::Uploading) {
        Publish();
        return;  // no image file: said by the road's stall, the wizard stays on page 5
    }
    // An exchange chosen by hand is named as the page shows it.
    if (attempt_.IsOpen() && attempt_.Entry().exchange.isEmpty())
        attempt_.Entry().exchange = state_.chosenName;
    state_.page = PageUpload;
    Refresh();
}

void UpdateWizardControl::OnUploadFinished()
{
    state_.uploadText = LabelText(UploadText(upload_));
    // The client had to go passive: worth knowing for the next site visit.
    state_.uploadReason = upload_.uploadSucceeded ? (upload_.wentPassive ? PassiveUploadNote() : QString())
                                                  : upload_.failureReason;
    Refresh();
}

void UpdateWizardControl::ShowWalk()
{
    if (!Walking()) {
        state_.heading = tr("Aktualizacja oprogramowania centrali Norvane");
        state_.headingName = QString();
        return;
    }
    const UpdateWalk& walk = walker_.Walk();
    state_.heading =
        tr("Aktualizacja centrali %1 z %2: %3").arg(walk.Index() + 1).arg(walk.Count()).arg(QStringLiteral("%1"));
    state_.headingName = walk.Label();
}

bool UpdateWizardControl::Walking() const
{
    const UpdateWalk& walk = walker_.Walk();
    return walk.Count() > 1 && !walk.Done();
}

// The next exchange's turn: restarted from page 2 on a new road (the first
// one's road is on page 2 already).
void UpdateWizardControl::OnTurnStarted(int index)
{
    if (index > 0) {
        state_.programmingValue = 0;
        state_.figuresText.clear();
        flow_.Go(WindowPlan());
        firewallCountdown_ = -1;
        handChoice_ = false;
        runUnanswered_ = false;
        state_.prepared = false;
        state_.page = PageRestart;
    }
    ShowWalk();
    Refresh();
}

// The exchange of the turn as the list has it now: asked about (unless the
// walk's question has just named it) and restarted.
void UpdateWizardControl::TakeTurn(const ExchangeIdentity& identity)
{
    const bool asked = std::exchange(walkAsked_, false);
    const ChosenExchange walked = walker_.Walk().Exchange();
    const int row = FindChosenRow(parts_.list, walked);
    if (row < 0) {
        if (asked) {
            Publish();
            parts_.prompter().Ask(tr("Centrala \"%1\" (%2) nie odpowiada już w sieci. Nie wysłano polecenia "
                                     "ponownego uruchomienia.")
                                      .arg(walked.Shown(), walked.ip),
                                  tr("Wybór centrali"), Prompter::Icon::Warning, Prompter::Ok, Prompter::Ok);
        }
        if (asked) {
            // Gone before anything started: the rest is chosen by hand.
            LeaveWalk();
            Publish();
            return;
        }
        // A later one that no longer answers is said, recorded and passed
        // over; the walk goes on with the next, as the command line's does.
        Publish();
        parts_.prompter().Ask(tr("Centrala \"%1\" (%2, MAC %3) nie odpowiada już w sieci; została pominięta.")
                                  .arg(walked.Shown(), walked.ip, QString::fromLatin1(walked.mac)),
                              tr("Wybór centrali"), Prompter::Icon::Warning, Prompter::Ok, Prompter::Ok);
        UpdateWalk::Result skipped;
        skipped.name = UpdateWalk::ListedName(walked.key);
        skipped.ip = walked.ip;
        skipped.mac = QString::fromLatin1(walked.mac);
        skipped.text = tr("nie odpowiada w sieci");
        walker_.Finish(skipped);
        if (walker_.Walk().Done()) {
            // It was the last: nothing of this turn was sent; the results.
            flow_.Stop(UpdateFlow::Failure::Stopped);
            state_.page = PageDone;
            state_.doneFailed = true;
            state_.doneText = WalkDoneText();
            state_.nextFinishes = true;
            Refresh();
            return;
        }
        state_.prevEnabled = false;
        state_.nextEnabled = false;
        Publish();
        return;
    }
    if (identity.verdict == ExchangeIdentity::Verdict::LookAlike) {
        // A name that looks the same answers now: Reset asks again.
        LookAlikesRefused(identity.lookAlikes);
        Publish();
        return;
    }
    if (walker_.Walk().Index() > 0) {
        state_.gridRow = row;  // the one under way
        ++state_.gridRowRequest;
    }
    // The walk's question named the first one with the address it had then.
    AskAndRestart(asked ? walked : ExchangeAt(parts_.list, row), asked);
    Publish();
}

// The exchange under way is done (its configuration interface uploaded):
// recorded, and the walker starts the next turn from the event loop.
void UpdateWizardControl::FinishTurn()
{
    UpdateWalk::Result done;
    done.name = UpdateWalk::ListedName(Restarted().key);
    done.ip = selectedIp_.isEmpty() ? restartedIp_ : selectedIp_;
    done.mac = QString::fromLatin1(Restarted().mac);
    done.ok = upload_.uploadSucceeded;
    done.text = attempt_.Entry().text;
    done.ms = attempt_.Entry().durationMs;
    walker_.Finish(done);
}

void UpdateWizardControl::LeaveWalk()
{
    walker_.Abandon();
    ShowWalk();
}

QString UpdateWizardControl::WalkDoneText() const
{
    const UpdateWalk& walk = walker_.Walk();
    QStringList lines;
    lines << tr("Aktualizacja do wersji %1.%2:")
                 .arg(firmware_.versionMajor)
                 .arg(firmware_.versionMinor, 2, 10, QLatin1Char('0'));
    for (const UpdateWalk::Result& result : walk.Results()) {
        const QString name = VisibleText(result.name);
        if (result.ok)
            lines << tr("\"%1\": zaktualizowana").arg(name);
        else if (!result.started && result.text.isEmpty())
            lines << tr("\"%1\": nie rozpoczęto").arg(name);
        else
            lines << QStringLiteral("\"%1\": %2").arg(name, result.text);
    }
    lines << tr("Nieudane: %1 z %2").arg(walk.Failed()).arg(walk.Count());
    return LabelText(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n")
                     + tr("Kliknij przycisk 'Zakończ', aby zamknąć aplikację."));
}

// ---------------------------------------------------------------------------
// The refresh

void UpdateWizardControl::Refresh()
{
    const int page = state_.page;
    if (page != PageSearch)
        Q_EMIT statusTextRequested(QString());

    switch (page) {
    case PageFile:
        state_.prevEnabled = false;
        state_.nextEnabled = !state_.firmwarePath.isEmpty();
        break;
    case PageVersion:
    case PageWarning:
        state_.prevEnabled = true;
        state_.nextEnabled = true;
        break;
    case PageRestart: {
        const bool locked = parts_.state.LoaderLocked();
        state_.prevEnabled = true;
        state_.nextEnabled = locked;
        state_.resetEnabled = !locked;
        state_.searchPictureShown = false;
        state_.prepared = locked;
        if (!locked) {
            state_.searchingShown = false;
        } else {
            state_.preparedText =
                Chosen() ? tr("Centrala \"%1\" (%2) przygotowana do aktualizacji").arg(Restarted().Shown(), Restarted().ip)
                         : tr("Centrala %1 przygotowana do aktualizacji").arg(tr("BEZ NAZWY"));
        }
        break;
    }
    case PageProgramming: {
        const bool finished = session_.Finished();
        state_.programmingText = LabelText(session_.ending == ProgrammingEnding::None ? programmingLabel
                                                                                       : ProgrammingText(session_));
        if (finished)
            state_.programmingMark = session_.programmingFailed ? Mark::Failure : Mark::Success;
        state_.busy = !finished;
        state_.prevEnabled = finished;
        // Programmed, and the road can go on from here.
        state_.nextEnabled = session_.Succeeded() && flow_.CanProceed();
        break;
    }
    case PageSearch:
        state_.prevEnabled = false;
        // Only an address the upload may use enables Next: the one the
        // road found the chosen exchange at, or the one picked by hand.
        if (uploadChecking_ && flow_.CheckingUpload()) {
            state_.searchText = tr("Sprawdzanie centrali pod adresem %1...").arg(flow_.FoundIp());
            state_.nextEnabled = false;
        } else if (ByHand() || flow_.FoundIp().isEmpty()) {
            state_.searchText = tr("Trwa wyszukiwanie...");
            state_.nextEnabled = ByHand() && IsDottedIPv4(state_.chosenIp);
        } else {
            state_.searchText = tr("Wykryto centralę.");
            state_.nextEnabled = true;
        }
        break;
    case PageUpload:
        if (upload_.uploadSucceeded) {
            state_.uploadHeading = UploadSucceededText();
            if (!upload_.uploadRunning)
                state_.uploadMark = Mark::Success;
            state_.uploadNoteShown = false;
        } else {
            state_.uploadHeading = tr("Aktualizacja interfejsu konfiguracyjnego");
            if (!upload_.uploadRunning)
                state_.uploadMark = Mark::Failure;
            state_.uploadNoteShown = true;
        }
        state_.prevEnabled = !upload_.uploadRunning;
        state_.nextEnabled = upload_.uploadSucceeded && !upload_.uploadRunning;
        break;
    case PageDone:
        state_.prevEnabled = false;
        state_.nextEnabled = true;
        break;
    }
    if (page != PageProgramming)
        state_.busy = upload_.uploadRunning;
    state_.helpShown = !HelpTopic().isEmpty();
    ++state_.focusRequest;
    Publish();
}

QString UpdateWizardControl::HelpTopic() const
{
    switch (state_.page) {
    case PageProgramming:
        return session_.Finished() && session_.programmingFailed ? GuideTopic::kProgrammingFailed : QString();
    case PageSearch:
        if (!ByHand() && !flow_.FoundIp().isEmpty())
            return {};
        // No exchange restarted by this road: its loader was reset by hand.
        if (!Chosen())
            return GuideTopic::kInterrupted;
        return runUnanswered_ ? GuideTopic::kRunNotAnswered : GuideTopic::kNotFoundAgain;
    case PageUpload:
        return !upload_.uploadRunning && !upload_.uploadSucceeded ? GuideTopic::kUploadFailed : QString();
    default:
        return {};
    }
}

void UpdateWizardControl::ShowExchangeChoice(bool visible)
{
    state_.choiceShown = visible;
    Publish();
}

QString UpdateWizardControl::FoundHintText()
{
    return tr("Kliknij 'Dalej', aby rozpocząć aktualizację interfejsu konfiguracyjnego centrali.");
}

// ---------------------------------------------------------------------------
// Guards

UpdateWizardControl::CloseQuestion UpdateWizardControl::CloseQuery() const
{
    using Stake = UpdateWizardState::Stake;
    const bool lastPage = state_.page == PageDone;
    // Past the first acknowledged chunk: the loader is writing the program.
    if (state_.stake == Stake::Writing)
        return ProgrammingCloseQuestion();
    if (state_.stake == Stake::Programmed && !lastPage)
        return ProgrammedCloseQuestion();
    if (state_.stake == Stake::Prepared && !lastPage)
        return PreparedCloseQuestion();
    return {};
}

UpdateWizardControl::CloseQuestion UpdateWizardControl::ProgrammingCloseQuestion()
{
    return {tr("Trwa programowanie. Zamknięcie programu serwisowego może w skrajnych przypadkach "
               "skutkować uszkodzeniem centrali.\r\nCzy na pewno chcesz zamknąć program?"),
            tr("Programowanie w trakcie...")};
}

UpdateWizardControl::CloseQuestion UpdateWizardControl::ProgrammedCloseQuestion()
{
    return {tr("Nie zaktualizowano modułu konfiguracyjnego centrali. Przerwanie aktualizacji może "
               "spowodować zablokowanie dostępu do konfiguracji centrali.\r\nCzy na pewno chcesz "
               "zamknąć program?"),
            tr("Centrala przygotowana do aktualizacji")};
}

UpdateWizardControl::CloseQuestion UpdateWizardControl::PreparedCloseQuestion()
{
    return {tr("Czy chcesz przerwać proces aktualizacji?\r\nAby ponownie uruchomić centralę, "
               "konieczne będzie odłączenie jej od zasilania na 10 sek."),
            tr("Centrala przygotowana do aktualizacji")};
}

QString UpdateWizardControl::FirewallNoticeText()
{
    return tr("Aktualizacja oprogramowania w centrali jest niemożliwa, ponieważ program "
              "Firewall blokuje komunikację z programem serwisowym. Sprawdź ustawienia "
              "Firewall na swoim komputerze.");
}

QString UpdateWizardControl::NotFoundAgainHint()
{
    return tr("Jeśli centrala jest na liście, wybierz ją i kliknij 'Dalej'. Jeśli jej nie ma, zrestartuj ją "
              "przyciskiem 'Reset' na panelu centrali lub odłączając zasilanie na kilka sekund.");
}

void UpdateWizardControl::CloseAccepted()
{
    flow_.Stop(UpdateFlow::Failure::Stopped, tr("Przerwano: okno zamknięte w trakcie aktualizacji"));
    upload_.RequestStop();
    session_.Timer().stop();
    state_.busy = false;
    Publish();
}
