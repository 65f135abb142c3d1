#include "Update_flow.h"

#include "Update_failure.h"
#include "Update_texts.h"

#include <QtEndian>

#include <algorithm>

UpdateFlow::UpdateFlow(const UpdateFlowParts& parts, QObject* parent)
    : QObject(parent),
      tcp_(parts.tcp),
      bootLoader_(parts.bootLoader),
      state_(parts.state),
      firmware_(parts.firmware),
      list_(parts.list),
      clock_(parts.clock),
      attempt_(parts.attempt),
      session_(parts.bootLoader, parts.state, parts.firmware, parts.clock),
      upload_(parts.clock)
{
    restartTimer_.setInterval(kRestartPollMs);
    connect(&restartTimer_, &QTimer::timeout, this, &UpdateFlow::PollRestart);
    connect(&session_, &ProgrammingSession::pageRefreshNeeded, this, &UpdateFlow::OnSessionRefresh);
    connect(&session_, &ProgrammingSession::progressChanged, this, &UpdateFlow::progressChanged);
    connect(&session_, &ProgrammingSession::runAcknowledged, this, &UpdateFlow::OnRunAcknowledged);
    // Two loaders: neither gets a byte, and the road says so.
    connect(&session_, &ProgrammingSession::loadersContend, this, [this] {
        if (going_ && (step_ == Step::WaitingForLoader || step_ == Step::Restarting))
            End(Failure::LoadersContend);
    });
    session_.loaderMayBeTaken = [this] { return ExchangeGone(); };
    session_.loaderIdentity = [this](const LoaderHeard& heard) { return IdentifyLoader(heard); };
    connect(&upload_, &ConfigUpload::finished, this, &UpdateFlow::OnUploadFinished);
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &UpdateFlow::OnDeadline);
    connect(&check_, &TargetCheck::checked, this, &UpdateFlow::OnChecked);
    connect(&check_, &TargetCheck::gone, this, [this] {
        wentAway_ = true;
        goneTick_ = clock_.Now();
    });
    connect(&repeatTimer_, &QTimer::timeout, this, [this] {
        switch (step_) {
        case Step::Restarting:
        case Step::WaitingForLoader:
            if (!state_.LoaderLocked()) {
                session_.SendQuery();
                Q_EMIT loaderQuerySent();
            }
            break;
        case Step::Starting:
            // The command may have got lost on its way: again, until answered.
            session_.SendRun();
            break;
        case Step::FindingAgain:
            CheckFound();
            break;
        default:
            break;
        }
    });
}

UpdateFlow::~UpdateFlow()
{
    AwaitInList(false);
}

void UpdateFlow::SetStep(Step step)
{
    if (step == step_)
        return;
    step_ = step;
    Q_EMIT stepChanged(step);
}

void UpdateFlow::WaitAt(Gate gate)
{
    gate_ = gate;
    Q_EMIT gateReached(gate);
}

// ---------------------------------------------------------------------------
// The road

namespace {

// The road's order: the step that follows each one once it went through,
// and the gate where a paced road waits for the person's word before it.
// A step's own time limit and failures are Setback()s (OnDeadline).
struct Leg final
{
    UpdateFlow::Step done;
    UpdateFlow::Step next;
    UpdateFlow::Gate gate;
};

using Step = UpdateFlow::Step;
using Gate = UpdateFlow::Gate;
constexpr Leg kRoad[] = {
    {Step::Checking, Step::Restarting, Gate::None},
    {Step::Restarting, Step::WaitingForLoader, Gate::None},
    {Step::WaitingForLoader, Step::Programming, Gate::Programming},
    {Step::Programming, Step::Starting, Gate::Run},
    {Step::Starting, Step::FindingAgain, Gate::None},
    {Step::FindingAgain, Step::Uploading, Gate::Upload},
};

} // namespace

UpdateFlow::Step UpdateFlow::NextStep(Gate gate)
{
    for (const Leg& leg : kRoad) {
        if (leg.gate == gate)
            return leg.next;
    }
    return Step::Idle;
}

// `done` went through: the road ends there when its plan ends there; a
// paced road waits at the gate before the next step; otherwise the next
// step starts.
void UpdateFlow::Advance(Step done)
{
    if (done == plan_.last) {
        End(Failure::None);
        return;
    }
    for (const Leg& leg : kRoad) {
        if (leg.done != done)
            continue;
        if (plan_.paced && leg.gate != Gate::None)
            WaitAt(leg.gate);
        else
            Enter(leg.next);
        return;
    }
}

