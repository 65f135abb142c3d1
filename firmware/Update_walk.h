#pragma once

#include "Exchange_name.h"

#include <QList>
#include <QString>

// Several exchanges updated one after the other, each the whole road (the
// boot loader takes one exchange at a time): the window's walk through the
// rows chosen with Ctrl/Shift-click and `norvane-cli update` with several
// --exchange or --all. It keeps the order, which one is under way and how
// each ended; the faces run each road and say what they show.
class UpdateWalk final
{
public:
    // How one exchange's road ended.
    struct Result final
    {
        QString name;  // as a person reads it
        QString ip;    // where it was last seen (found again: the new address)
        QString mac;
        bool started = false;
        bool ok = false;
        QString text;  // the service record's result text
        qint64 ms = 0;
    };

    UpdateWalk() = default;
    // `labels` name the exchanges as the person gave them; `exchanges`, when
    // known already (chosen in the window's grid), say which device each is.
    explicit UpdateWalk(const QStringList& labels, const QList<ChosenExchange>& exchanges = {});

    // The walk ends at the first failure; the rest are not started.
    bool stopOnError = false;

    int Count() const { return static_cast<int>(labels_.size()); }
    // 0-based; Count() once every exchange has had its turn.
    int Index() const { return index_; }
    bool Done() const { return index_ >= Count(); }
    const QString& Label() const { return labels_[index_]; }
    // The devices chosen in a grid, in the walk's order.
    const QList<ChosenExchange>& Exchanges() const { return exchanges_; }
    // The device of the one under way, when it was chosen in a grid.
    ChosenExchange Exchange() const { return index_ < exchanges_.size() ? exchanges_[index_] : ChosenExchange(); }
    // The one under way is this device: a label resolved once, found by its
    // key and MAC from here on.
    void Resolve(const ChosenExchange& exchange);

    // The one under way ended so: on to the next. False when the walk is
    // over (every exchange had its turn, or it stopped at a failure).
    bool Next(const Result& result);
    // Ends the walk here: the one under way and the rest are not started.
    void Abandon();

    const QList<Result>& Results() const { return results_; }
    int Failed() const;

    // Names a person cannot tell apart: the same once blanks, control and
    // format characters are taken out ("NORVANE-1" and "NORVANE-1\t").
    static QString LookAlikeKey(const QString& key);
    // Of the exchanges in `among`, those whose names differ but look alike
    // (LookAlikeKey), where at least one of each such group is `chosen`; in
    // the order of `among`. Empty when the chosen ones can be told apart.
    static QList<ChosenExchange> LookAlikes(const QList<ChosenExchange>& chosen, const QList<ChosenExchange>& among);
    // An exchange's name in a list of several: its key without the blanks
    // it is padded with, a leading blank and control characters kept (shown
    // escaped), so that names a person would read alike stay apart.
    static QString ListedName(const QString& key);

private:
    QStringList labels_;
    QList<ChosenExchange> exchanges_;
    QList<Result> results_;
    int index_ = 0;
};
