#pragma once

#include <QByteArray>

#include <cstdint>

namespace NeighbourTable {

// What this PC's neighbour table (ARP cache) says about an IPv4 address on
// the local network: the hardware address frames for it go to. A device can
// claim any MAC text in its answers; the table holds the address its frames
// actually came from.
struct Entry final
{
    bool found = false;
    QByteArray mac;  // "aa:bb:cc:dd:ee:ff", lower case
};

// The complete entry for `ipv4` (host order) on interface `interfaceIndex`
// (0: on any interface). Not found for loopback, for an address this PC has
// not talked to, and for one still being resolved.
Entry LookUp(std::uint32_t ipv4, int interfaceIndex);

} // namespace NeighbourTable