// How each step starts once the one before it went through.
void UpdateFlow::Enter(Step step)
{
    switch (step) {
    case Step::Restarting:
        GoAhead(checking_);  // the exchange just checked
        break;
    case Step::WaitingForLoader:
        if (plan_.paced) {
            // The window's search for a loader runs from before the restart;
            // from now it has its time.
            SetStep(Step::WaitingForLoader);
            Arm(plan_.loaderWaitMs);
        } else {
            LookForLoader();
        }
        break;
    case Step::Programming:
        StartProgramming();
        break;
    case Step::Starting:
        SendRun();
        break;
    case Step::FindingAgain:
        FindAgain();
        break;
    case Step::Uploading:
        CheckThenUpload(foundIp_, foundOn_);
        break;
    default:
        break;
    }
}

// A step's time limit passed, or something on the road refused: the window's
// paced road recovers where it can (Stall), the command line's ends.
void UpdateFlow::Setback(Failure why)
{
    if (plan_.paced)
        Stall(why);
    else
        End(why);
}

void UpdateFlow::Go(const Plan& plan)
{
    if (going_)
        Stop();
    plan_ = plan;
    going_ = true;
    gate_ = Gate::None;
    failure_ = Failure::None;
    foundIp_.clear();
    conflictPlaces_.clear();
    unconfirmedNote_.clear();
    checkUnconfirmed_ = plan.restartUnconfirmed;
    checkingUpload_ = false;
    wentAway_ = false;
    check_.Stop();
    session_.ForgetRun();
    session_.loaderSettleMs = plan.loaderSettleMs;
    watchingExchange_ = false;
    exchangeWentAway_ = false;
    bootLoader_.KeepTo(0);
    const ChosenExchange& exchange = plan.exchange;
    // The command line's road starts for its exchange now; the window's
    // when the person restarts one, or when programming starts.
    if (!plan.paced && plan.first != Step::Uploading)
        BeginAttempt(exchange.Shown(), exchange.ip, exchange.mac);
    switch (plan.first) {
    case Step::Restarting:
        CheckThenRestart(exchange, plan.restartUnconfirmed);
        break;
    case Step::WaitingForLoader:
        LookForLoader();
        break;
    case Step::Uploading:
        UploadTo(exchange.ip);
        break;
    default:
        End(Failure::Stopped);
        break;
    }
}

bool UpdateFlow::Restart(const ChosenExchange& exchange, bool unconfirmed)
{
    if (!going_ || !plan_.paced || (step_ != Step::WaitingForLoader && step_ != Step::Restarting)
        || state_.LoaderLocked())
        return false;
    CheckThenRestart(exchange, unconfirmed);
    return true;
}

// The exchange is asked at its address first; the restart follows in
// OnChecked. A restart by address alone (no name to check) goes at once.
void UpdateFlow::CheckThenRestart(const ChosenExchange& exchange, bool unconfirmed)
{
    checking_ = exchange;
    checkUnconfirmed_ = unconfirmed;
    restartedHardware_.clear();
    unconfirmedNote_.clear();
    conflictPlaces_.clear();
    if (exchange.key.isEmpty()) {
        GoAhead(exchange);
        return;
    }
    SetStep(Step::Checking);
    check_.Confirm(exchange.key, exchange.ip, exchange.mac, exchange.interfaceIndex, plan_.discoveryPort);
}

void UpdateFlow::OnChecked(const TargetCheck::Result& result)
{
    if (checkingUpload_) {
        OnUploadChecked(result);
        return;
    }
    if (!going_ || step_ != Step::Checking)
        return;
    lastCheck_ = result;
    // The same name and MAC answering from a second place right now: no
    // answer at one address can tell which is the exchange.
    const std::uint32_t now = clock_.Now();
    const QList<int> rows = IdentityRows(now - list_.QuietAfterMs());
    if (rows.size() > 1) {
        conflictPlaces_ = Places(rows);
        Refuse(Failure::Conflict, false);
        return;
    }
    switch (result.verdict) {
    case TargetCheck::Verdict::Confirmed:
        Advance(Step::Checking);
        return;
    case TargetCheck::Verdict::NoAnswer:
    case TargetCheck::Verdict::NeighbourDisagrees:
        if (checkUnconfirmed_) {
            unconfirmedNote_ = UnconfirmedRestartNote(lastCheck_);
            // The technician vouched for the device the table names: its
            // loader answers from that hardware.
            restartedHardware_ = result.neighbourMac;
            Advance(Step::Checking);
        } else {
            Refuse(Failure::Unconfirmed, true);
        }
        return;
    case TargetCheck::Verdict::OtherDevice:
    case TargetCheck::Verdict::OtherInterface:
        Refuse(Failure::Unconfirmed, false);
        return;
    }
}

