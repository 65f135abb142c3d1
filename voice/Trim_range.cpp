/*
 * Keeps three optional numbers and signals each change, so listeners can follow every step of a
 * rule. Moves and drops store the raw position first, then a bounding pass reads it back and
 * stores the result, so an out-of-range value is briefly visible. Rules stop with false or nullopt
 * at a missing number. Frame conversions need the rate given to Reset.
 */
#include "Trim_range.h"

#include <algorithm>

TrimRange::TrimRange(QObject* parent) : QObject(parent) {}

TrimRange::Value TrimRange::Parse(const QString& text)
{
    // Signs pass: "-5" gives -5, while "", "12.5" and "3000000000" give none. Bounds are left to
    // the rules.
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? Value(value) : std::nullopt;
}

TrimRange::Value TrimRange::Get(Field field) const
{
    return values_[static_cast<std::size_t>(field)];
}

void TrimRange::Set(Field field, Value value)
{
    Value& slot = values_[static_cast<std::size_t>(field)];
    // Two empty values compare equal, so writing the same content back from a changed handler ends
    // here.
    if (slot == value)
        return;
    slot = value;
    Q_EMIT changed(field);
}

void TrimRange::Put(Field field, qint64 value)
{
    values_[static_cast<std::size_t>(field)] = value;
    Q_EMIT changed(field);
}

void TrimRange::Reset(qint64 lengthMs, int sampleRate)
{
    // The rate comes before the signals, so a handler converting to frames uses the new one.
    // During the first signal the markers are still the old ones.
    sampleRate_ = sampleRate;
    Put(Field::Length, lengthMs);
    Put(Field::Start, 0);
    Put(Field::End, lengthMs);
}

TrimRange::Value TrimRange::Read(Field field)
{
    const Value value = Get(field);
    if (!value)
        Q_EMIT noNumber(field);
    return value;
}

bool TrimRange::ReadInOrder(std::initializer_list<std::pair<Field, qint64*>> fields)
{
    for (const auto& [field, number] : fields) {
        const Value value = Read(field);
        if (!value)
            return false;
        *number = *value;
    }
    return true;
}

bool TrimRange::MoveStartMarker(qint64 step)
{
    // With start 20 and step -50 this stores -30, then the bound makes it 0. If the end holds no
    // number, -30 stays.
    Put(Field::Start, Get(Field::Start).value_or(0) + step);
    return ClampStartMarker();
}

bool TrimRange::ClampStartMarker()
{
    qint64 start = 0;
    qint64 end = 0;
    if (!ReadInOrder({{Field::Start, &start}, {Field::End, &end}}))
        return false;
    Put(Field::Start, std::max<qint64>(0, std::min(start, end)));
    return true;
}

bool TrimRange::MoveEndMarker(qint64 step)
{
    Put(Field::End, Get(Field::End).value_or(0) + step);
    return ClampEndMarker();
}

bool TrimRange::ClampEndMarker()
{
    qint64 start = 0;
    qint64 end = 0;
    qint64 length = 0;
    if (!ReadInOrder({{Field::Start, &start}, {Field::End, &end}, {Field::Length, &length}}))
        return false;
    // The length wins over the start: start 900, end 800, length 700 gives 700.
    Put(Field::End, std::min(length, std::max(start, end)));
    return true;
}

bool TrimRange::DropStartMarker(qint64 ms)
{
    Put(Field::Start, ms);
    return ClampStartMarker();
}

bool TrimRange::DropEndMarker(qint64 ms)
{
    Put(Field::End, ms);
    return ClampEndMarker();
}

bool TrimRange::LeaveStartMarker()
{
    qint64 start = 0;
    qint64 end = 0;
    if (!ReadInOrder({{Field::Start, &start}, {Field::End, &end}}))
        return false;
    if (start > end) {
        Q_EMIT startAfterEnd();
        Put(Field::Start, end);
    }
    return true;
}

bool TrimRange::LeaveEndMarker()
{
    qint64 start = 0;
    qint64 end = 0;
    if (!ReadInOrder({{Field::Start, &start}, {Field::End, &end}}))
        return false;
    if (start > end) {
        Q_EMIT endBeforeStart();
        Put(Field::End, start);
    }
    // The end as it stands now, after a refusal above.
    qint64 length = 0;
    // With start 900, end 100 and length 800, the end becomes 900 above and 800 below.
    if (!ReadInOrder({{Field::End, &end}, {Field::Length, &length}}))
        return false;
    if (end > length)
        Put(Field::End, length);
    return true;
}

// Test has_value first: an optional holding false still converts to true.
std::optional<bool> TrimRange::MarkersMoved()
{
    const Value start = Read(Field::Start);
    if (!start)
        return std::nullopt;
    if (*start != 0)
        return true;
    const Value end = Read(Field::End);
    if (!end)
        return std::nullopt;
    const Value length = Read(Field::Length);
    if (!length)
        return std::nullopt;
    return *end != *length;
}

std::optional<TrimRange::Span> TrimRange::PlaySpan(bool lastPartOnly)
{
    qint64 start = 0;
    qint64 end = 0;
    if (!ReadInOrder({{Field::Start, &start}, {Field::End, &end}}))
        return std::nullopt;
    Span span{start, end};
    // Start 2000 and end 9000 play from 4000; with end 6000, from 2000.
    if (lastPartOnly)
        span.from = std::max(start, end - kLastPartMs);
    return span;
}

qint64 TrimRange::FrameAt(qint64 ms) const
{
    // Multiplying first keeps the part below a second: 125 ms at 11025 Hz is frame 1378.
    return sampleRate_ > 0 ? ms * sampleRate_ / 1000 : 0;
}

qint64 TrimRange::MsAt(qint64 frame) const
{
    // Rounding down twice can lose a millisecond: frame 1378 at 11025 Hz gives 124, not 125.
    return sampleRate_ > 0 ? frame * 1000 / sampleRate_ : -1;
}
