#pragma once

#include "Exchange_name.h"
#include "Update_walk.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class ListaUrzadzen;

// Which device of the list a walk's exchange is, by the one matching rule:
// an exchange a person named by typing (a label) is resolved once, by its
// shown name, to a ChosenExchange; from then on, and for an exchange chosen
// in a grid, it is the row of the same key and MAC (FindChosenRow). It is not
// taken while another device answers under the same name (a conflict) or
// names that differ only by blanks or control characters answer too (a
// person cannot tell which is meant).
struct ExchangeIdentity final
{
    enum class Verdict { Found, NotFound, Conflict, LookAlike };

    Verdict verdict = Verdict::NotFound;
    ChosenExchange exchange;           // Found: the device, as the list has it now
    QList<ChosenExchange> conflicting;  // Conflict: every device under the name, in the list's order
    QList<ChosenExchange> lookAlikes;   // LookAlike: the devices whose names look the same
    // NotFound for a chosen exchange: the device that answers under its
    // name with another MAC, when one does.
    QList<ChosenExchange> others;

    // `label`: the shown name a person typed; `chosen`: the device when it
    // is known already (then the label is not looked at).
    static ExchangeIdentity Of(const ListaUrzadzen& list, const QString& label, const ChosenExchange& chosen);
    // Some row answers to what is looked for (the name, or the key and MAC).
    static bool Answers(const ListaUrzadzen& list, const QString& label, const ChosenExchange& chosen);
};

// The walk driven: the one loop by which the window and the command line
// update several exchanges one after the other (or one: a walk of one).
// For each exchange in turn it
//   1. announces the turn (turnStarted), then identifies the exchange in
//      `list` by ExchangeIdentity: at once (findWaitMs 0), or once it has
//      answered within `findWaitMs` and been listened to for
//      `conflictGraceMs` more (a second device under its name is heard
//      too), or when `findWaitMs` passed without an answer;
//   2. hands the device found to the face (identified), which runs its road
//      (UpdateFlow::Go with its plan) and says how it ended with Finish();
//      an exchange not identified (notIdentified) is ended by the face with
//      Finish() too, in its own words;
//   3. records the result in the walk and goes on with the next, or stops
//      at a failure when the walk's stopOnError holds (the rest are not
//      started); `finished` when the walk is over.
// The walker runs no discovery: whoever owns `list` keeps it current while
// the walker looks (the command line opens discovery, into a fresh list
// given with SetList(), on turnStarted; the window's runs all the time) and
// calls Look() whenever it changed. The next turn starts from the event
// loop, never inside Finish().
//
// A window that asks the person before each restart uses findWaitMs 0: the
// exchange is identified in the list as it stands when the turn starts.
class UpdateWalker final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateWalker)

public:
    enum class Phase { Idle, Looking, Running, Done };
    Q_ENUM(Phase)

    explicit UpdateWalker(const ListaUrzadzen& list, QObject* parent = nullptr);

    // The list to identify in from now on.
    void SetList(const ListaUrzadzen& list) { list_ = &list; }

    // How long a turn looks for its exchange before it counts as not found.
    int findWaitMs = 0;
    // How long it listens on once the exchange answered.
    int conflictGraceMs = 0;

    // Starts `walk` from its first exchange (turnStarted follows from the
    // event loop). A walk of none is finished at once.
    void Start(const UpdateWalk& walk);
    // The list changed: a turn that looks checks it again.
    void Look();
    // Stops looking: the turn is identified with the list as it stands
    // (no network, an interrupt).
    void StopLooking();
    // The turn under way ended so (its road, or the face's word on an
    // exchange not identified): recorded; on to the next or the end.
    void Finish(UpdateWalk::Result result);
    // Ends the walk here: the one under way (unless finished) and the rest
    // are recorded as not started.
    void Abandon();

    Phase CurrentPhase() const { return phase_; }
    const UpdateWalk& Walk() const { return walk_; }
    // The exchange of the turn under way once identified.
    const ChosenExchange& Current() const { return current_; }

Q_SIGNALS:
    // The turn of Walk().Index() begins: the face says so and makes the
    // list current. It may Abandon() here.
    void turnStarted(int index);
    // The exchange of the turn is `exchange`: the face runs its road.
    void identified(const ChosenExchange& exchange);
    // It could not be taken: the face says why and calls Finish().
    void notIdentified(const ExchangeIdentity& identity);
    // The walk is over: Walk().Results() holds every exchange's result.
    void finished();

private:
    void BeginTurn();
    void Identify();

    const ListaUrzadzen* list_;
    UpdateWalk walk_;
    Phase phase_ = Phase::Idle;
    ChosenExchange current_;
    QTimer wait_;   // the turn's time to look is up
    QTimer grace_;  // it answered: listened to long enough
    int turn_ = 0;  // bumps with every start, so a stale queued turn does nothing
};