void UpdateFlow::GoAhead(const ChosenExchange& exchange)
{
    if (!SendRestart(exchange, plan_.restartPort)) {
        Setback(Failure::RestartNotTaken);
        return;
    }
    if (plan_.paced) {
        const QString note = unconfirmedNote_;
        // One line per exchange restarted: another choice ends the one before.
        if (attempt_ != nullptr && attempt_->IsOpen()) {
            unconfirmedNote_.clear();
            EndAttempt(false, UpdateOutcomeText(Outcome(Failure::Stopped)));
            unconfirmedNote_ = note;
        }
        plan_.exchange = exchange;
        BeginAttempt(exchange.Shown(), exchange.ip, exchange.mac);
    }
    // From now on the exchange has to go away before it counts as back;
    // watched from before the command arrives, so no silence is missed.
    wentAway_ = false;
    if (plan_.last != Step::Restarting && !exchange.key.isEmpty())
        check_.WatchGone(exchange.key, exchange.ip, exchange.mac, plan_.discoveryPort);
    Arm(plan_.restartWaitMs);
    Q_EMIT restartSent();
}

// Nothing is restarted. The command line's road ends here; the window's
// waits for another choice, with a line in the record.
void UpdateFlow::Refuse(Failure why, bool overridable)
{
    if (!plan_.paced) {
        End(why);
        return;
    }
    if (attempt_ != nullptr && !attempt_->IsOpen()) {
        BeginAttempt(checking_.Shown(), checking_.ip, checking_.mac);
        EndAttempt(false, UpdateOutcomeText(Outcome(why)));
    }
    SetStep(Step::WaitingForLoader);
    Q_EMIT restartRefused(why, overridable);
}

QList<int> UpdateFlow::IdentityRows(std::uint32_t since) const
{
    const ChosenExchange& exchange = step_ == Step::Checking ? checking_ : plan_.exchange;
    QList<int> rows;
    for (int i = 0; i < list_.Count(); ++i) {
        if (IsExchange(list_.Name(i), exchange.key) && ListaUrzadzen::SameMac(list_.Mac(i), exchange.mac)
            && static_cast<std::int32_t>(list_.LastSeen(i) - since) >= 0)
            rows << i;
    }
    return rows;
}

QStringList UpdateFlow::Places(const QList<int>& rows) const
{
    QStringList places;
    for (const int row : rows)
        places << ExchangePlaceText(list_.Ip(row), list_.Mac(row), list_.InterfaceIndex(row));
    return places;
}

void UpdateFlow::AwaitInList(bool on)
{
    if (!on) {
        list_.awaited = nullptr;
        return;
    }
    list_.awaited = [key = plan_.exchange.key, mac = plan_.exchange.mac](const QByteArray& name,
                                                                        const QByteArray& replyMac) {
        return IsExchange(name, key) && ListaUrzadzen::SameMac(replyMac, mac);
    };
}

void UpdateFlow::Proceed(const QString& host)
{
    if (!going_)
        return;
    const Gate gate = gate_;
    switch (gate) {
    case Gate::Programming:
    case Gate::Run:
        gate_ = Gate::None;
        Enter(NextStep(gate));
        break;
    case Gate::Upload: {
        const QString to = !foundIp_.isEmpty() ? foundIp_ : host;
        if (to.isEmpty())
            return;
        // While the person read the page a second place may have spoken up.
        if (!foundIp_.isEmpty() && wentAway_) {
            if (const QList<int> rows = IdentityRows(goneTick_); rows.size() > 1) {
                conflictPlaces_ = Places(rows);
                foundIp_.clear();
                Stall(Failure::Conflict);
                return;
            }
        }
        gate_ = Gate::None;
        repeatTimer_.stop();
        deadline_.stop();
        // The exchange found again is asked at its address once more; an
        // address the person gave by hand is the person's word.
        if (!foundIp_.isEmpty())
            CheckThenUpload(to, foundOn_);
        else
            UploadTo(to);
        break;
    }
    case Gate::None:
        // Next again while Run waits for its answer: once more at once.
        if (step_ == Step::Starting)
            session_.SendRun();
        break;
    }
}

