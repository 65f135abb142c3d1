#pragma once

// The marker rules of the trimming page, in milliseconds: the start marker
// is the first millisecond kept, the end marker the one where the kept part
// ends, and 0 <= start <= end <= length holds after every move.
namespace TrimMarkers {

// A start marker moved or dropped somewhere: not after the end, not below 0.
constexpr long long ClampStart(long long start, long long end)
{
    if (start > end)
        start = end;
    return start < 0 ? 0 : start;
}

// An end marker moved or dropped somewhere: not before the start, not past
// the length.
constexpr long long ClampEnd(long long start, long long end, long long length)
{
    if (start > end)
        end = start;
    return end > length ? length : end;
}

// Where a play of only the last five seconds of the range starts.
constexpr long long LastFiveSecondsFrom(long long start, long long end)
{
    const long long from = end - 5000;
    return start > from ? start : from;
}

// An empty range has nothing to play, once or in a loop.
constexpr bool Empty(long long from, long long end)
{
    return from >= end;
}

} // namespace TrimMarkers
