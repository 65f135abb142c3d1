#pragma once

#include "Tick_clock.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// One exchange as the latest discovery reply described it.
struct DeviceInfo final
{
    QByteArray name;  // the exchange's name, compared byte by byte
    QString ip;       // dotted IPv4 of the latest reply's sender
    QByteArray mac;   // MAC text of the first reply; with the name, the row's key
    std::uint32_t lastSeen = 0;
    int interfaceIndex = 0;  // interface the latest reply came in on, 0 = unknown
};

// The exchanges currently answering discovery: sorted by name (unsigned
// bytes, case-sensitive, a prefix first), then by MAC text; one row per name
// and MAC, a row dropped once it has not answered for more than ten seconds.
// A reply under a known name from another MAC never takes that row over: it
// gets a row of its own, and both rows show the conflict.
class ListaUrzadzen final
{
public:
    static constexpr std::uint32_t kExpiryMs = 10000;
    static constexpr int kCapacityStep = 10;
    // A flood of made-up names must not grow the list without end: past this
    // many rows a newcomer only takes the place of a row gone quiet, and is
    // dropped otherwise. A few hundred: far more than one LAN holds, and
    // still cheap to draw.
    static constexpr int kMaxRows = 512;
    // A row that has missed a query may give way to a newcomer on a full
    // list; one that keeps answering never does. Queries go out every 5001 ms
    // or a little more and the answer takes its time too, so a row that
    // answers every query is up to a few milliseconds older than 5000 ms just
    // before its next answer: half an interval more keeps it safe then.
    static constexpr std::uint32_t kReplaceableAfterMs = 7500;
    // One address answers for one exchange; a few rows leave room for a name
    // changed on the unit, never for a flood of names from one sender.
    static constexpr int kMaxRowsPerSender = 4;

    // What AddOrUpdate did with a reply.
    enum class Outcome {
        Updated,       // the row of that name and MAC answered again
        Added,         // a new row
        Conflict,      // a new row under a name another MAC already answers to
        ListFull,      // dropped: the list is full and every row still answers
        SenderFull,    // dropped: that address already holds maxRowsPerSender rows
        NoRoom,        // dropped: no memory for another row
    };

    // Silence after which a row goes; tests shorten it.
    std::uint32_t expiryMs = kExpiryMs;

    explicit ListaUrzadzen(const TickClock& clock) : clock_(clock) {}

    int Count() const { return static_cast<int>(rows_.size()); }
    int Capacity() const { return capacity_; }
    const QByteArray& Name(int i) const { return rows_[static_cast<size_t>(i)].name; }
    const QString& Ip(int i) const { return rows_[static_cast<size_t>(i)].ip; }
    const QByteArray& Mac(int i) const { return rows_[static_cast<size_t>(i)].mac; }
    std::uint32_t LastSeen(int i) const { return rows_[static_cast<size_t>(i)].lastSeen; }
    int InterfaceIndex(int i) const { return rows_[static_cast<size_t>(i)].interfaceIndex; }
    // Milliseconds since row i last answered.
    std::uint32_t AgeMs(int i) const { return TickSince(clock_.Now(), LastSeen(i)); }
    // Another row answers under row i's name (with another MAC).
    bool Conflict(int i) const;

    // Goes up whenever what the list shows changes: a row added or removed,
    // an address replaced. A reply that only refreshes a row leaves it alone.
    std::uint64_t Revision() const { return revision_; }

    // Records one reply: refreshes the row of that name and MAC in place (its
    // address may change), or inserts a new row where the order needs it;
    // on a full list in the place of the row seen longest ago, when that one
    // has gone quiet.
    // `interfaceIndex`: the interface the reply came in on, 0 when unknown.
    Outcome AddOrUpdate(const QByteArray& name, const QString& ip, const QByteArray& mac, int interfaceIndex = 0);
    // Makes row i expire at the first ExpireOld after the tick has moved on.
    void MarkExpired(int i);
    // Removes every row older than the limit; true when any row went.
    bool ExpireOld();

    // Milliseconds until the oldest row passes the limit, or nothing for an
    // empty list; lets the caller sleep until then instead of polling.
    std::optional<std::uint32_t> NextExpiryIn() const;

    // Byte-wise unsigned comparison, a prefix sorting first.
    static int CompareNames(const QByteArray& a, const QByteArray& b);
    // Whether two MAC texts name the same device: letter case and the choice
    // of "-" or ":" between the bytes do not matter; an empty text is the
    // same only as an empty text.
    static bool SameMac(const QByteArray& a, const QByteArray& b);

private:
    const TickClock& clock_;
    std::vector<DeviceInfo> rows_;
    int capacity_ = 0;
    std::uint64_t revision_ = 0;

public:
    int maxRows = kMaxRows;
    std::uint32_t replaceableAfterMs = kReplaceableAfterMs;
    int maxRowsPerSender = kMaxRowsPerSender;
};