void UpdateFlow::TakeUnconfirmedLoader()
{
    if (going_ && plan_.paced && step_ == Step::WaitingForLoader && !state_.LoaderLocked())
        checkUnconfirmed_ = true;
}

void UpdateFlow::Stop(Failure why, const QString& text)
{
    if (!going_)
        return;
    restartTimer_.stop();
    session_.Timer().stop();
    if (upload_.uploadRunning)
        upload_.RequestStop();
    End(why, text);
}

// ---------------------------------------------------------------------------
// The steps

bool UpdateFlow::SendRestart(const ChosenExchange& exchange, std::uint16_t port)
{
    if (!tcp_.Open(exchange.ip, port))
        return false;
    tcp_.Queue(kRestartCommand.constData(), static_cast<int>(kRestartCommand.size()));
    // Its loader will answer where the exchange answered: the search asks
    // there only and takes answers from there only, and afresh (a loader
    // heard before the restart is not this exchange's).
    bootLoader_.KeepTo(exchange.interfaceIndex, exchange.ip);
    session_.ClearLoader();
    otherLoader_.reset();
    otherLoaderMac_.clear();
    unresolvedLoader_.reset();
    loaderAsked_.clear();
    lockReported_ = false;
    watchingExchange_ = exchange.IsValid();
    exchangeHeard_ = clock_.Now();
    exchangeWentAway_ = false;
    restartTimer_.start();
    SetStep(Step::Restarting);
    return true;
}

// Whether the exchange this road restarted has stopped answering discovery
// (a loader counts only then: while the exchange still runs its program,
// whatever answers as its loader is not it). Always true when no exchange
// was restarted (one put into its loader by its own button).
bool UpdateFlow::ExchangeGone()
{
    if (!watchingExchange_ || exchangeWentAway_)
        return true;
    const ChosenExchange& exchange = plan_.exchange;
    for (int i = 0; i < list_.Count(); ++i) {
        // Its name and MAC at its place; a row marked expired at the
        // restart is older than the watch and changes nothing.
        if (!IsExchange(list_.Name(i), exchange.key) || !ListaUrzadzen::SameMac(list_.Mac(i), exchange.mac)
            || list_.Ip(i) != exchange.ip
            || (exchange.interfaceIndex != 0 && list_.InterfaceIndex(i) != 0
                && list_.InterfaceIndex(i) != exchange.interfaceIndex))
            continue;
        if (static_cast<std::int32_t>(list_.LastSeen(i) - exchangeHeard_) > 0)
            exchangeHeard_ = list_.LastSeen(i);
    }
    const auto quiet = static_cast<std::uint32_t>(std::max(0, plan_.loaderQuietMs));
    exchangeWentAway_ = TickSince(clock_.Now(), exchangeHeard_) >= quiet;
    return exchangeWentAway_;
}

