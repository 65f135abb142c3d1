#pragma once

#include "Boot_loader_globals.h"
#include "Datagram_socket.h"
#include "Network_interfaces.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// The boot-loader channel: every request goes to the group address, and the
// loader answers to the socket's local port (fixed by the settings so that a
// firewall rule can name it). The main thread sends on it and reads it
// (`BootLoaderReceiver`).
//
// Until a loader is locked a query goes to the group out of every interface
// that can multicast (or only the one of the exchange that was restarted,
// when that is known, and only the pinned one when the settings pin one); a
// request to a locked loader goes out only of the interface its answers
// arrive on. The request bytes are the same either way. Whatever waits on
// the socket when a request goes out is dropped: nothing that came before a
// request can be its answer.
class UdpBootLoader final
{
public:
    bool Open(const QString& address, std::uint16_t port, std::uint16_t localPort = 0);
    void Close()
    {
        socket_.Close();
        isOpen = false;
    }

    // Sends out of each interface that can multicast, read afresh at every
    // query; `pinned` limits that to one interface by name.
    void SetInterfaces(bool everyInterface, const QString& pinned = QString());
    // The exchange that was just restarted into its loader answered on
    // interface `interfaceIndex` (0: not known; then the one whose network
    // holds `dottedIpv4`, when there is one): until another call, queries go
    // out only of that interface and answers count only from it. KeepTo(0)
    // lifts that (an exchange put into its loader by its own button).
    void KeepTo(int interfaceIndex, const QString& dottedIpv4 = QString());
    int KeptTo() const { return keptTo_; }
    // Whether an answer that came in on interface `arrivedOn` may count: on
    // the interface kept to and on the pinned one, when set. An answer whose
    // interface is not known counts only where none is required.
    bool MayAnswerOn(int arrivedOn) const;

    // One request: bytes sent (the best of all interfaces), or -1.
    int Send(const void* data, int length);
    // One datagram without waiting: its length, 0 when none waits, -1 on any
    // other error. `sender` (optional) gets the sender's IPv4 address in
    // network order, `arrivedOn` (optional) the index of the interface it came
    // in on. A datagram longer than `capacity` is dropped with -1.
    int Receive(void* buffer, int capacity, std::uint32_t* sender = nullptr, int* arrivedOn = nullptr);
    // The locked loader `loaderId` (request bytes 2..3) answered a request on
    // interface `interfaceIndex`: its further requests go out only there,
    // from the local address that answer was sent to (that of the datagram
    // read last, which is the answer while its handler runs).
    // Called for an answer that passed every check, never for any datagram
    // on the port: junk from another network must not steer the requests.
    // An interface outside the pinned or kept one is never remembered.
    void RememberAnswerInterface(std::uint16_t loaderId, int interfaceIndex);
    // Reads and drops every datagram waiting; how many.
    int DropWaiting();
    // The same with the local address given.
    void RememberAnswerPlace(std::uint16_t loaderId, int interfaceIndex, std::uint32_t localAddress);
    // The sends out of chosen interfaces go through `sender` (nullptr: the
    // socket); tests record them.
    void SendThrough(DatagramSender* sender) { sender_ = sender != nullptr ? sender : &socket_; }

    // Where the latest request went, one line per interface.
    QStringList LastSendReport() const;
    // The latest query found no interface to go out of.
    bool NoNetwork() const;

    std::uint16_t LocalPort() const { return socket_.LocalPort(); }
    std::uint16_t WantedLocalPort() const { return socket_.WantedLocalPort(); }
    bool LocalPortFellBack() const { return socket_.LocalPortFellBack(); }

    // The routed socket (-1 while requests go out of chosen interfaces), and
    // every socket open now.
    int Descriptor() const { return static_cast<int>(socket_.Descriptor()); }
    std::vector<sock::Handle> Descriptors() const { return socket_.Descriptors(); }
    // `readable` runs whenever a datagram waits (see DatagramSocket::Watch).
    void Watch(std::function<void()> readable) { socket_.Watch(std::move(readable)); }
    void PauseWatch(bool paused) { socket_.PauseWatch(paused); }
    // The last Receive found nothing waiting.
    bool LastReceiveWouldBlock() const { return socket_.LastReceiveWouldBlock(); }
    // Waits up to `ms` milliseconds for a datagram: true once one waits.
    bool WaitReadable(int ms) const { return socket_.WaitReadable(ms); }
    // Requests handed to Send so far (each call counts once).
    std::uint64_t SendCount() const { return sendCount_; }
    bool isOpen = false;

private:
    // Identifier bytes 2..3 of a request, or 10..11 of an answer, as one number.
    static std::uint16_t LoaderIdAt(const void* data, int length, int offset);

    // Where a locked loader answered: the interface, and our address there.
    struct Place final
    {
        int index = 0;
        std::uint32_t local = 0;  // host order
    };

    DatagramSocket socket_;
    DatagramSender* sender_ = &socket_;
    Place latest_;  // where the datagram read last came in
    bool everyInterface_ = false;
    QString pinned_;
    int keptTo_ = 0;
    std::map<std::uint16_t, Place> answeredOn_;  // loader id -> where its latest answer came in
    QStringList lastReport_;
    bool noNetwork_ = false;
    std::uint64_t sendCount_ = 0;
};

// Reads the boot loader's answers on the thread that handles them, the main
// thread: a socket notifier wakes it when a datagram waits, and each datagram
// is read, judged and handled before the next one is read. Only the answer to
// the most recent request passes (its sequence number, bytes 4..5); it goes
// into the reply buffer with a zero after it and the handler runs at once.
// The handler sends the next request, so the next datagram is judged against
// that one. When it did, the answer is looked for at once and waited for
// briefly, so a quick loader is served without a wake-up per answer; a
// wake-up reads for at most kReadOnForMs, and nothing wakes while none comes.
class BootLoaderReceiver final
{
    Q_DISABLE_COPY_MOVE(BootLoaderReceiver)

public:
    // `handler` runs for every accepted reply, on the thread that calls
    // Start(), as long as `context` (on that thread too) lives.
    BootLoaderReceiver(UdpBootLoader& socket, BootLoaderState& state, QObject* context, std::function<void()> handler);
    ~BootLoaderReceiver();

    // Starts watching the socket, which must be open; Stop ends that, and no
    // handler starts after it. Both may be called again.
    void Start();
    void Stop();

    // The acceptance test: `datagram` (`length` bytes from `sender`, network
    // order, in on interface `arrivedOn`) answers the latest request; it is
    // then in the reply buffer.
    static bool Accept(BootLoaderState& state, const std::uint8_t* datagram, int length, std::uint32_t sender,
                       int arrivedOn = 0);

    // How long an answer is waited for after the handler sent a request,
    // how long one wake-up may go on reading, and how many wake-ups do not
    // wait after a wait saw nothing.
    static constexpr int kNearAnswerMs = 2;
    static constexpr int kReadOnForMs = 20;
    static constexpr int kSkipAfterMiss = 16;

private:
    // What a handler still running may need after this object has gone.
    struct Shared final
    {
        std::function<void()> handler;
        bool alive = true;
        bool handling = false;
    };

    void ReadOne();
    // Reads one datagram and runs the handler when it is accepted.
    enum class Read { Nothing, Dropped, Handled };
    Read HandleOne(Shared& shared);

    UdpBootLoader& socket_;
    BootLoaderState& state_;
    QPointer<QObject> context_;
    std::shared_ptr<Shared> shared_;
    bool watching_ = false;
    int skipNearWaits_ = 0;
    std::array<std::uint8_t, 256> buffer_{};
};
