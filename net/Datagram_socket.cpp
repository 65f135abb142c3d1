/*
 * Carries UDP datagrams between one fixed destination and either a single routed socket or one
 * socket per local address, all kept in sockets_. Open resets the options and starts routed, so
 * BindLocal, AllowBroadcast and WidenReceiveBuffer belong after it; UseAddressSockets then
 * switches modes by closing what is open. Send needs the routed socket, SendVia needs address mode
 * and opens sockets on demand. Options are stored as well as applied, so a socket opened later
 * catches up. A wake-up records its handle in ready_, and the next Receive starts from that
 * socket.
 */
#include "Datagram_socket.h"

#include <QSocketNotifier>

#include <algorithm>
#include <array>

// The vector holds these by pointer, so a Bound keeps its place in memory while sockets_ grows or
// shrinks; the pointers Find and OpenAddress hand out count on that. Destroying one does not close
// its handle: CloseAt does.
struct DatagramSocket::Bound final
{
    std::uint32_t address = 0;  // 0: the routed socket
    int interfaceIndex = 0;     // the interface that holds the address, as last sent out of
    sock::Handle handle = sock::kNone;
    bool fellBack = false;      // did not get the wanted port
    std::unique_ptr<QSocketNotifier> notifier;
};

DatagramSocket::DatagramSocket() = default;

DatagramSocket::~DatagramSocket()
{
    Close();
}

// Reopening drops the port and options of the previous run, but not the Watch callback or the
// pause: the new socket is watched again through WatchOne.
bool DatagramSocket::Open(const QString& address, std::uint16_t port)
{
    Close();
    destination_ = {0, port};
    if (!sock::ParseIpv4(address, &destination_.address))
        return false;
    addressMode_ = false;
    wantedPort_ = 0;
    portWanted_ = false;
    broadcast_ = false;
    receiveBuffer_ = 0;
    open_ = OpenRouted();
    return open_;
}

bool DatagramSocket::OpenRouted()
{
    const sock::Handle handle = sock::OpenDatagram();
    if (handle == sock::kNone)
        return false;
    auto socket = std::make_unique<Bound>();
    socket->handle = handle;
    if (broadcast_)
        sock::AllowBroadcast(handle);
    if (receiveBuffer_ > 0)
        sock::WidenReceiveBuffer(handle, receiveBuffer_);
    routed_ = handle;
    sockets_.push_back(std::move(socket));
    WatchOne(*sockets_.back());
    return true;
}

void DatagramSocket::Close()
{
    CloseAll();
    open_ = false;
    addressMode_ = false;
}

void DatagramSocket::CloseAll()
{
    while (!sockets_.empty())
        CloseAt(sockets_.size() - 1);
    routed_ = sock::kNone;
}

void DatagramSocket::CloseAt(std::size_t i)
{
    std::unique_ptr<Bound> socket = std::move(sockets_[i]);
    sockets_.erase(sockets_.begin() + static_cast<std::ptrdiff_t>(i));
    if (socket->notifier) {
        // Its wake-up may be the one running now.
        socket->notifier->setEnabled(false);
        socket->notifier.release()->deleteLater();
    }
    // The system may give the same handle value to a later socket, so no stale copy may stay
    // behind.
    if (socket->handle == ready_)
        ready_ = sock::kNone;
    if (socket->handle == routed_)
        routed_ = sock::kNone;
    sock::Close(socket->handle);
}

std::vector<sock::Handle> DatagramSocket::Descriptors() const
{
    std::vector<sock::Handle> all;
    for (const auto& s : sockets_)
        all.push_back(s->handle);
    return all;
}

bool DatagramSocket::AllowBroadcast()
{
    broadcast_ = true;
    bool all = open_;
    // The call stands left of the && so that one refusal does not keep the remaining sockets from
    // being asked.
    for (const auto& s : sockets_)
        all = sock::AllowBroadcast(s->handle) && all;
    return all;
}

void DatagramSocket::WidenReceiveBuffer(int bytes)
{
    receiveBuffer_ = bytes;
    for (const auto& s : sockets_)
        sock::WidenReceiveBuffer(s->handle, bytes);
}

bool DatagramSocket::BindLocal(std::uint16_t wanted)
{
    if (!open_)
        return false;
    wantedPort_ = wanted;
    portWanted_ = true;
    if (addressMode_)
        return true;  // each address socket binds as it opens
    if (routed_ == sock::kNone)
        return false;
    // With port 5000 taken, for example, this fails, the retry below takes a free port, and
    // LocalPortFellBack notices by comparing LocalPort with wantedPort_. With 0 wanted a retry
    // would only ask the same again.
    if (sock::BindAny(routed_, wanted))
        return true;
    if (wanted == 0)
        return false;
    return sock::BindAny(routed_, 0);
}

