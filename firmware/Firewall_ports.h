#pragma once

#include <QString>

class UdpBroadcast;
class UdpBootLoader;

// For the firewall notice: the local UDP ports the exchange's answers come
// back to, and a word when a fixed port was taken by another program.
QString FirewallPortsText(const UdpBroadcast& discovery, const UdpBootLoader& bootLoader);