// Whether a loader that answered runs on the exchange this road restarted:
// the loader answers from the same hardware, so this PC's neighbour table
// must give its address the exchange's MAC. Nothing is sent to find out:
// a loader that answers this PC has asked for this PC's address first (the
// system keeps the asker in its table), and one answering from the
// exchange's own address is in the table since the restart command. An
// address the table never gets is unconfirmed: taken only on the
// technician's word. Without a restarted exchange there is nothing to
// compare with.
ProgrammingSession::Identity UpdateFlow::IdentifyLoader(const LoaderHeard& heard)
{
    using Identity = ProgrammingSession::Identity;
    const QByteArray exchangeMac =
        HardwareAddress(restartedHardware_.isEmpty() ? plan_.exchange.mac : restartedHardware_);
    if (!watchingExchange_ || exchangeMac.isEmpty())
        return Identity::Same;
    const std::uint32_t address = qFromBigEndian(heard.sender);
    const NeighbourTable::Entry entry = loaderLookUp ? loaderLookUp(address, heard.interfaceIndex) : NeighbourTable::Entry{};
    if (!entry.found && loaderOnThisPc && loaderOnThisPc(address))
        return Identity::Same;
    if (entry.found) {
        if (HardwareAddress(entry.mac) == exchangeMac)
            return Identity::Same;
        otherLoader_ = heard;
        otherLoaderMac_ = entry.mac;
        return Identity::Other;
    }
    const std::uint32_t now = clock_.Now();
    const auto asked = loaderAsked_.constFind(heard.sender);
    if (asked == loaderAsked_.cend()) {
        loaderAsked_.insert(heard.sender, now);
        return Identity::Unknown;
    }
    if (TickSince(now, *asked) < static_cast<std::uint32_t>(std::max(0, plan_.loaderResolveMs)))
        return Identity::Unknown;
    unresolvedLoader_ = heard;
    if (!checkUnconfirmed_)
        return Identity::Unknown;
    const QString note = UnconfirmedLoaderNote(Outcome(Failure::LoaderUnconfirmed));
    if (unconfirmedNote_.isEmpty())
        unconfirmedNote_ = note;
    else if (!unconfirmedNote_.contains(note))
        unconfirmedNote_ += QStringLiteral("; ") + note;
    return Identity::Same;
}

void UpdateFlow::PollRestart()
{
    if (tcp_.IsIdle()) {
        restartTimer_.stop();
        // Sent, the connection now only listens; or dropped after a send error.
        const bool delivered = tcp_.state == TCP_Conn::Receiving;
        Q_EMIT restartHandedOver(delivered);
        if (going_ && step_ == Step::Restarting) {
            deadline_.stop();
            if (!delivered)
                Setback(Failure::RestartNotTaken);
            else
                Advance(Step::Restarting);
        }
    }
    tcp_.Poll();
}

void UpdateFlow::LookForLoader()
{
    session_.ClearLoader();
    lockReported_ = false;
    SetStep(Step::WaitingForLoader);
    session_.SendQuery();
    Q_EMIT loaderQuerySent();
    if (bootLoader_.NoNetwork() && !plan_.paced) {
        End(Failure::NoNetwork);
        return;
    }
    repeatTimer_.start(static_cast<int>(ProgrammingSession::kQueryRepeatMs));
    // A person may take a while to choose the exchange, or to press its
    // reset button: the window's search has its time once a restart went out.
    if (!plan_.paced)
        Arm(plan_.loaderWaitMs);
}

void UpdateFlow::StartProgramming()
{
    repeatTimer_.stop();
    deadline_.stop();
    if (attempt_ != nullptr && !attempt_->IsOpen())
        BeginAttempt(QString(), QString(), QByteArray());  // the loader of an exchange reset by hand
    SetStep(Step::Programming);
    session_.BeginRun();
    // An empty program part is complete before any chunk: no reply will say so.
    if (session_.Finished())
        OnSessionRefresh();
}

void UpdateFlow::SendRun()
{
    SetStep(Step::Starting);
    session_.SendRun();
    repeatTimer_.start(std::min(1000, std::max(1, plan_.runWaitMs)));
    Arm(plan_.runWaitMs);
}

void UpdateFlow::FindAgain()
{
    strangers_.clear();
    foundIp_.clear();
    foundOnce_ = false;
    findStart_ = clock_.Now();
    AwaitInList(!plan_.exchange.key.isEmpty());
    SetStep(Step::FindingAgain);
    // Without a chosen exchange there is nothing to look for: the person
    // picks it and says where.
    if (plan_.exchange.key.isEmpty()) {
        repeatTimer_.stop();
        deadline_.stop();
        if (plan_.paced)
            WaitAt(Gate::Upload);
        else
            End(Failure::NotFoundAgain);
        return;
    }
    repeatTimer_.start(kRestartPollMs);
    Arm(plan_.findWaitMs);
    CheckFound();
}

