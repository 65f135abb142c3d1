/*
 * Keeps the discovered exchanges as rows ordered by name, then MAC, so rows sharing a name are
 * neighbours and a conflict shows in adjacent rows. AddOrUpdate refreshes a known row or inserts a
 * new one at its sorted place; ExpireOld removes rows silent for longer than expiryMs, and
 * NextExpiryIn tells when that is next due. revision_ goes up when a row is added, removed or
 * moved to another address or interface, not when it is merely seen again.
 */
#include "Lista_urzadzen.h"

#include <algorithm>
#include <cstring>

int ListaUrzadzen::CompareNames(const QByteArray& a, const QByteArray& b)
{
    const qsizetype common = std::min(a.size(), b.size());
    // memcmp compares as unsigned char.
    const int byBytes = common > 0 ? std::memcmp(a.constData(), b.constData(), static_cast<size_t>(common)) : 0;
    if (byBytes != 0)
        return byBytes < 0 ? -1 : 1;
    // "AB" against "ABC": the two common bytes match, so the shorter name sorts first and the
    // result is -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// 00-1a and 00:1A count as equal, and so do two empty MACs.
bool ListaUrzadzen::SameMac(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const auto fold = [](char c) {
            if (c == '-')
                return ':';
            return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        };
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

bool ListaUrzadzen::Conflict(int i) const
{
    if (i < 0 || i >= Count())
        return false;
    // Rows of one name sit next to each other.
    const QByteArray& name = Name(i);
    return (i > 0 && Name(i - 1) == name) || (i + 1 < Count() && Name(i + 1) == name);
}

std::vector<int> ListaUrzadzen::ConflictRows(int i) const
{
    std::vector<int> rows;
    if (i < 0 || i >= Count())
        return rows;
    // Steps back to the first row of this name; the loop below then runs forward over its
    // neighbours, leaving out row i itself.
    int first = i;
    while (first > 0 && Name(first - 1) == Name(i))
        --first;
    for (int j = first; j < Count() && Name(j) == Name(i); ++j) {
        if (j != i)
            rows.push_back(j);
    }
    return rows;
}

bool ListaUrzadzen::Quiet(const DeviceInfo& row, std::uint32_t now) const
{
    return TickSince(now, row.lastSeen) > QuietAfterMs();
}

ListaUrzadzen::Outcome ListaUrzadzen::AddOrUpdate(const QByteArray& name, const QString& ip, const QByteArray& mac,
                                                  int interfaceIndex)
{
    // Room is made before any row changes, so running out of memory leaves the list as it was.
    if (Count() == capacity_) {
        try {
            rows_.reserve(static_cast<size_t>(capacity_) + kCapacityStep);
        } catch (const std::bad_alloc&) {
            return Outcome::NoRoom;  // this reply is dropped, the list keeps working
        }
        capacity_ += kCapacityStep;
    }
    const std::uint32_t now = clock_.Now();
    size_t insertAt = 0;
    std::ptrdiff_t samePlace = -1;
    std::ptrdiff_t goneQuiet = -1;
    bool sameName = false;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const DeviceInfo& row = rows_[i];
        int order = CompareNames(row.name, name);
        if (order == 0) {
            sameName = true;
            if (SameMac(row.mac, mac)) {
                // An index of 0 on either side counts as unknown and matches any interface.
                const bool sameInterface =
                    interfaceIndex == 0 || row.interfaceIndex == 0 || row.interfaceIndex == interfaceIndex;
                if (row.ip == ip && sameInterface)
                    samePlace = static_cast<std::ptrdiff_t>(i);
                else if (goneQuiet < 0 && Quiet(row, now))
                    goneQuiet = static_cast<std::ptrdiff_t>(i);
                order = -1;  // the rows of one name and MAC stay together, a newcomer after them
            } else {
                order = CompareNames(row.mac, mac);
            }
        }
        // Ends just past the last row that sorts before the newcomer: names A, B, D and a new C
        // give 2.
        if (order < 0)
            insertAt = i + 1;
    }
    if (samePlace >= 0 || goneQuiet >= 0) {
        // The same exchange again; or at a new place (DHCP) once its old
        // place stopped answering.
        DeviceInfo& row = rows_[static_cast<size_t>(samePlace >= 0 ? samePlace : goneQuiet)];
        row.lastSeen = now;
        // At the same place this can only fill in an index that was 0, which raises no revision; a
        // known index is never overwritten by 0.
        if (interfaceIndex != 0 && row.interfaceIndex != interfaceIndex) {
            row.interfaceIndex = interfaceIndex;
            if (samePlace < 0)
                ++revision_;
        }
        if (row.ip != ip) {
            row.ip = ip;
            ++revision_;
        }
        return Outcome::Updated;
    }
    const auto isAwaited = [this](const DeviceInfo& row) { return awaited && awaited(row.name, row.mac); };
    const bool wanted = awaited && awaited(name, mac);
    // An awaited exchange skips the per-sender limit here and the age check below; if every row is
    // awaited as well, it is added beyond maxRows.
    if (!wanted
        && std::count_if(rows_.begin(), rows_.end(), [&ip](const DeviceInfo& row) { return row.ip == ip; })
               >= maxRowsPerSender)
        return Outcome::SenderFull;
    if (Count() >= maxRows && !rows_.empty()) {
        // The row seen longest ago gives way, never one an update waits for.
        std::ptrdiff_t oldest = -1;
        for (size_t i = 0; i < rows_.size(); ++i) {
            if (isAwaited(rows_[i]))
                continue;
            if (oldest < 0
                || TickSince(now, rows_[i].lastSeen) > TickSince(now, rows_[static_cast<size_t>(oldest)].lastSeen))
                oldest = static_cast<std::ptrdiff_t>(i);
        }
        if (!wanted && (oldest < 0 || TickSince(now, rows_[static_cast<size_t>(oldest)].lastSeen) <= ReplaceableAfterMs()))
            return Outcome::ListFull;
        if (oldest >= 0) {
            rows_.erase(rows_.begin() + oldest);
            // Erasing row 1 moves an insert position of 3 down to 2.
            if (static_cast<size_t>(oldest) < insertAt)
                --insertAt;
        }
    }
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(insertAt), DeviceInfo{name, ip, mac, now, interfaceIndex});
    ++revision_;
    return sameName ? Outcome::Conflict : Outcome::Added;
}