std::uint16_t DatagramSocket::LocalPort() const
{
    if (!addressMode_)
        return sock::LocalPort(routed_);
    for (const auto& s : sockets_) {
        if (s->fellBack)
            return sock::LocalPort(s->handle);
    }
    return sockets_.empty() ? wantedPort_ : sock::LocalPort(sockets_.front()->handle);
}

bool DatagramSocket::LocalPortFellBack() const
{
    if (!addressMode_)
        return wantedPort_ != 0 && LocalPort() != wantedPort_;
    return std::any_of(sockets_.begin(), sockets_.end(), [](const auto& s) { return s->fellBack; });
}

void DatagramSocket::UseAddressSockets(bool on)
{
    if (!open_ || on == addressMode_)
        return;
    CloseAll();
    addressMode_ = on;
    // Back in routed mode the earlier BindLocal is repeated on the new socket, with a free port as
    // second choice. Without such a call the socket is left unbound here.
    if (!on && OpenRouted() && portWanted_ && !sock::BindAny(routed_, wantedPort_) && wantedPort_ != 0)
        sock::BindAny(routed_, 0);
}

void DatagramSocket::PrepareAddresses(const std::vector<std::uint32_t>& addresses)
{
    if (!addressMode_)
        return;
    for (const std::uint32_t a : addresses) {
        // 0 marks the routed socket, so it cannot stand for an address. The interface index stays
        // 0 until SendVia names one.
        if (a != 0 && Find(a) == nullptr)
            OpenAddress(a, 0);
    }
}

void DatagramSocket::KeepAddresses(const std::vector<std::uint32_t>& addresses)
{
    if (!addressMode_)
        return;
    // Counts down because CloseAt erases entry i: with three sockets the loop visits 2, 1, 0, and
    // whatever an erase moves has been visited already.
    for (std::size_t i = sockets_.size(); i-- > 0;) {
        if (std::find(addresses.begin(), addresses.end(), sockets_[i]->address) == addresses.end())
            CloseAt(i);
    }
}

DatagramSocket::Bound* DatagramSocket::Find(std::uint32_t address)
{
    for (const auto& s : sockets_) {
        if (s->address == address)
            return s.get();
    }
    return nullptr;
}

DatagramSocket::Bound* DatagramSocket::OpenAddress(std::uint32_t address, int interfaceIndex)
{
    const sock::Handle handle = sock::OpenDatagram();
    if (handle == sock::kNone)
        return nullptr;
    // Every address on the same port: the one wanted, or the one the first
    // address got when any would do.
    std::uint16_t port = wantedPort_;
    if (port == 0 && !sockets_.empty())
        port = sock::LocalPort(sockets_.front()->handle);
    bool fellBack = false;
    if (!sock::Bind(handle, {address, port})) {
        const int error = sock::LastError();
        if (port == 0 || !sock::Bind(handle, {address, 0})) {
            sock::Close(handle);
            lastSendError_ = port == 0 ? error : sock::LastError();
            return nullptr;
        }
        // Stays false when any port would do: if the first socket got 50123 and this address could
        // not have it, no wanted port was refused.
        fellBack = wantedPort_ != 0;
    }
    if (broadcast_)
        sock::AllowBroadcast(handle);
    if (receiveBuffer_ > 0)
        sock::WidenReceiveBuffer(handle, receiveBuffer_);
    sock::SetMulticastInterface(handle, address);
    auto socket = std::make_unique<Bound>();
    socket->address = address;
    socket->interfaceIndex = interfaceIndex;
    socket->handle = handle;
    socket->fellBack = fellBack;
    sockets_.push_back(std::move(socket));
    WatchOne(*sockets_.back());
    return sockets_.back().get();
}

std::uint32_t DatagramSocket::DestinationAddress() const
{
    return destination_.address;
}

int DatagramSocket::Send(const void* data, int length)
{
    // Set ahead so that an early return carries a reason; the real result replaces it after the
    // send.
    lastSendError_ = sock::NotOpenError();
    if (routed_ == sock::kNone || length < 0)
        return -1;
    const long sent = sock::SendTo(routed_, data, length, destination_);
    lastSendError_ = sent < 0 ? sock::LastError() : 0;
    return sent < 0 ? -1 : static_cast<int>(sent);
}

int DatagramSocket::SendVia(const void* data, int length, int interfaceIndex, std::uint32_t sourceAddress)
{
    lastSendError_ = sock::NotOpenError();
    if (!open_ || !addressMode_ || length < 0 || interfaceIndex <= 0 || sourceAddress == 0)
        return -1;
    Bound* socket = Find(sourceAddress);
    if (socket == nullptr && (socket = OpenAddress(sourceAddress, interfaceIndex)) == nullptr)
        return -1;  // the address is gone, or no socket: lastSendError_ says why
    // ReceiveOn falls back on this index when the system reports none, so it follows the latest
    // send.
    socket->interfaceIndex = interfaceIndex;
    const long sent = sock::SendVia(socket->handle, data, length, destination_, interfaceIndex, sourceAddress);
    lastSendError_ = sent < 0 ? sock::LastError() : 0;
    // A socket whose address went away stays useless on some systems even
    // when the address comes back: the next send opens a fresh one.
    if (sent < 0 && sock::NoSuchInterface(lastSendError_))
        CloseAt(static_cast<std::size_t>(std::find_if(sockets_.begin(), sockets_.end(),
                                                      [socket](const auto& s) { return s.get() == socket; })
                                         - sockets_.begin()));
    return sent < 0 ? -1 : static_cast<int>(sent);
}

