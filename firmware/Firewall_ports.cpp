#include "Firewall_ports.h"

#include "Udp_boot_loader.h"
#include "Udp_broadcast.h"

#include <QCoreApplication>

namespace {

QString FellBack(std::uint16_t wanted, std::uint16_t got)
{
    return QCoreApplication::translate("FirewallPorts",
                                       " Port %1 był zajęty (czy działa druga kopia programu serwisowego?), dlatego "
                                       "użyto portu %2, którego reguła Firewall dla portu %1 nie obejmuje.")
        .arg(wanted)
        .arg(got);
}

} // namespace

QString FirewallPortsText(const UdpBroadcast& discovery, const UdpBootLoader& bootLoader)
{
    QString text = QCoreApplication::translate("FirewallPorts",
                                               "Odpowiedzi centrali przychodzą do tego komputera na porty UDP %1 "
                                               "(wyszukiwanie centrali) i %2 (program ładujący centrali).")
                       .arg(discovery.LocalPort())
                       .arg(bootLoader.LocalPort());
    if (discovery.LocalPortFellBack())
        text += FellBack(discovery.WantedLocalPort(), discovery.LocalPort());
    if (bootLoader.LocalPortFellBack())
        text += FellBack(bootLoader.WantedLocalPort(), bootLoader.LocalPort());
    return text;
}
