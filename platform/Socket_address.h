#pragma once

// The address side of the socket calls, which both systems spell alike:
// shared by Socket_api_posix.cpp and Socket_api_win.cpp, and by nothing else
// (it brings in the system's socket headers).
#include "Socket_api.h"

#include <QByteArray>
#include <QString>

#include <cstring>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

namespace sock::bsd {

inline sockaddr_in ToSystem(const Endpoint& e)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(e.address);
    a.sin_port = htons(e.port);
    return a;
}

inline Endpoint FromSystem(const sockaddr_in& a)
{
    return {ntohl(a.sin_addr.s_addr), ntohs(a.sin_port)};
}

inline bool ParseIpv4(const QString& text, std::uint32_t* address)
{
    in_addr parsed{};
    if (::inet_pton(AF_INET, text.toLatin1().constData(), &parsed) != 1)
        return false;
    *address = ntohl(parsed.s_addr);
    return true;
}

// On Windows only once Winsock has started.
inline bool Resolve(const QString& host, std::uint16_t port, Endpoint* address)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    // A host ending in a digit is a dotted address; anything else is a name.
    if (!host.isEmpty() && host.back().isDigit())
        hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    const QByteArray service = QByteArray::number(port);
    if (::getaddrinfo(host.toLatin1().constData(), service.constData(), &hints, &found) != 0 || found == nullptr)
        return false;
    sockaddr_in resolved{};
    std::memcpy(&resolved, found->ai_addr, sizeof resolved);
    ::freeaddrinfo(found);
    *address = FromSystem(resolved);
    return true;
}

} // namespace sock::bsd
