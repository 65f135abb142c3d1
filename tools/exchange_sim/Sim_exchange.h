#pragma once

#include <QByteArray>
#include <QString>

#include <netinet/in.h>

// One simulated exchange: what it answers to discovery and where from.
struct SimExchange final
{
    QByteArray name;     // as typed; the reply pads or cuts it to 15 bytes
    QByteArray mac;      // 17 characters
    in_addr address{};   // replies leave from this loopback address
    bool answering = true;
    // Where it is on its way through an update: a restart takes it to its
    // boot loader, Run back to its program. Only the program answers
    // discovery.
    enum class Running { Program, Loader, Starting };
    Running running = Running::Program;

    // Name blank-padded to 15 bytes, CR LF, MAC: what a real exchange sends.
    QByteArray DiscoveryReply() const
    {
        QByteArray reply = name.left(15).leftJustified(15, ' ');
        reply += "\r\n";
        reply += mac.left(17);
        return reply;
    }
};
