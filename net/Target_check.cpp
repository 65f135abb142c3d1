/*
 * Queries one address over UDP and judges the answers, either until an exchange's identity is
 * settled or until it falls silent. Confirm and WatchGone both go through Open, which first stops
 * whatever ran before; they then start the timer and send the first query. From there OnTick
 * repeats the query and decides on silence, while OnReadable decides on replies, both guided by
 * mode_. Both handlers need a running Qt event loop.
 */
#include "Target_check.h"

#include "Discovery_reply.h"
#include "Lista_urzadzen.h"

#include <QSocketNotifier>

QByteArray HardwareAddress(const QByteArray& text)
{
    QByteArray digits;
    QList<QByteArray> groups;
    QByteArray group;
    for (const char c : text) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (hex) {
            group += c;
        } else if (c == ':' || c == '-' || c == '.' || c == ' ') {
            groups << group;
            group.clear();
        } else {
            return {};
        }
    }
    groups << group;
    // Six groups may drop a leading zero ("0:1a:..."); otherwise the digits
    // are all there.
    if (groups.size() == 6) {
        // Padding each group makes "0:1a:2b:3c:4d:5e" the same twelve digits as
        // "00:1a:2b:3c:4d:5e".
        for (const QByteArray& g : groups) {
            if (g.isEmpty() || g.size() > 2)
                return {};
            digits += g.rightJustified(2, '0');
        }
    } else {
        // Groups such as "001a.2b3c.4d5e" are joined as they stand, since nothing tells where a
        // dropped zero belonged. An empty group means a doubled, leading or trailing separator and
        // refuses the text.
        for (const QByteArray& g : groups) {
            if (groups.size() > 1 && g.isEmpty())
                return {};
            digits += g;
        }
    }
    if (digits.size() != 12)
        return {};
    return QByteArray::fromHex(digits);
}

TargetCheck::TargetCheck(QObject* parent) : QObject(parent)
{
    connect(&tick_, &QTimer::timeout, this, &TargetCheck::OnTick);
}

TargetCheck::~TargetCheck() = default;

bool TargetCheck::Open(const QString& ip, std::uint16_t port)
{
    Stop();
    if (!sock::ParseIpv4(ip, &address_) || !socket_.Open(ip, port) || !socket_.BindLocal(0))
        return false;
    notifier_ = std::make_unique<QSocketNotifier>(socket_.Descriptor(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TargetCheck::OnReadable);
    return true;
}

void TargetCheck::Confirm(const QString& key, const QString& ip, const QByteArray& mac, int interfaceIndex,
                          std::uint16_t port)
{
    // Clears the previous run's answers, from which OnTick picks its verdict at the time limit.
    result_ = {};
    result_.key = key;
    result_.ip = ip;
    result_.mac = mac;
    result_.expectedOn = interfaceIndex;
    key_ = key;
    mac_ = mac;
    if (!Open(ip, port)) {
        // The verdict is still the default NoAnswer. The signal goes out before Confirm returns,
        // so the receiver must already be connected.
        Q_EMIT checked(result_);
        return;
    }
    mode_ = Mode::Confirming;
    since_.start();
    // An interval of 0 would make the timer fire on every pass of the event loop, hence the
    // minimum of 1.
    tick_.start(std::max(1, repeatMs));
    Ask();
}

void TargetCheck::WatchGone(const QString& key, const QString& ip, const QByteArray& mac, std::uint16_t port)
{
    key_ = key;
    mac_ = mac;
    // No socket, no watch: the exchange is never seen gone.
    if (!Open(ip, port))
        return;
    mode_ = Mode::Watching;
    unanswered_ = 0;
    tick_.start(std::max(1, probeMs));
    Ask();
}

void TargetCheck::Stop()
{
    mode_ = Mode::Idle;
    tick_.stop();
    // The notifier goes before the socket closes, because it must not watch a closed descriptor.
    notifier_.reset();
    socket_.Close();
}

void TargetCheck::Ask()
{
    socket_.Send(&kDiscoveryQuery, 1);
    // Counts the queries since the last matching reply; only the watch reads it.
    ++unanswered_;
}

void TargetCheck::OnTick()
{
    if (mode_ == Mode::Confirming) {
        if (since_.elapsed() >= answerWaitMs) {
            // Either answer field being non-null means some other device replied; a matching reply
            // would have finished the check already.
            Finish(result_.answeredMac.isNull() && result_.answeredName.isNull() ? Verdict::NoAnswer
                                                                                  : Verdict::OtherDevice);
            return;
        }
        Ask();
    } else if (mode_ == Mode::Watching) {
        // With the defaults, queries go out at about 0, 40 and 80 ms, and the tick at 120 ms finds
        // three unanswered and reports the exchange gone.
        if (unanswered_ >= goneAfterProbes) {
            Stop();
            Q_EMIT gone();
            return;
        }
        Ask();
    }
}

void TargetCheck::OnReadable()
{
    char buffer[kDiscoveryReplyMax];
    // At most 64 datagrams are handled per activation, so a busy sender cannot hold up the event
    // loop. The mode is tested again on each turn.
    for (int n = 0; n < 64 && mode_ != Mode::Idle; ++n) {
        sock::Endpoint from;
        int arrivedOn = 0;
        const int received = socket_.Receive(buffer, sizeof buffer, &from, &arrivedOn);
        if (received <= 0) {
            if (socket_.LastReceiveWouldBlock())
                return;
            // An error other than "nothing waiting" uses up one turn, so repeated errors end with
            // the loop's limit.
            continue;
        }
        // Only the address asked speaks for the exchange.
        if (from.address != address_ || (received == 1 && buffer[0] == kDiscoveryQuery))
            continue;
        const DiscoveryReply reply = ParseDiscoveryReply(buffer, received);
        const bool same = DecodeDeviceText(reply.name) == key_ && ListaUrzadzen::SameMac(reply.mac, mac_);
        if (mode_ == Mode::Watching) {
            if (same)
                unanswered_ = 0;
            continue;
        }
        if (!same) {
            result_.answeredName = DecodeDeviceText(reply.name);
            // A reply without a MAC is stored as empty but not null, so that OnTick still sees
            // that something answered.
            result_.answeredMac = reply.mac.isNull() ? QByteArray("") : reply.mac;
            continue;  // another device; the exchange may still answer too
        }
        result_.answeredName = DecodeDeviceText(reply.name);
        result_.answeredMac = reply.mac;
        result_.arrivedOn = arrivedOn;
        // An index of 0 means unknown, on either side, and then the interfaces are not compared.
        if (result_.expectedOn != 0 && arrivedOn != 0 && arrivedOn != result_.expectedOn) {
            Finish(Verdict::OtherInterface);
            return;
        }
        const NeighbourTable::Entry neighbour = lookUp ? lookUp(address_, arrivedOn) : NeighbourTable::Entry{};
        if (neighbour.found) {
            const QByteArray claimed = HardwareAddress(reply.mac);
            // An unreadable MAC becomes an empty array, and two of those would compare equal, so
            // an empty claim is refused first. Comparing bytes lets "00-1A-..." match "00:1a:...".
            if (claimed.isEmpty() || claimed != HardwareAddress(neighbour.mac)) {
                result_.neighbourMac = neighbour.mac;
                Finish(Verdict::NeighbourDisagrees);
                return;
            }
        }
        Finish(Verdict::Confirmed);
        return;
    }
}

void TargetCheck::Finish(Verdict verdict)
{
    result_.verdict = verdict;
    // Stopping first makes Busy() false by the time the receiver runs; result_ is left untouched
    // by Stop.
    Stop();
    Q_EMIT checked(result_);
}