bool UpdateFlow::CheckFound()
{
    if (step_ != Step::FindingAgain || !foundIp_.isEmpty())
        return !foundIp_.isEmpty();
    // Only an answer from after the exchange went away is the exchange back
    // with its new program: one from before its restart, or from an
    // exchange that never restarted, is not.
    const std::uint32_t since = wentAway_ ? goneTick_ : findStart_;
    QList<int> identity;
    int row = -1;
    for (int i = 0; i < list_.Count(); ++i) {
        // Only an answer from after the exchange went away (after Run, and
        // after it was seen gone since the restart): a row still in the list
        // from before the restart, or an exchange that never went away, is
        // not the exchange back with its new program.
        if (!IsExchange(list_.Name(i), plan_.exchange.key) || static_cast<std::int32_t>(list_.LastSeen(i) - since) < 0
            || (watchingExchange_ && !exchangeWentAway_))
            continue;
        // Its MAC, on the network it answered on before the restart (its
        // address may have changed there).
        const int via = list_.InterfaceIndex(i);
        const bool sameNetwork = plan_.exchange.interfaceIndex == 0 || via == 0 || via == plan_.exchange.interfaceIndex;
        const bool sameMac = ListaUrzadzen::SameMac(list_.Mac(i), plan_.exchange.mac);
        if (sameMac)
            identity << i;
        if (sameMac && sameNetwork) {
            if (row < 0)
                row = i;
            continue;
        }
        // Someone else answers under this name: the configuration and the
        // FTP login never go to it.
        const QString sender = list_.Ip(i) + QLatin1Char(' ') + QString::fromLatin1(list_.Mac(i));
        if (!strangers_.contains(sender)) {
            strangers_ << sender;
            Q_EMIT strangerAnswered(list_.Ip(i), list_.Mac(i));
        }
    }
    if (!wentAway_)
        return false;
    if (identity.size() > 1) {
        // The name and MAC from two places: neither gets anything.
        conflictPlaces_ = Places(identity);
        repeatTimer_.stop();
        deadline_.stop();
        Setback(Failure::Conflict);
        return false;
    }
    if (row < 0) {
        foundOnce_ = false;
        return false;
    }
    // It answers at one place; for a while longer, when the plan says so,
    // before anything goes there.
    if (plan_.findSettleMs > 0) {
        const std::uint32_t now = clock_.Now();
        if (!foundOnce_) {
            foundOnce_ = true;
            foundTick_ = now;
        }
        if (TickSince(now, foundTick_) < static_cast<std::uint32_t>(plan_.findSettleMs))
            return false;
    }
    foundIp_ = list_.Ip(row);
    foundOn_ = list_.InterfaceIndex(row) != 0 ? list_.InterfaceIndex(row) : plan_.exchange.interfaceIndex;
    repeatTimer_.stop();
    deadline_.stop();
    if (attempt_ != nullptr && attempt_->IsOpen())
        attempt_->Entry().ip = foundIp_;
    Q_EMIT exchangeFound(foundIp_);
    Advance(Step::FindingAgain);
    return true;
}

// The configuration part and the FTP login go only where the exchange
// answers with its name and MAC, and where this PC's neighbour table agrees:
// a stranger that took the loader and now answers discovery with the copied
// name and MAC from its own address gets nothing.
void UpdateFlow::CheckThenUpload(const QString& host, int interfaceIndex)
{
    if (plan_.exchange.key.isEmpty()) {
        UploadTo(host);
        return;
    }
    checkingUpload_ = true;
    check_.Confirm(plan_.exchange.key, host, plan_.exchange.mac, interfaceIndex, plan_.discoveryPort);
}

void UpdateFlow::OnUploadChecked(const TargetCheck::Result& result)
{
    checkingUpload_ = false;
    if (!going_)
        return;
    lastCheck_ = result;
    bool go = result.verdict == TargetCheck::Verdict::Confirmed;
    // The technician's word taken for the restart holds for the same doubt here.
    if (!go && checkUnconfirmed_
        && (result.verdict == TargetCheck::Verdict::NoAnswer
            || result.verdict == TargetCheck::Verdict::NeighbourDisagrees)) {
        go = true;
        const QString note = UnconfirmedUploadNote(lastCheck_);
        if (unconfirmedNote_.isEmpty())
            unconfirmedNote_ = note;
        else if (!unconfirmedNote_.contains(note))
            unconfirmedNote_ += QStringLiteral("; ") + note;
    }
    if (go) {
        UploadTo(result.ip);
        return;
    }
    foundIp_.clear();
    Setback(Failure::UploadUnconfirmed);
}

