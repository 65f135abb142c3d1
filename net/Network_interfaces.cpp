/*
 * Turns the system's interface list into value snapshots and sends one datagram out of a chosen
 * set of them. Entry copies a QNetworkInterface with its IPv4 addresses only; the functions that
 * return interface lists filter those copies by state, purpose or name. SendOutOfEach takes such a
 * list, sends through the DatagramSender it is given and adds a SendReport line for each attempt.
 * Nothing is cached between calls, so an index or address is only as fresh as the list it came
 * from.
 */
#include "Network_interfaces.h"

#include "Datagram_socket.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkInterface>

#include <algorithm>
#include <cstring>

QString NetAddress::Describe() const
{
    return QStringLiteral("%1/%2").arg(QHostAddress(address).toString()).arg(prefixLength);
}

bool NetAddress::Contains(std::uint32_t ipv4) const
{
    // Qt gives -1 for an unknown prefix length and a default NetAddress holds 0; both contain
    // nothing, where a zero mask would match everything.
    if (address == 0 || prefixLength <= 0 || prefixLength > 32)
        return false;
    const std::uint32_t mask = prefixLength == 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> prefixLength);
    return (ipv4 & mask) == (address & mask);
}

bool NetInterface::Named(const QString& wanted) const
{
    // Without the isEmpty test an empty `wanted` would match an interface that has no shown name.
    return wanted.compare(name, Qt::CaseInsensitive) == 0
           || (!shownName.isEmpty() && wanted.compare(shownName, Qt::CaseInsensitive) == 0);
}

QString NetInterface::Label() const
{
    if (shownName.isEmpty() || shownName == name)
        return name;
    return QStringLiteral("%1 (%2)").arg(name, shownName);
}

QString NetInterface::Describe() const
{
    if (addresses.isEmpty())
        return Label();
    QStringList each;
    for (const NetAddress& a : addresses)
        each << a.Describe();
    return Label() + QLatin1Char(' ') + each.join(QStringLiteral(", "));
}

bool NetInterface::Contains(std::uint32_t ipv4) const
{
    return std::any_of(addresses.begin(), addresses.end(), [ipv4](const NetAddress& a) { return a.Contains(ipv4); });
}

namespace {

NetInterface Entry(const QNetworkInterface& system)
{
    const auto flags = system.flags();
    NetInterface entry;
    entry.name = system.name();
    entry.shownName = system.humanReadableName();
    entry.index = system.index();
    entry.canBroadcast = flags.testFlag(QNetworkInterface::CanBroadcast);
    entry.canMulticast = flags.testFlag(QNetworkInterface::CanMulticast);
    entry.isLoopback = flags.testFlag(QNetworkInterface::IsLoopBack);
    for (const QNetworkAddressEntry& address : system.addressEntries()) {
        // An interface with IPv6 addresses alone ends up with an empty list, so HasAddress is
        // false for it.
        if (address.ip().protocol() == QAbstractSocket::IPv4Protocol)
            entry.addresses << NetAddress{address.ip().toIPv4Address(), address.prefixLength()};
    }
    return entry;
}

bool Up(const QNetworkInterface& system)
{
    // An interface can be enabled (IsUp) while its link is down, so both flags are required.
    return system.flags().testFlag(QNetworkInterface::IsUp) && system.flags().testFlag(QNetworkInterface::IsRunning);
}

} // namespace

QList<NetInterface> CandidateInterfaces(NetPurpose purpose, const QString& pinned)
{
    QList<NetInterface> found;
    for (const QNetworkInterface& system : QNetworkInterface::allInterfaces()) {
        // Tested before the pinned name, so pinning the loopback interface yields an empty list.
        if (!Up(system) || system.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const NetInterface entry = Entry(system);
        if (!pinned.isEmpty() && !entry.Named(pinned))
            continue;
        if ((purpose == NetPurpose::Broadcast && !entry.canBroadcast)
            || (purpose == NetPurpose::Multicast && !entry.canMulticast))
            continue;
        found << entry;
    }
    return found;
}

QList<NetInterface> UsableInterfaces(NetPurpose purpose, const QString& pinned)
{
    QList<NetInterface> usable = CandidateInterfaces(purpose, pinned);
    usable.removeIf([](const NetInterface& i) { return !i.HasAddress(); });
    return usable;
}

QList<NetInterface> AttachedInterfaces()
{
    QList<NetInterface> found;
    for (const QNetworkInterface& system : QNetworkInterface::allInterfaces()) {
        if (!Up(system))
            continue;
        NetInterface entry = Entry(system);
        if (entry.HasAddress())
            found << entry;
    }
    return found;
}

NetAddress NetworkNamedBy(std::uint32_t to)
{
    if (to == 0 || to == 0xFFFFFFFFu || (to >> 28) >= 14)
        return {};  // no address, the broadcast address, a group or reserved
    if ((to & 0x00FFFFFFu) == 0x00FFFFFFu)
        return {to, 8};
    if ((to & 0xFFFFu) == 0xFFFFu)
        return {to, 16};
    if ((to & 0xFFu) == 0xFFu)
        return {to, 24};
    return {to, 32};
}

QString ErrorText(int error)
{
    return sock::ErrorText(error);
}

QString SendReport::Describe() const
{
    if (!via.HasAddress())
        return QCoreApplication::translate("Network", "%1: no IPv4 address").arg(via.Label());
    const QString where = from.address != 0 ? via.Label() + QLatin1Char(' ') + from.Describe() : via.Describe();
    // When the system chose the source, a failure names the interface alone, without listing
    // addresses that may not have been used.
    if (error != 0)
        return QStringLiteral("%1: %2").arg(from.address != 0 ? where : via.Label(), ErrorText(error));
    return QCoreApplication::translate("Network", "%1: sent").arg(where);
}

int SendOutOfEach(DatagramSender& socket, const void* data, int length, const QList<NetInterface>& via,
                  SendFrom from, QStringList& report, int* usable)
{
    int best = -1;
    int tried = 0;
    for (const NetInterface& out : via) {
        if (!out.HasAddress()) {
            report << SendReport{out, {}, 0}.Describe();
            continue;
        }
        ++tried;
        // mid(0, 1) keeps just the first address; the skip above guarantees there is one.
        const QList<NetAddress> sources = from == SendFrom::EachAddress ? out.addresses : out.addresses.mid(0, 1);
        for (const NetAddress& source : sources) {
            SendReport sent{out, source, 0};
            const int bytes = socket.SendVia(data, length, out.index, source.address);
            // Read before the next send, so that the error belongs to this datagram.
            sent.error = bytes < 0 ? socket.LastSendError() : 0;
            best = std::max(best, bytes);
            report << sent.Describe();
        }
    }
    // Counts interfaces, not datagrams: two interfaces with two addresses each give 2. With it the
    // caller can tell a result of -1 with nothing to try (0) from one where the sends failed.
    if (usable != nullptr)
        *usable = tried;
    return best;
}

std::vector<std::uint32_t> AddressesOf(const QList<NetInterface>& interfaces)
{
    std::vector<std::uint32_t> all;
    for (const NetInterface& i : interfaces) {
        for (const NetAddress& a : i.addresses)
            all.push_back(a.address);
    }
    return all;
}
