#include "Udp_boot_loader.h"

#include "Boot_loader_globals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// Answers from many loaders (or a flood) must not grow the table without end.
constexpr std::size_t kRememberedLoaders = 64;
constexpr int kReceiveBuffer = 2 << 20;
// About what the widened queue holds of small datagrams.
constexpr int kMostDroppedAtOnce = 8192;

} // namespace

void UdpBootLoader::SetInterfaces(bool everyInterface, const QString& pinned)
{
    everyInterface_ = everyInterface;
    pinned_ = pinned;
    socket_.UseAddressSockets(everyInterface_ || !pinned_.isEmpty());
    socket_.PrepareAddresses(AddressesOf(UsableInterfaces(NetPurpose::Multicast, pinned_)));
}

bool UdpBootLoader::Open(const QString& address, std::uint16_t port, std::uint16_t localPort)
{
    isOpen = false;
    if (!socket_.Open(address, port))
        return false;
    // Junk sent to the loader's port must not push the loader's answers out
    // of a full queue: the same room as the discovery socket's (on every
    // socket, also those opened later for one address each).
    socket_.WidenReceiveBuffer(kReceiveBuffer);
    // Bound even to a port of the system's choosing: Windows neither sends
    // from nor reads an unbound socket the way the others do.
    isOpen = socket_.BindLocal(localPort);
    return isOpen;
}

void UdpBootLoader::KeepTo(int interfaceIndex, const QString& dottedIpv4)
{
    keptTo_ = std::max(0, interfaceIndex);
    std::uint32_t address = 0;
    if (keptTo_ != 0 || dottedIpv4.isEmpty() || !sock::ParseIpv4(dottedIpv4, &address))
        return;
    for (const NetInterface& i : UsableInterfaces(NetPurpose::Multicast, pinned_)) {
        if (i.Contains(address)) {
            keptTo_ = i.index;
            break;
        }
    }
}

bool UdpBootLoader::MayAnswerOn(int arrivedOn) const
{
    if (keptTo_ != 0 && arrivedOn != keptTo_)
        return false;
    if (pinned_.isEmpty())
        return true;
    const int pin = QNetworkInterface::interfaceIndexFromName(pinned_);
    return pin > 0 && arrivedOn == pin;
}

int UdpBootLoader::DropWaiting()
{
    std::array<std::uint8_t, 256> junk{};
    int dropped = 0;
    // Bounded: a flood must not hold the thread here.
    // A datagram too long for the buffer is dropped with -1, and so is one
    // error the system reports once; an error twice in a row is the socket's
    // own state (unbound before the first send, on some systems).
    int errorsInARow = 0;
    for (int i = 0; socket_.IsOpen() && i < kMostDroppedAtOnce && errorsInARow < 2; ++i) {
        sock::Endpoint from{};
        const int got = socket_.Receive(junk.data(), static_cast<int>(junk.size()), &from);
        if (socket_.LastReceiveWouldBlock())
            break;
        errorsInARow = got < 0 ? errorsInARow + 1 : 0;
        ++dropped;
    }
    return dropped;
}

std::uint16_t UdpBootLoader::LoaderIdAt(const void* data, int length, int offset)
{
    if (length < offset + 2)
        return 0;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return static_cast<std::uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
}

int UdpBootLoader::Send(const void* data, int length)
{
    ++sendCount_;
    DropWaiting();
    lastReport_.clear();
    noNetwork_ = false;
    if (!everyInterface_ && pinned_.isEmpty()) {
        // One datagram, the way the routing table says.
        const int sent = socket_.Send(data, length);
        lastReport_ << (sent < 0 ? ErrorText(socket_.LastSendError()) : QCoreApplication::translate("Network", "sent"));
        return sent;
    }
    // A locked loader (its id is in the request) is talked to only where it
    // answered. That is every chunk of a programming run, so the interfaces
    // are not read again for it unless that one has gone. Before that, the
    // restarted exchange's interface when it is known.
    int only = keptTo_;
    if (const std::uint16_t id = LoaderIdAt(data, length, 2); id != 0) {
        if (const auto found = answeredOn_.find(id); found != answeredOn_.end()) {
            only = found->second.index;
            // From the address its answer came to; where that is not known,
            // the query below goes out of that interface from its own address.
            if (const std::uint32_t local = found->second.local; local != 0) {
                const int sent = sender_->SendVia(data, length, only, local);
                if (sent >= 0 || !sock::NoSuchInterface(sender_->LastSendError())) {
                    const QString via = QNetworkInterface::interfaceNameFromIndex(only);
                    lastReport_ << QStringLiteral("%1 %2: %3")
                                       .arg(via, QHostAddress(local).toString(),
                                            sent < 0 ? ErrorText(sender_->LastSendError())
                                                     : QCoreApplication::translate("Network", "sent"));
                    return sent;
                }
            }
        }
    }
    QList<NetInterface> out = CandidateInterfaces(NetPurpose::Multicast, pinned_);
    if (sender_ == &socket_)
        socket_.KeepAddresses(AddressesOf(out));
    // Never out of another interface, also when that one has gone.
    if (only != 0)
        out.removeIf([&](const NetInterface& i) { return i.index != only; });
    int usable = 0;
    const int best = SendOutOfEach(*sender_, data, length, out, SendFrom::EachInterface, lastReport_, &usable);
    noNetwork_ = usable == 0;
    if (lastReport_.isEmpty() && (!pinned_.isEmpty() || only != 0)) {
        const QString name = only != 0 ? QNetworkInterface::interfaceNameFromIndex(only) : pinned_;
        lastReport_ << QCoreApplication::translate("Network", "%1: not up, or cannot multicast")
                           .arg(name.isEmpty() ? QString::number(only) : name);
    }
    return best;
}

