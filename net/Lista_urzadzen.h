#pragma once

#include "Tick_clock.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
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
// bytes, case-sensitive, a prefix first), then by MAC text; one row per
// exchange, a row dropped once it has not answered for more than ten seconds.
// An exchange is a name and a MAC heard at one place (address and
// interface). A reply under a known name from another MAC never takes that
// row over: it gets a row of its own, and both rows show the conflict. So
// does the same name and MAC from a second place while the first still
// answers: the row moves (DHCP) only once its old place has gone quiet.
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
    // Queries go out this often unless discovery says otherwise.
    static constexpr std::uint32_t kQueryIntervalMs = 5000;
    // A row that has answered within this many query intervals never gives
    // way to a newcomer on a full list (one missed answer must not make a
    // real exchange replaceable under a flood).
    static constexpr std::uint32_t kKeptForIntervals = 3;
    // One address answers for one exchange; a few rows leave room for a name
    // changed on the unit, never for a flood of names from one sender.
    static constexpr int kMaxRowsPerSender = 4;

    // What AddOrUpdate did with a reply.
    enum class Outcome {
        Updated,       // the row of that name and MAC answered again
        Added,         // a new row
        Conflict,      // a new row under a name another MAC, or another place, already answers to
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
    // Another row answers under row i's name (another MAC, or the same MAC
    // from another place).
    bool Conflict(int i) const;
    // The other rows under row i's name, in the list's order.
    std::vector<int> ConflictRows(int i) const;

    // Goes up whenever what the list shows changes: a row added or removed,
    // an address replaced. A reply that only refreshes a row leaves it alone.
    std::uint64_t Revision() const { return revision_; }

    // Records one reply: refreshes the row of that name and MAC at that place,
    // moves the row of that name and MAC whose place has gone quiet (DHCP),
    // or inserts a new row where the order needs it; on a full list in the
    // place of the row seen longest ago, when that one has gone quiet.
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

    // Milliseconds without an answer after which a place has gone quiet (one
    // query missed, with half an interval to spare).
    std::uint32_t QuietAfterMs() const { return queryIntervalMs + queryIntervalMs / 2; }
    // Milliseconds without an answer after which a row may give way on a
    // full list.
    std::uint32_t ReplaceableAfterMs() const { return kKeptForIntervals * queryIntervalMs + queryIntervalMs / 2; }

    // The replies an update waits for (the restarted exchange's name and
    // MAC): never dropped for room, neither for the list's size nor for
    // their sender's share. Unset: none.
    std::function<bool(const QByteArray& name, const QByteArray& mac)> awaited;

private:
    const TickClock& clock_;
    std::vector<DeviceInfo> rows_;
    int capacity_ = 0;
    std::uint64_t revision_ = 0;

    bool Quiet(const DeviceInfo& row, std::uint32_t now) const;

public:
    int maxRows = kMaxRows;
    int maxRowsPerSender = kMaxRowsPerSender;
    // Discovery keeps this at its own query interval.
    std::uint32_t queryIntervalMs = kQueryIntervalMs;
};
