#pragma once

#include "Discovery_service.h"
#include "Lista_urzadzen.h"
#include "Settings.h"
#include "Tick_clock.h"
#include "Udp_broadcast.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class UdpBootLoader;
class UpdateLinks;

// The network side every command shares: opening the two datagram sockets
// the way the settings say, and telling the user where queries went and
// which local ports a firewall has to let answers in on.

// --verbose: print where each query went.
void SetVerbose(bool on);
bool Verbose();

// Opens the discovery socket; an empty text, or why it could not be opened.
// Says so on standard error when the fixed local port was taken.
QString OpenDiscoverySocket(const Settings& settings, UdpBroadcast& socket);
QString OpenBootLoaderSocket(const Settings& settings, UpdateLinks& links);

// With --verbose, one line per interface of the latest query on standard
// error, under `what` ("discovery query", "boot-loader query").
void PrintSendReport(const QString& what, const QStringList& lines);

// No interface to send on: the reason for the failure message.
QString NoNetworkText(const Settings& settings);

// "answers come back to UDP port 30303; a firewall must let them in ..."
QString DiscoveryPortHint(const UdpBroadcast& socket);
QString BootLoaderPortHint(const UdpBootLoader& socket);

// Discovery as the commands run it: the socket opened the way the settings
// say, a DiscoveryService whose first query goes out as soon as it starts
// and, with --verbose, where each query went. The device list is its own, or
// one another part reads too (the update flow finding its exchange again).
// What the replies mean is the command's business: it connects the rest.
class CliDiscovery final
{
    Q_DISABLE_COPY_MOVE(CliDiscovery)

public:
    explicit CliDiscovery(const Settings& settings);
    CliDiscovery(const Settings& settings, ListaUrzadzen& sharedList, const TickClock& sharedClock);

    // Opens the socket and readies the service; asks again every
    // `queryIntervalMs` when given. An empty text, or why the socket could
    // not be opened.
    QString Open(std::optional<std::uint32_t> queryIntervalMs = std::nullopt);

    // Why nothing answered: no network, or which port answers come back to.
    QString WhyNothing() const;

private:
    const Settings& settings_;
    SystemTickClock ownClock_;
    std::optional<ListaUrzadzen> ownList_;
    const TickClock& clock_;
    QSet<QString> droppedSenders_;  // since the latest query

public:
    UdpBroadcast socket;
    ListaUrzadzen& list;
    DiscoveryService service;
};
