/*
 * Builds the texts that explain how to let the exchange's UDP answers through a firewall.
 * FirewallPortsText reads the ports from the two sockets' objects, so it reflects what they report
 * at the time of the call. The Windows steps are built separately around the program's path, and
 * FirewallStepsHere joins the system check to them.
 */
#include "Firewall_ports.h"

#include "Udp_boot_loader.h"
#include "Udp_broadcast.h"

#include <QCoreApplication>
#include <QDir>
#include <QOperatingSystemVersion>

namespace {

QString FellBack(std::uint16_t wanted, std::uint16_t got)
{
    // %1 stands in the text twice and the first arg() fills both places. The leading blank
    // separates the sentence from the text it is appended to.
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

QStringList FirewallRuleCommands(const QString& program)
{
    // A block rule left by a refused prompt beats any allow rule: it goes first.
    const QString quoted = QLatin1Char('"') + program + QLatin1Char('"');
    // The delete takes every rule for this program, allow rules included, so running both commands
    // again leaves one rule, not two. The quotes keep a path with blanks together as one value.
    return {QStringLiteral("netsh advfirewall firewall delete rule name=all program=%1").arg(quoted),
            QStringLiteral("netsh advfirewall firewall add rule name=\"Norvane Service\" dir=in action=allow "
                           "program=%1 enable=yes profile=any")
                .arg(quoted)};
}

bool FirewallStepsApply()
{
    return QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows;
}

QString FirewallWindowsStepsText(const QString& program)
{
    // The commands are joined on outside the translated text, so a translation cannot alter them.
    return QCoreApplication::translate(
               "FirewallPorts",
               "W systemie Windows: ustaw sieć central jako prywatną (Ustawienia → Sieć i Internet → Ethernet → "
               "Typ profilu sieciowego: Prywatna) albo zezwól programowi na dostęp w obu rodzajach sieci. Jeśli "
               "pytanie zapory o dostęp zamknięto bez zgody, zapora blokuje program: zainstaluj go ponownie z "
               "regułami zapory. Kopia uruchamiana z pendrive'a nie ma reguł; dodaj je w wierszu polecenia "
               "uruchomionym jako administrator:")
        + QStringLiteral("\r\n") + FirewallRuleCommands(program).join(QStringLiteral("\r\n"));
}

QString FirewallStepsHere()
{
    if (!FirewallStepsApply())
        return QString();
    // Qt returns the path with forward slashes, while the netsh commands need the native
    // backslashes.
    return FirewallWindowsStepsText(QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
}
