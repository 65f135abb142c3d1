#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// One IPv4 address of an interface and the network it opens.
struct NetAddress final
{
    std::uint32_t address = 0;  // host order
    int prefixLength = 0;

    // "10.1.2.3/24"
    QString Describe() const;
    // Whether `ipv4` (host order) lies in this address's network.
    bool Contains(std::uint32_t ipv4) const;
};

// One interface the PC is attached to, as the system reports it now.
struct NetInterface final
{
    QString name;                // the system's name ("eth0", on Windows "ethernet_32769")
    QString shownName;           // the name users see ("Ethernet 2"); the same as `name` on Linux
    int index = 0;               // the system's interface index
    QList<NetAddress> addresses; // every IPv4 address, in the system's order
    bool canBroadcast = false;
    bool canMulticast = false;
    bool isLoopback = false;

    bool HasAddress() const { return !addresses.isEmpty(); }
    // Whether `wanted` (from the settings or the command line) names it: its
    // name or the name users see, in any case.
    bool Named(const QString& wanted) const;
    // "nv0", or both names where they differ: "ethernet_32769 (Ethernet 2)".
    QString Label() const;
    // "nv0 10.1.2.3/24", "nv0 10.1.2.3/24, 10.9.0.1/16", or "nv0" without an address.
    QString Describe() const;
    // Whether `ipv4` (host order) lies in the network of any of its addresses.
    bool Contains(std::uint32_t ipv4) const;
};

// What the datagrams sent to a group or to the broadcast address go out of.
enum class NetPurpose { Broadcast, Multicast };

// The interfaces that are up and running, not loopback, hold an IPv4 address
// and can do `purpose`. Read afresh at every call, so a cable plugged in or a
// VPN brought up is seen at the next query. With `pinned` set, only the
// interface it names (NetInterface::Named), when that qualifies.
QList<NetInterface> UsableInterfaces(NetPurpose purpose, const QString& pinned = QString());

// The same, but also the interfaces that are up without an IPv4 address
// (no addresses). For the diagnostics of a query pass.
QList<NetInterface> CandidateInterfaces(NetPurpose purpose, const QString& pinned = QString());

// Every interface that is up with an IPv4 address, loopback included: the
// networks an answer may come from.
QList<NetInterface> AttachedInterfaces();

// The network a destination address from the settings names, for the
// answers it may bring: a directed broadcast a.b.c.255 its /24, a.b.255.255
// its /16, a.255.255.255 its /8; a plain address that host alone (/32). The
// broadcast address 255.255.255.255, a group or 0 name none (address 0).
NetAddress NetworkNamedBy(std::uint32_t destination);

// How one datagram of a query went out: "nv0 10.1.2.3/24: sent" or
// "wlan0: network unreachable".
struct SendReport final
{
    NetInterface via;
    // The source address it was sent from; none when the system chose it.
    NetAddress from;
    int error = 0;  // errno of the send, 0 when sent

    QString Describe() const;
};

// Plain lower-case reason for an errno value, as in "network unreachable".
QString ErrorText(int error);

class DatagramSender;

// A broadcast query goes out once from each address (an exchange answers the
// address it was asked from, and only one in its own network hears it);
// a multicast request once out of each interface, from its first address.
enum class SendFrom { EachAddress, EachInterface };

// One datagram out of each interface of `via` that has an address (or from
// each of its addresses), a line of `report` for every datagram and every
// interface without an address. Every datagram names its interface and the
// source address it goes from. Returns the longest send, or -1 when none
// went out; `usable` gets how many interfaces could be tried.
int SendOutOfEach(DatagramSender& socket, const void* data, int length, const QList<NetInterface>& via,
                  SendFrom from, QStringList& report, int* usable);

// Every IPv4 address of `interfaces`, host order.
std::vector<std::uint32_t> AddressesOf(const QList<NetInterface>& interfaces);