void UpdateFlow::UploadTo(const QString& host)
{
    if (upload_.uploadRunning)
        return;  // one upload at a time
    // A repeated upload is an attempt of its own.
    if (attempt_ != nullptr && !attempt_->IsOpen())
        BeginAttempt(plan_.exchange.Shown(), host, plan_.exchange.mac);
    if (attempt_ != nullptr)
        attempt_->Entry().ip = host;
    if (!upload_.PrepareImage(firmware_)) {
        Setback(Failure::ImageNotWritten);
        return;
    }
    upload_.uploadSucceeded = false;
    SetStep(Step::Uploading);
    upload_.Run(host, plan_.client);
}

// ---------------------------------------------------------------------------
// What the session and the upload report

void UpdateFlow::OnSessionRefresh()
{
    if (state_.LoaderLocked() && !lockReported_) {
        lockReported_ = true;
        Q_EMIT loaderLocked();
        if (going_ && (step_ == Step::WaitingForLoader || step_ == Step::Restarting)) {
            repeatTimer_.stop();
            deadline_.stop();
            if (plan_.paced) {
                Advance(Step::WaitingForLoader);
                return;
            }
            // The locking answer is answered by the first chunk instead of
            // the next query. Not from an event posted for later: Windows'
            // event loop delivers posted events only once no socket wake-up
            // waits, and the query ping-pong keeps one waiting all the time.
            session_.AtNextQueryAnswer([this] {
                if (going_ && step_ == Step::WaitingForLoader)
                    Advance(Step::WaitingForLoader);
            });
        }
        return;
    }
    Q_EMIT programmingEnded(session_.Succeeded());
    if (!going_ || step_ != Step::Programming || !session_.Finished())
        return;
    if (!session_.Succeeded())
        End(Failure::Programming);
    else
        Advance(Step::Programming);
}

void UpdateFlow::OnRunAcknowledged()
{
    Q_EMIT runAcknowledged();
    if (!going_ || step_ != Step::Starting)
        return;
    repeatTimer_.stop();
    deadline_.stop();
    Advance(Step::Starting);
}

void UpdateFlow::OnUploadFinished()
{
    Q_EMIT uploadFinished(upload_.uploadSucceeded);
    if (!going_ || step_ != Step::Uploading)
        return;
    if (upload_.uploadSucceeded && plan_.paced) {
        // The person may go back and send it once more: the road waits.
        EndAttempt(true, UploadSucceededText());
        SetStep(Step::Done);
        gate_ = Gate::Upload;
        return;
    }
    if (upload_.uploadSucceeded) {
        End(Failure::None);
        return;
    }
    if (!plan_.paced) {
        End(Failure::Upload);
        return;
    }
    // The person may go back and try again: the line of this try is written.
    EndAttempt(false, UpdateOutcomeText(Outcome(Failure::Upload)));
    SetStep(Step::FindingAgain);
    gate_ = Gate::Upload;
}

void UpdateFlow::Arm(int ms)
{
    deadline_.start(std::max(0, ms));
}

void UpdateFlow::OnDeadline()
{
    if (!going_)
        return;
    switch (step_) {
    case Step::Restarting:
        restartTimer_.stop();
        tcp_.Drop();
        Setback(Failure::RestartNotTaken);
        break;
    case Step::WaitingForLoader: {
        // A loader answered, but only while the exchange still answered, or
        // only from a device that is not the exchange.
        Failure why = session_.HeldBack() ? Failure::ExchangeStillAnswers : Failure::NoLoader;
        if (otherLoader_)
            why = Failure::LoaderOtherDevice;
        else if (unresolvedLoader_)
            why = Failure::LoaderUnconfirmed;
        Setback(why);
        break;
    }
    case Step::Starting:
        if (plan_.paced && plan_.last != Step::Starting) {
            // Only the answer may have got lost: the exchange may already
            // run the new program, so look for it.
            repeatTimer_.stop();
            Q_EMIT stalled(Failure::RunUnanswered);
            FindAgain();
        } else {
            End(Failure::RunUnanswered);
        }
        break;
    case Step::FindingAgain:
        if (plan_.paced) {
            // The person picks it by hand and says where.
            repeatTimer_.stop();
            Q_EMIT stalled(Failure::NotFoundAgain);
            WaitAt(Gate::Upload);
        } else {
            End(Failure::NotFoundAgain);
        }
        break;
    default:
        break;
    }
}

