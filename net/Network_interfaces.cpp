#include "Network_interfaces.h"

#include "Datagram_socket.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkInterface>

#include <algorithm>
#include <cstring>

QString NetInterface::Describe() const
{
    if (address == 0)
        return name;
    return QStringLiteral("%1 %2/%3").arg(name, QHostAddress(address).toString()).arg(prefixLength);
}

bool NetInterface::Contains(std::uint32_t ipv4) const
{
    if (address == 0 || prefixLength <= 0 || prefixLength > 32)
        return false;
    const std::uint32_t mask = prefixLength == 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> prefixLength);
    return (ipv4 & mask) == (address & mask);
}

QList<NetInterface> CandidateInterfaces(NetPurpose purpose, const QString& pinned)
{
    QList<NetInterface> found;
    for (const QNetworkInterface& system : QNetworkInterface::allInterfaces()) {
        const auto flags = system.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)
            || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        if (!pinned.isEmpty() && system.name() != pinned)
            continue;
        NetInterface entry;
        entry.name = system.name();
        entry.index = system.index();
        entry.canBroadcast = flags.testFlag(QNetworkInterface::CanBroadcast);
        entry.canMulticast = flags.testFlag(QNetworkInterface::CanMulticast);
        if ((purpose == NetPurpose::Broadcast && !entry.canBroadcast)
            || (purpose == NetPurpose::Multicast && !entry.canMulticast))
            continue;
        for (const QNetworkAddressEntry& address : system.addressEntries()) {
            if (address.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                entry.address = address.ip().toIPv4Address();
                entry.prefixLength = address.prefixLength();
                break;
            }
        }
        found << entry;
    }
    return found;
}

QList<NetInterface> UsableInterfaces(NetPurpose purpose, const QString& pinned)
{
    QList<NetInterface> usable = CandidateInterfaces(purpose, pinned);
    usable.removeIf([](const NetInterface& i) { return i.address == 0; });
    return usable;
}

QString ErrorText(int error)
{
    QString text = QString::fromLocal8Bit(std::strerror(error));
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

QString SendReport::Describe() const
{
    if (via.address == 0)
        return QCoreApplication::translate("Network", "%1: no IPv4 address").arg(via.name);
    return error == 0 ? QCoreApplication::translate("Network", "%1: sent").arg(via.Describe())
                      : QStringLiteral("%1: %2").arg(via.name, ErrorText(error));
}

int SendOutOfEach(DatagramSocket& socket, const void* data, int length, const QList<NetInterface>& via,
                  QStringList& report, int* usable)
{
    int best = -1;
    int tried = 0;
    for (const NetInterface& out : via) {
        SendReport sent{out, 0};
        if (out.address != 0) {
            ++tried;
            const int bytes = socket.SendVia(data, length, out.index);
            sent.error = bytes < 0 ? socket.LastSendError() : 0;
            best = std::max(best, bytes);
        }
        report << sent.Describe();
    }
    if (usable != nullptr)
        *usable = tried;
    return best;
}
