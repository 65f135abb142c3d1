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
    QByteArray name;  // key of the row, compared byte by byte
    QString ip;       // dotted IPv4 of the latest reply's sender
    QByteArray mac;   // MAC text of the latest reply
    std::uint32_t lastSeen = 0;
};

// The exchanges currently answering discovery: sorted by name (unsigned
// bytes, case-sensitive, a prefix first), one row per name, a row dropped
// once it has not answered for more than ten seconds.
class ListaUrzadzen final
{
public:
    static constexpr std::uint32_t kExpiryMs = 10000;
    static constexpr int kCapacityStep = 10;
    // A flood of made-up names must not grow the list without end: past this
    // many rows a new name takes the place of the row seen longest ago.
    // A few hundred: far more than one LAN holds, and still cheap to draw.
    static constexpr int kMaxRows = 512;

    // Silence after which a row goes; tests shorten it.
    std::uint32_t expiryMs = kExpiryMs;

    explicit ListaUrzadzen(const TickClock& clock) : clock_(clock) {}

    int Count() const { return static_cast<int>(rows_.size()); }
    int Capacity() const { return capacity_; }
    const QByteArray& Name(int i) const { return rows_[static_cast<size_t>(i)].name; }
    const QString& Ip(int i) const { return rows_[static_cast<size_t>(i)].ip; }
    const QByteArray& Mac(int i) const { return rows_[static_cast<size_t>(i)].mac; }
    std::uint32_t LastSeen(int i) const { return rows_[static_cast<size_t>(i)].lastSeen; }
    // Milliseconds since row i last answered.
    std::uint32_t AgeMs(int i) const { return TickSince(clock_.Now(), LastSeen(i)); }

    // Goes up whenever what the list shows changes: a row added or removed,
    // an address or MAC text replaced. A reply that only refreshes a row
    // leaves it alone.
    std::uint64_t Revision() const { return revision_; }

    // Records one reply: refreshes the row of that name in place, or inserts
    // a new row where the order needs it (dropping the row seen longest ago
    // when the list is full).
    void AddOrUpdate(const QByteArray& name, const QString& ip, const QByteArray& mac);
    // Makes row i expire at the first ExpireOld after the tick has moved on.
    void MarkExpired(int i);
    // Removes every row older than the limit; true when any row went.
    bool ExpireOld();

    // Milliseconds until the oldest row passes the limit, or nothing for an
    // empty list; lets the caller sleep until then instead of polling.
    std::optional<std::uint32_t> NextExpiryIn() const;

    // Byte-wise unsigned comparison, a prefix sorting first.
    static int CompareNames(const QByteArray& a, const QByteArray& b);

private:
    const TickClock& clock_;
    std::vector<DeviceInfo> rows_;
    int capacity_ = 0;
    std::uint64_t revision_ = 0;

public:
    int maxRows = kMaxRows;
};