// A paced road's restart or loader search ran out of time: its line is
// written, and the search for a loader goes on (the person may press the
// exchange's reset button, or choose again).
void UpdateFlow::Stall(Failure why)
{
    EndAttempt(false, UpdateOutcomeText(Outcome(why)));
    if (why == Failure::RestartNotTaken || why == Failure::NoLoader || why == Failure::ExchangeStillAnswers
        || why == Failure::LoaderOtherDevice || why == Failure::LoaderUnconfirmed) {
        SetStep(Step::WaitingForLoader);
        if (!repeatTimer_.isActive())
            repeatTimer_.start(static_cast<int>(ProgrammingSession::kQueryRepeatMs));
    } else if (why == Failure::ImageNotWritten || why == Failure::Conflict || why == Failure::UploadUnconfirmed) {
        // The person picks the exchange by hand and says where.
        repeatTimer_.stop();
        deadline_.stop();
        SetStep(Step::FindingAgain);
        gate_ = Gate::Upload;
    }
    Q_EMIT stalled(why);
}

void UpdateFlow::End(Failure why, const QString& text)
{
    failure_ = why;
    going_ = false;
    gate_ = Gate::None;
    repeatTimer_.stop();
    deadline_.stop();
    check_.Stop();
    AwaitInList(false);
    // The words the face gave (the person going back, the window closing)
    // stand for a road that did not go through.
    EndAttempt(why == Failure::None,
               why == Failure::None || text.isEmpty() ? UpdateOutcomeText(Outcome(why)) : text);
    SetStep(why == Failure::None ? Step::Done : Step::Failed);
    Q_EMIT finished(why);
}

void UpdateFlow::BeginAttempt(const QString& exchange, const QString& ip, const QByteArray& mac)
{
    if (attempt_ != nullptr)
        attempt_->Begin(firmware_, exchange, ip, QString::fromLatin1(mac));
}

void UpdateFlow::EndAttempt(bool ok, const QString& text)
{
    QString error;
    // A restart on the technician's word stays in the record with its line,
    // and so does an upload that had to go passive.
    QStringList notes;
    if (!unconfirmedNote_.isEmpty())
        notes << unconfirmedNote_;
    if (step_ == Step::Uploading && upload_.wentPassive)
        notes << PassiveUploadNote();
    const QString said = notes.isEmpty() ? text : text + QStringLiteral(" (") + notes.join(QStringLiteral("; ")) + QLatin1Char(')');
    if (attempt_ != nullptr && !attempt_->End(ok, said, &error))
        Q_EMIT recordNotWritten(error);
}

UpdateOutcome UpdateFlow::Outcome(Failure why) const
{
    UpdateOutcome outcome;
    outcome.failure = why;
    outcome.step = step_;
    outcome.first = plan_.first;
    outcome.last = plan_.last;
    outcome.exchangeKey = plan_.exchange.key;
    outcome.exchangeIp = plan_.exchange.ip;
    outcome.exchangeMac = plan_.exchange.mac;
    outcome.restartPort = plan_.restartPort;
    outcome.foundIp = foundIp_;
    outcome.wentAway = wentAway_;
    outcome.check = lastCheck_;
    outcome.conflictPlaces = conflictPlaces_;
    if (const std::optional<LoaderHeard>& heldBack = session_.HeldBack())
        outcome.heldBackLoader = heldBack->Describe();
    for (const LoaderHeard& loader : session_.Contenders())
        outcome.contendingLoaders << loader.Describe();
    if (otherLoader_)
        outcome.otherLoader = otherLoader_->Describe();
    outcome.otherLoaderMac = otherLoaderMac_;
    if (unresolvedLoader_)
        outcome.unresolvedLoader = unresolvedLoader_->Describe();
    if (session_.programmingFailed) {
        outcome.programmingEnding = session_.ending;
        outcome.programmingStatus = session_.endingStatus;
    }
    outcome.uploadEnding = upload_.ending;
    outcome.uploadReason = upload_.failureReason;
    outcome.firmwareVersion = firmware_.VersionText();
    outcome.unconfirmedNote = unconfirmedNote_;
    return outcome;
}

QString UpdateFailureText(UpdateFlow::Failure why, const UpdateFlow& flow)
{
    return why == UpdateFlow::Failure::None ? QString() : UpdateOutcomeText(flow.Outcome(why));
}

ConfigUpload::Client UploadClient(const Settings& settings)
{
    return {settings.ftpClient, settings.ftpUserName, settings.ftpPassword, settings.ftpPort, settings.ftpPassive};
}
