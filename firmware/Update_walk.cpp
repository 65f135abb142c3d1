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
    results_.last().started = true;
    ++index_;
    if (!result.ok && stopOnError)
        Abandon();
    return !Done();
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
    return static_cast<int>(std::count_if(results_.begin(), results_.end(), [](const Result& r) { return !r.ok; }));
}
