#pragma once

#include <QString>

#include <cstdint>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#endif

// The plain sockets the tool needs, as each system gives them: non-blocking
// IPv4 UDP with the interface a datagram came in on and sending out of one
// chosen interface, and a non-blocking TCP connection. Errors are the
// system's own codes (errno, or Winsock's), read with LastError and named
// with ErrorText.
namespace sock {

// A socket: a descriptor, or a Winsock SOCKET. Never negative when open.
using Handle = std::intptr_t;
inline constexpr Handle kNone = -1;
// The error a call on a socket that is not open reports.
#ifdef _WIN32
inline constexpr int kNotOpen = WSAENOTSOCK;
#else
inline constexpr int kNotOpen = EBADF;
#endif

// A UDP socket, non-blocking, not inherited by child processes, that reports
// the arrival interface of what it receives. kNone on failure.
Handle OpenDatagram();
// A TCP socket, non-blocking and not inherited. kNone on failure.
Handle OpenStream();
void Close(Handle socket);

bool SetOption(Handle socket, int level, int name, int value);
bool AllowBroadcast(Handle socket);
// Asks for a receive buffer of `bytes`, beyond the usual cap where the
// system lets us.
void WidenReceiveBuffer(Handle socket, int bytes);
bool Bind(Handle socket, const sockaddr_in& local);
bool LocalAddress(Handle socket, sockaddr_in* local);

// One datagram to `to`, without waiting: bytes sent or -1.
long SendTo(Handle socket, const void* data, int length, const sockaddr_in& to);
// The same, out of interface `interfaceIndex` (0: the routing table's
// choice) from `sourceAddress` (host order; 0: the system's choice).
long SendVia(Handle socket, const void* data, int length, const sockaddr_in& to, int interfaceIndex,
             std::uint32_t sourceAddress);
// One datagram without waiting: its length, or -1 (LastError tells whether
// nothing was waiting). A datagram longer than `capacity` is consumed whole;
// `tooLong` is then set and -1 returned. `arrivedOn` gets the index of the
// interface it came in on (0 when the system did not say).
long ReceiveFrom(Handle socket, void* buffer, int capacity, sockaddr_in* from, int* arrivedOn, bool* tooLong);

// Resolves an IPv4 host name or dotted address.
bool Resolve(const QString& host, std::uint16_t port, sockaddr_in* address);
// Starts connecting: 1 connected, 0 still going, -1 failed.
int Connect(Handle socket, const sockaddr_in& to);
// After Connect gave 0: 1 connected, 0 still going, -1 failed.
int ConnectResult(Handle socket);
// Stream data without waiting (and never a signal for a closed peer):
// bytes moved, 0 from Receive when the peer closed, -1 on error.
long Send(Handle socket, const void* data, int length);
long Receive(Handle socket, void* buffer, int capacity);

// The code of the latest failed call on this thread.
int LastError();
bool WouldBlock(int error);
// The chosen interface is gone (unplugged, disabled).
bool NoSuchInterface(int error);
// Plain lower-case reason, as in "network is unreachable".
QString ErrorText(int error);

} // namespace sock
