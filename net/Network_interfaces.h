#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// One IPv4 network the PC is attached to, as the system reports it now.
struct NetInterface final
{
    QString name;
    int index = 0;               // the system's interface index
    std::uint32_t address = 0;   // first IPv4 address, host order
    int prefixLength = 0;
    bool canBroadcast = false;
    bool canMulticast = false;

    // "nv0 10.1.2.3/24"
    QString Describe() const;
    // Whether `ipv4` (host order) lies in this interface's subnet.
    bool Contains(std::uint32_t ipv4) const;
};

// What the datagrams sent to a group or to the broadcast address go out of.
enum class NetPurpose { Broadcast, Multicast };

// The interfaces that are up and running, not loopback, hold an IPv4 address
// and can do `purpose`. Read afresh at every call, so a cable plugged in or a
// VPN brought up is seen at the next query. With `pinned` set, only the
// interface of that name (when it qualifies).
QList<NetInterface> UsableInterfaces(NetPurpose purpose, const QString& pinned = QString());

// The same, but also the interfaces that are up without an IPv4 address;
// they get address 0. For the diagnostics of a query pass.
QList<NetInterface> CandidateInterfaces(NetPurpose purpose, const QString& pinned = QString());

// How one datagram of a query went out: "nv0 10.1.2.3/24: sent" or
// "wlan0: network unreachable".
struct SendReport final
{
    NetInterface via;
    int error = 0;  // errno of the send, 0 when sent

    QString Describe() const;
};

// Plain lower-case reason for an errno value, as in "network unreachable".
QString ErrorText(int error);

class DatagramSocket;

// One datagram out of each interface of `via` that has an address, a line of
// `report` for every interface. Returns the longest send, or -1 when none
// went out; `usable` gets how many interfaces could be tried.
int SendOutOfEach(DatagramSocket& socket, const void* data, int length, const QList<NetInterface>& via,
                  QStringList& report, int* usable);