// A 0 from here is ambiguous: an empty datagram or nothing waiting. lastWouldBlock_ tells them
// apart, and Receive must clear it before each call because the success and too-long paths leave
// it alone. The optional outputs are written only when a datagram was taken.
int DatagramSocket::ReceiveOn(Bound& socket, void* buffer, int capacity, sock::Endpoint* from, int* arrivedOn,
                              std::uint32_t* arrivedAt)
{
    sock::Endpoint sender{};
    int interfaceIndex = 0;
    bool tooLong = false;
    const long got = sock::ReceiveFrom(socket.handle, buffer, capacity, &sender, &interfaceIndex, &tooLong);
    if (got < 0) {
        if (tooLong)
            return -1;
        lastWouldBlock_ = sock::WouldBlock(sock::LastError());
        return lastWouldBlock_ ? 0 : -1;
    }
    if (from != nullptr)
        *from = sender;
    // Where the system does not say, the interface that holds the address
    // the datagram was sent to.
    if (arrivedOn != nullptr)
        *arrivedOn = interfaceIndex != 0 ? interfaceIndex : socket.interfaceIndex;
    if (arrivedAt != nullptr)
        *arrivedAt = socket.address;
    return static_cast<int>(got);
}

int DatagramSocket::Receive(void* buffer, int capacity, sock::Endpoint* from, int* arrivedOn,
                            std::uint32_t* arrivedAt)
{
    lastWouldBlock_ = false;
    if (sockets_.empty() || capacity < 0)
        return -1;
    // The socket that woke us first (Windows wakes a socket again only once
    // it has been read), then the others in turn so none starves.
    const std::size_t n = sockets_.size();
    // The remainder keeps the start in range after sockets have closed: nextRead_ 3 with two
    // sockets left starts at 1.
    std::size_t first = nextRead_ % n;
    for (std::size_t i = 0; i < n; ++i) {
        if (sockets_[i]->handle == ready_)
            first = i;
    }
    // Used once: keeping it would favour this socket on every later Receive.
    ready_ = sock::kNone;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = (first + k) % n;
        lastWouldBlock_ = false;
        const int got = ReceiveOn(*sockets_[i], buffer, capacity, from, arrivedOn, arrivedAt);
        // Only a socket with nothing waiting passes the turn on; an empty datagram or an error
        // ends the search as a result of its own. Starting at 2 of three sockets, the order is 2,
        // 0, 1.
        if (got == 0 && lastWouldBlock_)
            continue;
        nextRead_ = i + 1;
        return got;
    }
    lastWouldBlock_ = true;
    return 0;
}

bool DatagramSocket::WaitReadable(int ms) const
{
    // Called once a datagram while programming: no allocation.
    std::array<sock::Handle, 16> all{};
    int n = 0;
    for (const auto& s : sockets_) {
        if (n < static_cast<int>(all.size()))
            all[static_cast<std::size_t>(n++)] = s->handle;
    }
    return sock::WaitReadable(all.data(), n, ms);
}

void DatagramSocket::Watch(std::function<void()> readable)
{
    readable_ = std::move(readable);
    for (const auto& s : sockets_) {
        // The notifier may be the one whose callback asked to stop, so its deletion is left to the
        // event loop. Swapping one callback for another keeps the notifiers, as they read
        // readable_ at each wake-up.
        if (!readable_ && s->notifier) {
            s->notifier->setEnabled(false);
            s->notifier.release()->deleteLater();
        } else if (readable_ && !s->notifier) {
            WatchOne(*s);
        }
    }
}

void DatagramSocket::WatchOne(Bound& socket)
{
    if (!readable_ || socket.notifier)
        return;
    socket.notifier = std::make_unique<QSocketNotifier>(socket.handle, QSocketNotifier::Read);
    socket.notifier->setEnabled(!paused_);
    const sock::Handle handle = socket.handle;
    QObject::connect(socket.notifier.get(), &QSocketNotifier::activated, [this, handle] {
        ready_ = handle;
        // A copy: the call may stop the watch and drop the original.
        const std::function<void()> call = readable_;
        if (call && !paused_)
            call();
    });
}

void DatagramSocket::PauseWatch(bool paused)
{
    // Remembered for sockets opened during the pause: WatchOne creates their notifiers disabled.
    paused_ = paused;
    for (const auto& s : sockets_) {
        if (s->notifier)
            s->notifier->setEnabled(!paused);
    }
}
