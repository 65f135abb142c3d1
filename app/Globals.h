#pragma once

#include "Boot_loader_globals.h"
#include "Lista_urzadzen.h"
#include "Tcp_conn.h"
#include "Tick_clock.h"
#include "Udp_boot_loader.h"
#include "Udp_broadcast.h"

#include <QtGlobal>

// The communication objects that live for the whole run: created before the
// main window and destroyed after it. Everything gets them through its
// constructor, so a test builds its own set on a clock it controls.
class Globals final
{
    Q_DISABLE_COPY_MOVE(Globals)

public:
    explicit Globals(const TickClock& clock) : clock(clock), listaUrzadzen(clock) {}

    const TickClock& clock;
    TCP_Conn tcpConn;
    UdpBroadcast udpBroadcast;
    ListaUrzadzen listaUrzadzen;
    UdpBootLoader udpBootLoader;
    BootLoaderState bootLoaderState;
};