int UdpBootLoader::Receive(void* buffer, int capacity, std::uint32_t* sender, int* arrivedOn)
{
    sock::Endpoint from{};
    int on = 0;
    std::uint32_t at = 0;
    const int got = socket_.Receive(buffer, capacity, &from, &on, &at);
    latest_ = got > 0 ? Place{on, at} : Place{};
    if (got > 0 && sender != nullptr)
        *sender = qToBigEndian(from.address);
    if (arrivedOn != nullptr)
        *arrivedOn = got > 0 ? on : 0;
    return got;
}

void UdpBootLoader::RememberAnswerInterface(std::uint16_t loaderId, int interfaceIndex)
{
    RememberAnswerPlace(loaderId, interfaceIndex, latest_.index == interfaceIndex ? latest_.local : 0);
}

void UdpBootLoader::RememberAnswerPlace(std::uint16_t loaderId, int interfaceIndex, std::uint32_t localAddress)
{
    if (loaderId == 0 || interfaceIndex <= 0 || !MayAnswerOn(interfaceIndex))
        return;
    if (answeredOn_.size() >= kRememberedLoaders && answeredOn_.count(loaderId) == 0)
        answeredOn_.clear();
    answeredOn_[loaderId] = Place{interfaceIndex, localAddress};
}

QStringList UdpBootLoader::LastSendReport() const
{
    return lastReport_;
}

bool UdpBootLoader::NoNetwork() const
{
    return noNetwork_;
}

BootLoaderReceiver::BootLoaderReceiver(UdpBootLoader& socket, BootLoaderState& state, QObject* context,
                                       std::function<void()> handler)
    : socket_(socket),
      state_(state),
      context_(context),
      shared_(std::make_shared<Shared>())
{
    shared_->handler = std::move(handler);
}

BootLoaderReceiver::~BootLoaderReceiver()
{
    Stop();
    shared_->alive = false;
}

void BootLoaderReceiver::Start()
{
    if (watching_ || !socket_.isOpen || context_.isNull())
        return;
    watching_ = true;
    socket_.Watch([this] {
        if (!context_.isNull())
            ReadOne();
    });
}

void BootLoaderReceiver::Stop()
{
    if (!watching_)
        return;
    watching_ = false;
    socket_.Watch({});
    socket_.PauseWatch(false);
}

bool BootLoaderReceiver::Accept(BootLoaderState& state, const std::uint8_t* datagram, int length, std::uint32_t sender,
                                int arrivedOn)
{
    if (length <= kReplySequenceOffset + 1 || length >= static_cast<int>(state.replyBuffer.size()))
        return false;
    if (!state.AcceptsSequence(static_cast<std::uint16_t>(datagram[kReplySequenceOffset] << 8
                                                          | datagram[kReplySequenceOffset + 1])))
        return false;
    std::memcpy(state.replyBuffer.data(), datagram, static_cast<size_t>(length));
    state.replyBuffer[static_cast<size_t>(length)] = 0;
    state.replyLength = length;
    state.replySender = sender;
    state.replyInterface = arrivedOn;
    return true;
}

void BootLoaderReceiver::ReadOne()
{
    const std::shared_ptr<Shared> shared = shared_;
    if (shared->handling) {
        // A handler waits in an event loop of its own: hold the answers back
        // until it returns rather than run a second handler inside it (the
        // notifier would otherwise fire again and again).
        socket_.PauseWatch(true);
        return;
    }
    // The handler usually sends the next request, and its answer is on its
    // way at once: it is waited for here, briefly, rather than through the
    // event loop, whose wake-up costs several system calls a datagram on
    // Windows. Bounded, so that timers and the window keep their turn; after
    // a wait that saw nothing, the next few answers come through the loop
    // (a loader slow to answer, or one served by this very thread).
    QElapsedTimer slice;
    slice.start();
    bool awaiting = false;  // the handler sent a request whose answer is not in yet
    while (slice.elapsed() < kReadOnForMs) {
        const std::uint64_t sent = socket_.SendCount();
        const Read read = HandleOne(*shared);
        if (!shared->alive || !watching_)
            return;
        if (read == Read::Handled) {
            awaiting = socket_.SendCount() != sent;
            if (!awaiting)
                return;
            continue;  // the answer may be in already
        }
        if (read == Read::Dropped)
            continue;
        if (!awaiting || skipNearWaits_ > 0) {
            skipNearWaits_ = std::max(0, skipNearWaits_ - 1);
            return;
        }
        if (!socket_.WaitReadable(kNearAnswerMs)) {
            skipNearWaits_ = kSkipAfterMiss;
            return;
        }
    }
}

BootLoaderReceiver::Read BootLoaderReceiver::HandleOne(Shared& shared)
{
    std::uint32_t sender = 0;
    int arrivedOn = 0;
    const int got = socket_.Receive(buffer_.data(), static_cast<int>(buffer_.size()), &sender, &arrivedOn);
    if (got == 0 && socket_.LastReceiveWouldBlock())
        return Read::Nothing;
    if (got <= 0 || !Accept(state_, buffer_.data(), got, sender, arrivedOn))
        return Read::Dropped;
    shared.handling = true;
    shared.handler();
    shared.handling = false;
    if (shared.alive && watching_)
        socket_.PauseWatch(false);
    return Read::Handled;
}
