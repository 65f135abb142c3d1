/*
 * Opens the sockets for the commands, words the hints about ports and firewalls, and sets up
 * discovery. The two opening functions return an empty text on success and leave it to the caller
 * to print a failure, while a fallback to another local port is printed here as a note. One flag
 * for the whole program decides whether query reports and dropped replies are shown. CliDiscovery
 * joins a socket, a device list and a service; its Open() has to succeed before the caller starts
 * the service.
 */
#include "Cli_network.h"

#include "Cli_common.h"
#include "Firewall_ports.h"
#include "Guide.h"
#include "Udp_boot_loader.h"
#include "Udp_broadcast.h"
#include "Update_links.h"

#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>

#include <cstdio>

namespace {

bool verbose = false;

void Note(const QString& text)
{
    PrintNotice(Cli::tr("note: %1").arg(text));
}

// %1 stands twice in the text and the first arg() fills both places, so the second one goes to %2.
QString FellBack(std::uint16_t wanted, std::uint16_t got)
{
    return Cli::tr("UDP port %1 is taken (another copy of the tool?); answers come to port %2 instead, "
                   "which a firewall rule for port %1 does not let in")
        .arg(wanted)
        .arg(got);
}

// The switch has no default, so a compiler can warn when a new reason is not handled; such a
// reason would give an empty text.
QString DropText(DiscoveryService::DropReason reason, const QString& sender, const QString& interfaceName)
{
    switch (reason) {
    case DiscoveryService::DropReason::OtherNetwork:
        return Cli::tr("from %1 on %2 dropped: the sender is on no network this PC asked").arg(sender, interfaceName);
    case DiscoveryService::DropReason::ListFull:
        return Cli::tr("from %1 dropped: the device list is full of exchanges that answer").arg(sender);
    case DiscoveryService::DropReason::SenderFull:
        return Cli::tr("from %1 dropped: that address already answers under %2 names")
            .arg(sender)
            .arg(ListaUrzadzen::kMaxRowsPerSender);
    }
    return {};
}

QString PortHint(std::uint16_t port)
{
    // The guide's firewall section, in the language of this text.
    const QString section = QDir::toNativeSeparators(
        Guide::Page(Guide::FolderBesideProgram(), Guide::Language(), GuideTopic::kFirewall));
    // Both values go into one arg() call, so a "%1" inside the path is not taken for a place to
    // fill. That form takes strings, hence QString::number().
    QString hint = Cli::tr("answers come back to UDP port %1 on this PC; a firewall must let them in "
                           "(see the guide: %2)")
                       .arg(QString::number(port), section);
    // Windows' firewall knows programs by path: a copy run from a stick has no rule.
    if (FirewallStepsApply()) {
        hint += QLatin1Char('\n') + Cli::tr("  a copy run from a stick needs a rule, from a prompt run as administrator:");
        for (const QString& command : FirewallRuleCommands(
                 QDir::toNativeSeparators(QCoreApplication::applicationFilePath())))
            hint += QStringLiteral("\n    ") + command;
    }
    return hint;
}

} // namespace

void SetVerbose(bool on)
{
    verbose = on;
}

bool Verbose()
{
    return verbose;
}

QString OpenDiscoverySocket(const Settings& settings, UdpBroadcast& socket)
{
    if (!UpdateLinks::OpenDiscovery(settings, socket))
        return Cli::tr("cannot open the discovery socket for %1:%2")
            .arg(settings.discoveryAddress)
            .arg(settings.discoveryPort);
    // A fallback is not a failure: the socket is open and the returned text stays empty.
    if (socket.LocalPortFellBack())
        Note(FellBack(socket.WantedLocalPort(), socket.LocalPort()));
    return QString();
}

QString OpenBootLoaderSocket(const Settings& settings, UpdateLinks& links)
{
    if (!links.OpenBootLoader(settings))
        return Cli::tr("cannot open the boot-loader socket for %1:%2")
            .arg(settings.bootLoaderAddress)
            .arg(settings.bootLoaderPort);
    if (links.BootLoader().LocalPortFellBack())
        Note(FellBack(links.BootLoader().WantedLocalPort(), links.BootLoader().LocalPort()));
    return QString();
}

void PrintSendReport(const QString& what, const QStringList& lines)
{
    if (!verbose)
        return;
    for (const QString& line : lines)
        std::fprintf(stderr, "%s: %s\n", what.toUtf8().constData(), line.toUtf8().constData());
    std::fflush(stderr);
}

QString NoNetworkText(const Settings& settings)
{
    // With an interface chosen in the settings the message speaks of that one alone, as others may
    // well be up.
    if (!settings.interfaceName.isEmpty())
        return Cli::tr("no network connected: interface %1 is not up with an IPv4 address").arg(settings.interfaceName);
    return Cli::tr("no network connected: no interface other than loopback is up with an IPv4 address");
}

// Names the port the socket really has, so the hint stays right after a fallback.
QString DiscoveryPortHint(const UdpBroadcast& socket)
{
    return PortHint(socket.LocalPort());
}

QString BootLoaderPortHint(const UdpBootLoader& socket)
{
    return PortHint(socket.LocalPort());
}

// Members are initialised in the order the class declares them: the own clock and list exist
// before `list` refers to them, and the socket, list and clock before the service is built on
// them. Moving a declaration can break this. The settings are kept by reference and must outlive
// the object.
CliDiscovery::CliDiscovery(const Settings& settings)
    : settings_(settings), ownList_(std::in_place, ownClock_), clock_(ownClock_), list(*ownList_),
      service(socket, list, clock_)
{
}

// Here ownList_ stays empty, and the list and clock belong to the caller, who must keep them alive
// longer than this object. RunUpdateFlow passes the same clock that its list was built on.
CliDiscovery::CliDiscovery(const Settings& settings, ListaUrzadzen& sharedList, const TickClock& sharedClock)
    : settings_(settings), clock_(sharedClock), list(sharedList), service(socket, list, clock_)
{
}

QString CliDiscovery::Open(std::optional<std::uint32_t> queryIntervalMs)
{
    // Returns before anything is connected, so a failed opening leaves the service without
    // handlers from here.
    if (const QString error = OpenDiscoverySocket(settings_, socket); !error.isEmpty())
        return error;
    QObject::connect(&service, &DiscoveryService::querySent, [this] {
        PrintSendReport(Cli::tr("discovery query"), socket.LastSendReport());
        // Starts a new round, in which a sender that was already named may be named again.
        droppedSenders_.clear();
    });
    // With --verbose, a sender whose replies are not taken is named once per query.
    QObject::connect(&service, &DiscoveryService::replyDropped,
                     [this](DiscoveryService::DropReason reason, const QString& sender, const QString& interfaceName) {
                         if (!Verbose() || droppedSenders_.contains(sender))
                             return;
                         droppedSenders_.insert(sender);
                         PrintSendReport(Cli::tr("discovery reply"), {DropText(reason, sender, interfaceName)});
                     });
    // The interval has to be set before the tick below is worked out from it. With an interval of
    // 500 and the clock at 100, the unsigned subtraction wraps to 4294966895, and now minus last
    // still gives 501, one more than the interval.
    if (queryIntervalMs)
        service.queryInterval = *queryIntervalMs;
    // The first query goes out at once rather than an interval after the start.
    service.lastQueryTick = clock_.Now() - service.queryInterval - 1;
    return QString();
}

QString CliDiscovery::WhyNothing() const
{
    // The network is asked about first, because a hint about ports is no help when no query could
    // go out.
    return service.NoNetwork() ? NoNetworkText(settings_) : DiscoveryPortHint(socket);
}
