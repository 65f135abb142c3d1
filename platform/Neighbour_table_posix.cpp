#include "Neighbour_table.h"

#include <QFile>
#include <QList>

#include <net/if.h>

namespace NeighbourTable {

// Linux lists the table in /proc/net/arp:
//   IP address  HW type  Flags  HW address  Mask  Device
// Flags 0x2 marks an entry that is complete. Elsewhere the file is missing
// and nothing is found.
Entry LookUp(std::uint32_t ipv4, int interfaceIndex)
{
    QFile table(QStringLiteral("/proc/net/arp"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    const QByteArray wanted = QByteArray::number(ipv4 >> 24) + '.' + QByteArray::number((ipv4 >> 16) & 0xFF) + '.'
                              + QByteArray::number((ipv4 >> 8) & 0xFF) + '.' + QByteArray::number(ipv4 & 0xFF);
    const QList<QByteArray> lines = table.readAll().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() < 6 || fields[0] != wanted)
            continue;
        bool ok = false;
        const uint flags = fields[2].toUInt(&ok, 16);
        if (!ok || (flags & 0x2) == 0)
            continue;
        if (interfaceIndex != 0 && static_cast<int>(::if_nametoindex(fields[5].constData())) != interfaceIndex)
            continue;
        return {true, fields[3].toLower()};
    }
    return {};
}

} // namespace NeighbourTable
