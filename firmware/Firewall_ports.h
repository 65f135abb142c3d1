#pragma once

#include <QString>
#include <QStringList>

class UdpBroadcast;
class UdpBootLoader;

// For the firewall notice: the local UDP ports the exchange's answers come
// back to, and a word when a fixed port was taken by another program.
QString FirewallPortsText(const UdpBroadcast& discovery, const UdpBootLoader& bootLoader);

// The two netsh commands that let the program at `program` (a native path)
// receive on every network profile, a block rule of its own removed first.
QStringList FirewallRuleCommands(const QString& program);
// Whether this is Windows, where the firewall steps apply.
bool FirewallStepsApply();

// What to do about Windows' own firewall, for the program at `program` (a
// native path): the network's profile, a refused prompt, and the rule a copy
// run from a stick needs, as one netsh command per line. Empty elsewhere.
QString FirewallWindowsStepsText(const QString& program);
// The same on this system, for this program.
QString FirewallStepsHere();
