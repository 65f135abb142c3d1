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
      flow_({context.tcp, context.bootLoader, context.state, firmware_, context.list, context.clock}),
      session_(flow_.Session()),
      upload_(flow_.Upload())
{
    BuildPages();

    // A loader locked, a run ended or failed: the page shows it.
    const auto refresh = [this] {
        UpdateWizardPage();
        if (session_.programmingFailed)
            EndAttempt(false, session_.Why().replace(QStringLiteral("\r\n"), QStringLiteral(" ")).simplified());
    };
    connect(&flow_, &UpdateFlow::loaderLocked, this, refresh);
    connect(&flow_, &UpdateFlow::programmingEnded, this, refresh);
    connect(&flow_, &UpdateFlow::progressChanged, this, [this](qint64 position, qint64 maximum) {
        ProgressBarProgramming->setMaximum(static_cast<int>(maximum));
        ProgressBarProgramming->setValue(static_cast<int>(position));
        const std::uint32_t now = context_.clock.Now();
        figures_.Update(now, position, session_.resendCount);
        if (figures_.Due(now))
            LabelFigures->setText(figures_.TextPolish());
    });
    connect(&flow_, &UpdateFlow::runAcknowledged, this, &TUpdateWizardPage::OnRunAcknowledged);
    // Another device answers under the chosen name: said where the search
    // is shown, and never taken for the exchange.
    connect(&flow_, &UpdateFlow::strangerAnswered, this, [this](const QString& ip, const QByteArray& mac) {
        if (Notebook->currentIndex() != PageSearch || ButtonNext->isEnabled())
            return;
        LabelWyszInterfejsHint->setText(tr("Pod nazwą \"%1\" odpowiada też inne urządzenie (%2, MAC %3); "
                                           "program go pomija.")
                                            .arg(selectedName, ip, QString::fromLatin1(mac)));
        LabelWyszInterfejsHint->show();
    });
    connect(&flow_, &UpdateFlow::uploadFinished, this, &TUpdateWizardPage::OnUploadFinished);
    // The restart command is out (or dropped): Reset may be used again, and
    // the firewall countdown starts.
    connect(&flow_, &UpdateFlow::restartHandedOver, this, [this] {
        ButtonReset->setEnabled(context_.tcp.IsIdle() && context_.list.Count() > 0 && !context_.state.LoaderLocked());
        firewallCountdown = 5;
    });

    timerWizzard_.setInterval(kWizardTimerMs);
    connect(&timerWizzard_, &QTimer::timeout, this, &TUpdateWizardPage::TimerWizzardTimer);
    timerWizzard_.start();

    Notebook->setCurrentIndex(PageFile);
}

