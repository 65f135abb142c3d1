/*
 * Keeps the books of a walk: labels_ fixes its length, index_ is the exchange under way, and each
 * step of index_ adds one result, so results_ stays in the order of the labels. The static
 * functions compare and trim names without touching a walk.
 */
#include "Update_walk.h"

#include <algorithm>

UpdateWalk::UpdateWalk(const QStringList& labels, const QList<ChosenExchange>& exchanges)
    : labels_(labels), exchanges_(exchanges)
{
}

bool UpdateWalk::Next(const Result& result)
{
    if (Done())
        return false;
    results_ << result;
    // Set whatever the caller passed: only exchanges skipped by Abandon keep started false.
    results_.last().started = true;
    ++index_;
    if (!result.ok && stopOnError)
        Abandon();
    return !Done();
}

void UpdateWalk::Resolve(const ChosenExchange& exchange)
{
    if (Done())
        return;
    // Typed names come without devices, so the list may be too short: resolving index 2 of an
    // empty one adds three blanks, and the last is then replaced.
    while (exchanges_.size() <= index_)
        exchanges_ << ChosenExchange();
    exchanges_[index_] = exchange;
}

void UpdateWalk::Abandon()
{
    for (; index_ < Count(); ++index_) {
        Result skipped;
        skipped.name = labels_[index_];
        results_ << skipped;
    }
}

int UpdateWalk::Failed() const
{
    // Exchanges that were not started count as failed too, their ok being false.
    return static_cast<int>(std::count_if(results_.begin(), results_.end(), [](const Result& r) { return !r.ok; }));
}

QString UpdateWalk::LookAlikeKey(const QString& key)
{
    QString bare;
    for (const QChar c : key) {
        const QChar::Category category = c.category();
        if (!c.isSpace() && category != QChar::Other_Control && category != QChar::Other_Format)
            bare += c;
    }
    return bare;
}

QList<ChosenExchange> UpdateWalk::LookAlikes(const QList<ChosenExchange>& chosen, const QList<ChosenExchange>& among)
{
    // A list holds up to a few hundred rows: each name is reduced once.
    QStringList bareChosen;
    for (const ChosenExchange& one : chosen)
        bareChosen << LookAlikeKey(one.key);
    QStringList bare;
    for (const ChosenExchange& one : among)
        bare << LookAlikeKey(one.key);
    QList<ChosenExchange> alike;
    for (qsizetype i = 0; i < among.size(); ++i) {
        if (!bareChosen.contains(bare[i]))
            continue;
        for (qsizetype j = 0; j < among.size(); ++j) {
            // Equal keys do not count as look-alikes; ExchangeIdentity::Of treats those as a
            // conflict.
            if (bare[j] == bare[i] && among[j].key != among[i].key) {
                alike << among[i];
                break;
            }
        }
    }
    return alike;
}

QString UpdateWalk::ListedName(const QString& key)
{
    qsizetype last = key.size();
    while (last > 0 && key[last - 1] == QLatin1Char(' '))
        --last;
    return key.left(last);
}