void ListaUrzadzen::MarkExpired(int i)
{
    if (i < 0 || i >= Count())
        return;
    // The age becomes exactly expiryMs, which ExpireOld still keeps: the row is due one tick
    // later.
    rows_[static_cast<size_t>(i)].lastSeen = clock_.Now() - expiryMs;
}

bool ListaUrzadzen::ExpireOld()
{
    bool removed = false;
    for (size_t i = 0; i < rows_.size();) {
        // The age as an unsigned difference stays right across the tick's wrap.
        if (TickSince(clock_.Now(), rows_[i].lastSeen) > expiryMs) {
            // i stays put, as the next row moves into this place.
            rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
            ++revision_;
        } else {
            ++i;
        }
    }
    return removed;
}

std::optional<std::uint32_t> ListaUrzadzen::NextExpiryIn() const
{
    if (rows_.empty())
        return std::nullopt;
    const std::uint32_t now = clock_.Now();
    // A row goes once its age exceeds expiryMs, hence the extra 1: with expiryMs 10000 and age
    // 4000 the wait is 6001. An overdue row gives 0.
    std::uint32_t soonest = expiryMs + 1;
    for (const DeviceInfo& row : rows_) {
        const std::uint32_t age = TickSince(now, row.lastSeen);
        soonest = std::min(soonest, age > expiryMs ? 0u : expiryMs + 1 - age);
    }
    return soonest;
}
