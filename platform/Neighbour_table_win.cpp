#include "Neighbour_table.h"

#include <winsock2.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>
#include <netioapi.h>

namespace NeighbourTable {

// GetIpNetTable2 lists the neighbour table with each entry's state; an entry
// still being resolved or found unreachable holds no address worth a look.
Entry LookUp(std::uint32_t ipv4, int interfaceIndex)
{
    MIB_IPNET_TABLE2* table = nullptr;
    if (::GetIpNetTable2(AF_INET, &table) != NO_ERROR || table == nullptr)
        return {};
    Entry entry;
    for (ULONG i = 0; i < table->NumEntries && !entry.found; ++i) {
        const MIB_IPNET_ROW2& row = table->Table[i];
        if (row.Address.si_family != AF_INET || ntohl(row.Address.Ipv4.sin_addr.s_addr) != ipv4)
            continue;
        if (interfaceIndex != 0 && row.InterfaceIndex != static_cast<NET_IFINDEX>(interfaceIndex))
            continue;
        if (row.State == NlnsUnreachable || row.State == NlnsIncomplete || row.PhysicalAddressLength != 6)
            continue;
        QByteArray mac;
        for (ULONG b = 0; b < 6; ++b) {
            if (b > 0)
                mac += ':';
            mac += QByteArray::number(row.PhysicalAddress[b], 16).rightJustified(2, '0');
        }
        entry = {true, mac};
    }
    ::FreeMibTable(table);
    return entry;
}

} // namespace NeighbourTable
