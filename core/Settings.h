#pragma once

#include "Ini_file.h"

#include <QString>

#include <cstdint>

// Everything the tool reads from its settings file. The defaults are the
// values a real installation uses; tests and the demo point the tool at
// loopback by writing the same keys. The tool never writes the file.
struct Settings final
{
    // [Net]
    QString bootLoaderAddress = QStringLiteral("230.10.10.11");  // Address
    std::uint16_t bootLoaderPort = 16388;                          // BootLoaderPort
    QString discoveryAddress = QStringLiteral("255.255.255.255");  // DiscoveryAddress
    std::uint16_t discoveryPort = 30303;                           // DiscoveryPort
    std::uint16_t restartPort = 80;                                // RestartPort
    // Local ports the replies come back to, fixed so that a firewall rule can
    // let them in; 0 lets the system pick. A taken port falls back to a free one.
    std::uint16_t discoveryLocalPort = 30303;                      // DiscoveryLocalPort
    std::uint16_t bootLoaderLocalPort = 16389;                     // BootLoaderLocalPort
    // Only this interface is used for discovery and the boot loader; empty:
    // every interface that is up.
    QString interfaceName;                                         // Interface
    // DiscoveryAddress was given: queries go to it alone, the way the
    // routing table says (unless an interface is pinned).
    bool discoveryAddressSet = false;

    // [Ftp]
    QString ftpUserName = QStringLiteral("ftp");                   // UserName
    QString ftpPassword = QStringLiteral("quillbext");             // Password
    std::uint16_t ftpPort = 21;                                    // Port
    QString ftpClient = QStringLiteral("norvane-ftp");             // Client
    bool ftpPassive = false;                                       // Passive (1/0, yes/no, true/false)

    // [Tools]
    QString soxProgram = QStringLiteral("sox");                    // Sox
    QString decoderProgram = QStringLiteral("sox");                // Decoder

    // Queries go out of every interface rather than where the default route leads.
    bool DiscoveryOnEveryInterface() const { return !discoveryAddressSet; }

    // A missing key, or a value that does not parse, keeps the default.
    static Settings FromIni(const IniFile& ini);
    static Settings Load(const QString& path) { return FromIni(IniFile::Load(path)); }

    // The executable's path with its extension replaced by ".INI".
    static QString PathBeside(const QString& executablePath);
    // The file the service reads: beside norvane-service in `folder`.
    static QString ServicePathIn(const QString& folder);
    // The settings file the programs read: `beside` (next to the executable)
    // when it is there, else norvane/norvane-service.INI in the user's
    // configuration folder ($XDG_CONFIG_HOME, ~/.config), else in the system's
    // ($XDG_CONFIG_DIRS, /etc/xdg); on Windows in %APPDATA%. Empty when there
    // is none: every setting then keeps its default.
    static QString Locate(const QString& beside);
};

// True for exactly four dot-separated decimal numbers 0..255.
bool IsDottedIPv4(const QString& text);
