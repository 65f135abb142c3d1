#pragma once

#include "Settings.h"

#include <QString>
#include <QStringList>

class UdpBroadcast;
class UdpBootLoader;

// The network side every command shares: opening the two datagram sockets
// the way the settings say, and telling the user where queries went and
// which local ports a firewall has to let answers in on.

// --verbose: print where each query went.
void SetVerbose(bool on);
bool Verbose();

// Opens the discovery socket; an empty text, or why it could not be opened.
// Says so on standard error when the fixed local port was taken.
QString OpenDiscoverySocket(const Settings& settings, UdpBroadcast& socket);
QString OpenBootLoaderSocket(const Settings& settings, UdpBootLoader& socket);

// With --verbose, one line per interface of the latest query on standard
// error, under `what` ("discovery query", "boot-loader query").
void PrintSendReport(const QString& what, const QStringList& lines);

// No interface to send on: the reason for the failure message.
QString NoNetworkText(const Settings& settings);

// "answers come back to UDP port 30303; a firewall must let them in ..."
QString DiscoveryPortHint(const UdpBroadcast& socket);
QString BootLoaderPortHint(const UdpBootLoader& socket);
