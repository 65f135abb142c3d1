#include "Transfer_figures.h"

#include "Tick_clock.h"

#include <cmath>

namespace {

QString Clock(std::int64_t ms)
{
    if (ms < 0)
        return QStringLiteral("–");
    const std::int64_t seconds = (ms + 999) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString KiB(double bytesPerSecond, QChar point)
{
    return QString::number(bytesPerSecond / 1024.0, 'f', 1).replace(QLatin1Char('.'), point);
}

} // namespace

void TransferFigures::Start(std::uint32_t now, std::int64_t total)
{
    samples_.clear();
    samples_.push_back({now, 0});
    total_ = total;
    done_ = 0;
    resent_ = 0;
    shown_ = false;
    finalShown_ = false;
}

void TransferFigures::Update(std::uint32_t now, std::int64_t done, int resent)
{
    done_ = done;
    resent_ = resent;
    samples_.push_back({now, done});
    // Keep one sample at or beyond the window's start, so the rate spans it whole.
    while (samples_.size() > 2 && TickSince(now, samples_[1].tick) >= kWindowMs)
        samples_.pop_front();
}

bool TransferFigures::Due(std::uint32_t now)
{
    const bool last = total_ > 0 && done_ >= total_;
    if (last && !finalShown_) {
        finalShown_ = true;
        shown_ = true;
        lastShown_ = now;
        return true;
    }
    if (shown_ && TickSince(now, lastShown_) < kRefreshMs)
        return false;
    if (last)
        return false;
    shown_ = true;
    lastShown_ = now;
    return true;
}

double TransferFigures::BytesPerSecond() const
{
    if (samples_.size() < 2)
        return 0.0;
    const Sample& first = samples_.front();
    const Sample& last = samples_.back();
    const std::uint32_t span = TickSince(last.tick, first.tick);
    if (span == 0)
        return 0.0;
    return static_cast<double>(last.done - first.done) * 1000.0 / span;
}

std::int64_t TransferFigures::MsLeft() const
{
    if (done_ >= total_)
        return 0;
    const double rate = BytesPerSecond();
    if (rate <= 0.0)
        return -1;
    return static_cast<std::int64_t>(std::ceil(static_cast<double>(total_ - done_) * 1000.0 / rate));
}

// Each line asks its own catalogue for the decimal point as well, so the
// rate takes the point of the language the line comes out in: a comma in
// Polish, a full stop in English, whichever language the source is.
QString TransferFigures::Text() const
{
    const QString point = tr(".", "decimal point");
    return tr("%1 / %2 B, %3 KiB/s, %4 left, %5 resent")
        .arg(done_)
        .arg(total_)
        .arg(KiB(BytesPerSecond(), point.isEmpty() ? QChar(u'.') : point.front()), Clock(MsLeft()))
        .arg(resent_);
}

QString TransferFigures::TextPolish() const
{
    const QString point = tr(",", "decimal point");
    return tr("%1 / %2 B · %3 KiB/s · pozostało %4 · powtórzone: %5")
        .arg(done_)
        .arg(total_)
        .arg(KiB(BytesPerSecond(), point.isEmpty() ? QChar(u',') : point.front()), Clock(MsLeft()))
        .arg(resent_);
}