TUpdateWizardPage::~TUpdateWizardPage()
{
    EndAttempt(false, tr("Przerwano: okno zamknięte w trakcie aktualizacji"));
    SetWaitCursor(false);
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
        flow_.LookForLoader();
        Notebook->setCurrentIndex(PageRestart);
        firewallCountdown = -1;
        selectedKey.clear();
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
        flow_.SendRun();
        AlphaImageCentralaWyszukiwanie->show();
        ShowExchangeChoice(!Chosen());
        if (Chosen())
            SetTextWithName(LabelAktualizowanaCentrala,
                            tr("Aktualizowana centrala: \"%1\" (%2)").arg(QStringLiteral("%1"), restartedIp),
                            selectedName);
        else
            LabelAktualizowanaCentrala->setText(tr("Centrale dostępne w sieci:"));
        LabelWyszInterfejsHint->hide();
        break;
    case PageSearch:
        StartConfigUpload(UploadHost());
        break;
    case PageUpload:
        if (walkIndex + 1 < walk.size()) {
            NextInWalk();
            return;
        }
        Notebook->setCurrentIndex(PageDone);
        LabelKoniec->setText(LabelText(tr("Program centrali zaktualizowano do wersji %1.%2\r\n\r\n\r\n"
                                                      "Kliknij przycisk 'Zakończ' aby zamknąć aplikację.")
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
                                        Prompter::Ok, GuideTopic::kFirmwareFile);
    } else {
        session_.labelProgramming =
            Chosen() ? tr("Trwa aktualizacja programu centrali.\r\nAktualizowana centrala: \"%1\" (%2)")
                           .arg(selectedName, restartedIp)
                     : tr("Trwa aktualizacja programu centrali.\r\nAktualizowana centrala: bez nazwy");
        ProgressBarProgramming->setMaximum(static_cast<int>(std::min<std::uint32_t>(firmware_.programSize, INT32_MAX)));
        // A new run ends an attempt still open (programmed, then back again).
        EndAttempt(false, tr("Przerwano: programowanie rozpoczęte ponownie"));
        BeginAttempt();
        figures_.Start(context_.clock.Now(), firmware_.programSize);
        LabelFigures->clear();
        flow_.StartProgramming();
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
        EndAttempt(false, session_.programmingFailed
                              ? QString()
                              : tr("Przerwano: powrót po zaprogramowaniu, interfejs konfiguracyjny nie zaktualizowany"));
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

void TUpdateWizardPage::ButtonResetClick()
{
    if (context_.list.Count() == 0)
        return;
    if (walk.isEmpty()) {
        QList<int> rows;
        for (const QModelIndex& index : DrawGridReset->selectionModel()->selectedRows())
            if (index.row() < context_.list.Count())
                rows << index.row();
        std::sort(rows.begin(), rows.end());
        if (rows.size() > 1) {
            for (const int row : rows)
                walk << ExchangeAt(context_.list, row);
            walkIndex = 0;
        }
    }
    int r = -1;
    if (!walk.isEmpty()) {
        r = FindChosenRow(context_.list, walk[walkIndex]);
        if (r < 0) {
            // Gone from the network: the rest is chosen by hand.
            walk.clear();
            ShowWalk();
            return;
        }
        if (walkIndex > 0)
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
    selectedKey = chosen.key;
    selectedName = chosen.Shown();
    restartedIp = chosen.ip;
    selectedMac = QString::fromLatin1(chosen.mac);
    const Prompter::Button answer = context_.prompter().Ask(
        tr("Wybrano centralę \"%1\" (%2) do aktualizacji oprogramowania").arg(selectedName, chosen.ip),
        tr("Wybór centrali"), Prompter::Icon::Question, Prompter::Ok | Prompter::Cancel, Prompter::Ok);
    if (answer != Prompter::Ok) {
        walk.clear();  // the walk ends; one exchange at a time from here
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
    if (!flow_.SendRestart(chosen.ip, context_.settings.restartPort))
        return;
    context_.list.MarkExpired(row);
    // The row goes in the next pass, not at the next query: until then the
    // grid would offer the restarted exchange for a second restart.
    context_.discovery.RequestPass();
    ButtonReset->setEnabled(false);
    LabelWyszukiwanie->show();
    AlphaImageCentralaReset->show();
}

void TUpdateWizardPage::TimerWizzardTimer()
{
    switch (Notebook->currentIndex()) {
    case PageRestart:
        if (!context_.state.LoaderLocked()) {
            flow_.RepeatQueryIfDue();
            if (firewallCountdown >= 0)
                ++firewallCountdown;
            if (firewallCountdown == kFirewallTick)
                context_.prompter().AskWithHelp(
                    tr("Aktualizacja oprogramowania w centrali jest niemożliwa, ponieważ program "
                       "Firewall blokuje komunikację z programem serwisowym. Sprawdź ustawienia "
                       "Firewall na swoim komputerze.")
                        + QStringLiteral("\r\n\r\n")
                        + FirewallPortsText(context_.discovery.Socket(), context_.bootLoader),
                    tr("Błąd komunikacji"), Prompter::Icon::Information, Prompter::Ok, Prompter::Ok,
                    GuideTopic::kFirewallNotice);
        } else {
            firewallCountdown = -1;
        }
        ButtonReset->setEnabled(context_.tcp.IsIdle() && context_.list.Count() > 0 && !context_.state.LoaderLocked());
        break;
    case PageProgramming:
        if (session_.Running())
            Travel(AlphaImageProgress);
        else if (AlphaImageProgress->x() != kProgressRest)
            MoveLeft(AlphaImageProgress, kProgressRest);
        break;
    case PageSearch:
        if (flow_.CheckFound()) {
            selectedIp = flow_.FoundIp();
            LabelWyszukiwanieInterfejs->setText(tr("Wykryto centralę."));
            LabelWyszInterfejsHint->setText(FoundHintText());
            LabelWyszInterfejsHint->show();
            AlphaImageCentralaWyszukiwanie->hide();
            ButtonNext->setEnabled(true);
        }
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

void TUpdateWizardPage::OnRunAcknowledged()
{
    // Only the page that sent the command waits for its answer.
    if (Notebook->currentIndex() != PageProgramming)
        return;
    Notebook->setCurrentIndex(PageSearch);
    // Nothing to find without a chosen exchange.
    flow_.FindAgain(selectedKey, selectedMac.toLatin1());
    UpdateWizardPage();
    // The status-bar notice is due at once if the network has been silent.
    context_.discovery.RequestPass();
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
    return Chosen() ? selectedIp : EditIp->text();
}

void TUpdateWizardPage::StartConfigUpload(const QString& host)
{
    if (upload_.uploadRunning)
        return;  // one upload at a time
    AlphaImageWWWStatus->SetIconIndex(-1);
    if (!flow_.PrepareUpload()) {
        // No image file (a full or unwritable temporary folder): nothing
        // was sent, the wizard stays on page 5 to try again.
        context_.prompter().Ask(UploadPrepareFailedText(), tr("Błąd"), Prompter::Icon::Error, Prompter::Ok,
                                Prompter::Ok);
        return;
    }
    BeginAttempt();  // a repeated upload is an attempt of its own
    ServiceEntry& entry = attempt_.Entry();
    entry.ip = host;
    if (entry.exchange.isEmpty())
        entry.exchange = EditNazwaCentrali->text();
    Notebook->setCurrentIndex(PageUpload);
    UpdateWizardPage();
    LabelKonfReason->clear();
    flow_.RunUpload(host, UploadClient(context_.settings));
}

void TUpdateWizardPage::OnUploadFinished()
{
    LabelKonf->setText(LabelText(upload_.labelKonf));
    LabelKonfReason->setText(upload_.uploadSucceeded ? QString() : upload_.failureReason);
    UpdateWizardPage();
    if (upload_.uploadSucceeded)
        EndAttempt(true, UploadSucceededText());
    else
        EndAttempt(false, upload_.failureReason.isEmpty() ? upload_.labelKonf
                                                          : QStringLiteral("%1: %2").arg(upload_.labelKonf, upload_.failureReason));
}

void TUpdateWizardPage::ShowWalk()
{
    if (walk.size() < 2) {
        Label7->setText(tr("Aktualizacja oprogramowania centrali Norvane"));
        Label7->setToolTip(QString());
        return;
    }
    SetTextWithName(Label7,
                    tr("Aktualizacja centrali %1 z %2: %3")
                        .arg(walkIndex + 1)
                        .arg(walk.size())
                        .arg(QStringLiteral("%1")),
                    walk[walkIndex].Shown());
}

// The exchange before is done: the next one of the walk is restarted from page 2.
void TUpdateWizardPage::NextInWalk()
{
    ++walkIndex;
    ProgressBarProgramming->setValue(0);
    session_.ForgetRun();
    LabelFigures->clear();
    flow_.LookForLoader();
    firewallCountdown = -1;
    selectedKey.clear();
    exchangePrepared = false;
    Notebook->setCurrentIndex(PageRestart);
    ShowWalk();
    UpdateWizardPage();
    ButtonResetClick();
}

void TUpdateWizardPage::BeginAttempt()
{
    attempt_.Begin(firmware_, Chosen() ? ShownExchangeName(selectedKey) : QString(),
                   Chosen() ? restartedIp : QString(), Chosen() ? selectedMac : QString());
}

void TUpdateWizardPage::EndAttempt(bool ok, const QString& text)
{
    attempt_.record = ServiceRecord(serviceRecordPath);
    QString error;
    if (!attempt_.End(ok, text, &error))
        Q_EMIT statusTextRequested(tr("Nie zapisano historii serwisowej: %1").arg(error));
}

// ---------------------------------------------------------------------------
// Guards

TUpdateWizardPage::CloseQuestion TUpdateWizardPage::CloseQuery() const
{
    const bool lastPage = Notebook->currentIndex() == PageDone;
    // Past the first acknowledged chunk: the loader is writing the program.
    if (session_.Running() && session_.progressPosition > 0)
        return {tr("Trwa programowanie. Zamknięcie programu serwisowego może w skrajnych przypadkach "
                               "skutkować uszkodzeniem centrali.\r\nCzy na pewno chcesz zamknąć program?"),
                tr("Programowanie w trakcie...")};
    if (session_.Succeeded() && !lastPage)
        return {tr("Nie zaktualizowano modułu konfiguracyjnego centrali. Przerwanie aktualizacji może "
                               "spowodować zablokowanie dostępu do konfiguracji centrali.\r\nCzy na pewno chcesz "
                               "zamknąć program?"),
                tr("Centrala przygotowana do aktualizacji")};
    if (exchangePrepared && !lastPage)
        return {tr("Czy chcesz przerwać proces aktualizacji?\r\nAby ponownie uruchomic centralę, "
                               "konieczne będzie odłączenie jej od zasilania na 10 sek."),
                tr("Centrala przygotowana do aktualizacji")};
    return {};
}

void TUpdateWizardPage::CloseAccepted()
{
    EndAttempt(false, tr("Przerwano: okno zamknięte w trakcie aktualizacji"));
    upload_.RequestStop();
    session_.Timer().stop();
    SetWaitCursor(false);
}
