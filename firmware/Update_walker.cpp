/*
 * Finds the exchange of each turn in the device list and drives the walk from turn to turn. A turn
 * goes from Looking to Running in Identify, and Finish records its result and queues the next
 * BeginTurn. Queued turns carry the value of turn_ they were made under, and are dropped once
 * Start or Abandon has raised it.
 */
#include "Update_walker.h"

#include "Lista_urzadzen.h"

namespace {

// The rows under the name looked for: the chosen exchange's key, or the
// shown name a person typed.
QList<int> NamedRows(const ListaUrzadzen& list, const QString& label, const ChosenExchange& chosen)
{
    QList<int> rows;
    for (int i = 0; i < list.Count(); ++i) {
        if (chosen.IsValid() ? IsExchange(list.Name(i), chosen.key) : ShownExchangeName(list.Name(i)) == label)
            rows << i;
    }
    return rows;
}

} // namespace

ExchangeIdentity ExchangeIdentity::Of(const ListaUrzadzen& list, const QString& label, const ChosenExchange& chosen)
{
    ExchangeIdentity identity;
    const QList<int> named = NamedRows(list, label, chosen);
    if (named.isEmpty())
        return identity;
    const QString bare = UpdateWalk::LookAlikeKey(chosen.IsValid() ? chosen.key : label);
    QList<ChosenExchange> alike;
    for (int i = 0; i < list.Count(); ++i) {
        if (UpdateWalk::LookAlikeKey(ExchangeKey(list.Name(i))) == bare)
            alike << ExchangeAt(list, i);
    }
    // The same rows are passed on both sides, so what comes back are those whose key differs from
    // another's. Two rows with one identical key give nothing here and reach the conflict check
    // below.
    identity.lookAlikes = UpdateWalk::LookAlikes(alike, alike);
    if (!identity.lookAlikes.isEmpty()) {
        identity.verdict = Verdict::LookAlike;
        return identity;
    }
    if (named.size() > 1) {
        for (const int row : named)
            identity.conflicting << ExchangeAt(list, row);
        identity.verdict = Verdict::Conflict;
        return identity;
    }
    // The one device under the name; a chosen exchange only with its own
    // MAC (another device took its name).
    const int row = chosen.IsValid() ? FindChosenRow(list, chosen) : named.first();
    if (row < 0) {
        identity.others << ExchangeAt(list, named.first());
        return identity;
    }
    identity.exchange = ExchangeAt(list, row);
    identity.verdict = Verdict::Found;
    return identity;
}

bool ExchangeIdentity::Answers(const ListaUrzadzen& list, const QString& label, const ChosenExchange& chosen)
{
    // A chosen exchange needs its own MAC here, so another device under its name does not end the
    // wait.
    return chosen.IsValid() ? FindChosenRow(list, chosen) >= 0 : !NamedRows(list, label, chosen).isEmpty();
}

UpdateWalker::UpdateWalker(const ListaUrzadzen& list, QObject* parent) : QObject(parent), list_(&list)
{
    wait_.setSingleShot(true);
    grace_.setSingleShot(true);
    connect(&wait_, &QTimer::timeout, this, &UpdateWalker::Identify);
    connect(&grace_, &QTimer::timeout, this, &UpdateWalker::Identify);
}

void UpdateWalker::Start(const UpdateWalk& walk)
{
    wait_.stop();
    grace_.stop();
    walk_ = walk;
    current_ = {};
    phase_ = Phase::Idle;
    // Two Starts in a row queue two calls; the first finds turn_ one higher than its own number
    // and does nothing.
    const int turn = ++turn_;
    QTimer::singleShot(0, this, [this, turn] {
        if (turn == turn_)
            BeginTurn();
    });
}

void UpdateWalker::BeginTurn()
{
    if (walk_.Done()) {
        phase_ = Phase::Done;
        Q_EMIT finished();
        return;
    }
    phase_ = Phase::Looking;
    current_ = {};
    // Started before the signal, so that a slot calling Look() can stop it for good.
    if (findWaitMs > 0)
        wait_.start(findWaitMs);
    const int turn = turn_;
    Q_EMIT turnStarted(walk_.Index());
    if (turn != turn_ || phase_ != Phase::Looking)
        return;  // abandoned, looked already, or started again, meanwhile
    if (findWaitMs <= 0)
        Identify();
    else
        Look();
}

void UpdateWalker::Look()
{
    // While the grace runs, further list changes are ignored; they cannot prolong it.
    if (phase_ != Phase::Looking || grace_.isActive() || findWaitMs <= 0)
        return;
    if (!ExchangeIdentity::Answers(*list_, walk_.Label(), walk_.Exchange()))
        return;
    if (conflictGraceMs <= 0) {
        Identify();
        return;
    }
    // It answered in time: the grace is listened to whole.
    wait_.stop();
    grace_.start(conflictGraceMs);
}

void UpdateWalker::StopLooking()
{
    if (phase_ == Phase::Looking)
        Identify();
}

void UpdateWalker::Identify()
{
    // Both timers, Look and StopLooking lead here; the first to arrive moves the phase on, and
    // later ones return.
    if (phase_ != Phase::Looking)
        return;
    wait_.stop();
    grace_.stop();
    const ExchangeIdentity identity = ExchangeIdentity::Of(*list_, walk_.Label(), walk_.Exchange());
    // Moved on before the signals, so a slot may call Finish() straight away.
    phase_ = Phase::Running;
    if (identity.verdict != ExchangeIdentity::Verdict::Found) {
        Q_EMIT notIdentified(identity);
        return;
    }
    current_ = identity.exchange;
    // A typed name is resolved once: from here the device is its key and MAC.
    if (!walk_.Exchange().IsValid())
        walk_.Resolve(current_);
    Q_EMIT identified(current_);
}

void UpdateWalker::Finish(UpdateWalk::Result result)
{
    // A turn still looking may be ended too. A second Finish for the same turn finds the phase
    // Idle and is dropped, so no exchange gets two results.
    if (phase_ != Phase::Looking && phase_ != Phase::Running)
        return;
    wait_.stop();
    grace_.stop();
    if (result.name.isEmpty())
        result.name = walk_.Label();
    walk_.Next(result);
    current_ = {};
    phase_ = Phase::Idle;
    const int turn = turn_;
    QTimer::singleShot(0, this, [this, turn] {
        if (turn == turn_)
            BeginTurn();
    });
}

void UpdateWalker::Abandon()
{
    if (phase_ == Phase::Done)
        return;
    wait_.stop();
    grace_.stop();
    // A turn already queued by Start or Finish is made stale, otherwise it would find the walk
    // done and emit finished a second time.
    ++turn_;
    walk_.Abandon();
    current_ = {};
    phase_ = Phase::Done;
    Q_EMIT finished();
}
