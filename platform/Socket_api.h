#pragma once

#include <QString>

#include <cstdint>

// The plain sockets the tool needs, as each system gives them: non-blocking
// IPv4 UDP with the interface a datagram came in on and sending out of one
// chosen interface, and a non-blocking TCP connection. Errors are the
// system's own codes (errno, or Winsock's), read with LastError and named
// with ErrorText. No system header leaks out of here (Windows' would bring
// its macros into every window).
namespace sock {

// An IPv4 address and port, both in host order.
struct Endpoint final
{
    std::uint32_t address = 0;
    std::uint16_t port = 0;
};


// A socket: a descriptor, or a Winsock SOCKET. Never negative when open.
using Handle = std::intptr_t;
inline constexpr Handle kNone = -1;

// A UDP socket, non-blocking, not inherited by child processes, that reports
// the arrival interface of what it receives. kNone on failure.
Handle OpenDatagram();
// A TCP socket, non-blocking and not inherited. kNone on failure.
Handle OpenStream();
void Close(Handle socket);

bool AllowBroadcast(Handle socket);
// Asks for a receive buffer of `bytes`, beyond the usual cap where the
// system lets us.
void WidenReceiveBuffer(Handle socket, int bytes);
// Binds to `local` (address 0: every local address; port 0: one the
// system picks). A fixed port is taken exclusively where the system lets a
// later program bind the same port on a more specific address and take
// our datagrams (Windows).
bool Bind(Handle socket, const Endpoint& local);
bool BindAny(Handle socket, std::uint16_t port);
std::uint16_t LocalPort(Handle socket);
// Groups are sent to out of the interface that holds `address` (host order).
bool SetMulticastInterface(Handle socket, std::uint32_t address);

// One datagram to `to`, without waiting: bytes sent or -1.
long SendTo(Handle socket, const void* data, int length, const Endpoint& to);
// The same, out of interface `interfaceIndex` from `sourceAddress` (host
// order): the address the socket is bound to, one of that interface's.
// Both are required (Windows takes the address as the datagram's source
// whenever an interface is named, 0 included); -1 without sending when
// either is 0.
long SendVia(Handle socket, const void* data, int length, const Endpoint& to, int interfaceIndex,
             std::uint32_t sourceAddress);
// One datagram without waiting: its length, or -1 (LastError tells whether
// nothing was waiting). A datagram longer than `capacity` is consumed whole;
// `tooLong` is then set and -1 returned. `arrivedOn` gets the index of the
// interface it came in on (0 when the system did not say).
long ReceiveFrom(Handle socket, void* buffer, int capacity, Endpoint* from, int* arrivedOn, bool* tooLong);
// Waits up to `ms` milliseconds for a datagram on any of the `count`
// sockets: true once one waits, false when none came (or on an error).
bool WaitReadable(const Handle* sockets, int count, int ms);

// A dotted IPv4 address, host order; false when `text` is not one.
bool ParseIpv4(const QString& text, std::uint32_t* address);
// Resolves an IPv4 host name or dotted address.
bool Resolve(const QString& host, std::uint16_t port, Endpoint* address);
// Starts connecting: 1 connected, 0 still going, -1 failed.
int Connect(Handle socket, const Endpoint& to);
// After Connect gave 0: 1 connected, 0 still going, -1 failed.
int ConnectResult(Handle socket);
// Stream data without waiting (and never a signal for a closed peer):
// bytes moved, 0 from Receive when the peer closed, -1 on error.
long Send(Handle socket, const void* data, int length);
long Receive(Handle socket, void* buffer, int capacity);

// The code of the latest failed call on this thread.
int LastError();
// The code a call on a socket that is not open gives.
int NotOpenError();
bool WouldBlock(int error);
// The chosen interface is gone (unplugged, disabled).
bool NoSuchInterface(int error);
// Plain lower-case reason, as in "network is unreachable".
QString ErrorText(int error);

} // namespace sock
