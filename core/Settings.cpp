/*
 * Fills a Settings from an INI view and finds the file to read. FromIni starts from the defaults
 * in the struct, and the Read helpers replace a value only when the file holds a usable one, so a
 * bad entry costs just that entry. Locate prefers the file beside the program and otherwise asks
 * Places for the shared one.
 */
#include "Settings.h"

#include "Places.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

void ReadAddress(const IniFile& ini, const char* section, const char* key, QString& value)
{
    const QString text = ini.ReadString(QLatin1String(section), QLatin1String(key), value);
    if (IsDottedIPv4(text))
        value = text;
}

// A missing key reads as an empty string, which toUInt rejects, so the default stays. The range is
// checked before the cast, which would otherwise turn 65537 into 1.
void ReadPort(const IniFile& ini, const char* section, const char* key, std::uint16_t& value)
{
    bool ok = false;
    const uint port = ini.ReadString(QLatin1String(section), QLatin1String(key), QString()).toUInt(&ok);
    if (ok && port >= 1 && port <= 65535)
        value = static_cast<std::uint16_t>(port);
}

// Unlike ReadPort this accepts 0, which lets the system pick the port.
void ReadLocalPort(const IniFile& ini, const char* key, std::uint16_t& value)
{
    bool ok = false;
    const uint port = ini.ReadString(QStringLiteral("Net"), QLatin1String(key), QString()).toUInt(&ok);
    if (ok && port <= 65535)
        value = static_cast<std::uint16_t>(port);
}

// Any other word, or no key at all, returns the value passed in.
bool ReadSwitch(const IniFile& ini, const char* section, const char* key, bool value)
{
    const QString text = ini.ReadString(QLatin1String(section), QLatin1String(key), QString()).trimmed().toLower();
    if (text == QLatin1String("1") || text == QLatin1String("yes") || text == QLatin1String("true")
        || text == QLatin1String("on"))
        return true;
    if (text == QLatin1String("0") || text == QLatin1String("no") || text == QLatin1String("false")
        || text == QLatin1String("off"))
        return false;
    return value;
}

// An empty entry counts as missing here, unlike the password in FromIni.
void ReadText(const IniFile& ini, const char* section, const char* key, QString& value)
{
    const QString text = ini.ReadString(QLatin1String(section), QLatin1String(key), value);
    if (!text.isEmpty())
        value = text;
}

} // namespace

bool IsDottedIPv4(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("^([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return false;
    for (int i = 1; i <= 4; ++i) {
        if (match.capturedView(i).toUInt() > 255)
            return false;
    }
    return true;
}

Settings Settings::FromIni(const IniFile& ini)
{
    Settings s;
    ReadAddress(ini, "Net", "Address", s.bootLoaderAddress);
    ReadPort(ini, "Net", "BootLoaderPort", s.bootLoaderPort);
    ReadAddress(ini, "Net", "DiscoveryAddress", s.discoveryAddress);
    s.discoveryAddressSet = IsDottedIPv4(ini.ReadString(QStringLiteral("Net"), QStringLiteral("DiscoveryAddress"), QString()));
    ReadLocalPort(ini, "DiscoveryLocalPort", s.discoveryLocalPort);
    ReadLocalPort(ini, "BootLoaderLocalPort", s.bootLoaderLocalPort);
    s.interfaceName = ini.ReadString(QStringLiteral("Net"), QStringLiteral("Interface"), QString()).trimmed();
    ReadPort(ini, "Net", "DiscoveryPort", s.discoveryPort);
    ReadPort(ini, "Net", "RestartPort", s.restartPort);
    ReadText(ini, "Ftp", "UserName", s.ftpUserName);
    // An empty password is a legitimate choice; only a missing key keeps the default.
    s.ftpPassword = ini.ReadString(QStringLiteral("Ftp"), QStringLiteral("Password"), s.ftpPassword);
    ReadPort(ini, "Ftp", "Port", s.ftpPort);
    ReadText(ini, "Ftp", "Client", s.ftpClient);
    s.ftpPassive = ReadSwitch(ini, "Ftp", "Passive", s.ftpPassive);
    ReadText(ini, "Tools", "Sox", s.soxProgram);
    ReadText(ini, "Tools", "Decoder", s.decoderProgram);
    return s;
}

QString Settings::PathBeside(const QString& executablePath)
{
    const QFileInfo info(executablePath);
    // Only the last extension goes: tool.v2.exe becomes tool.v2.INI.
    const QString name = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return info.dir().filePath(name + QStringLiteral(".INI"));
}

QString Settings::ServicePathIn(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("norvane-service.INI"));
}

QString Settings::Locate(const QString& beside)
{
    // A folder of that name doesn't count. The shared file may come back empty, which Load takes
    // as no file.
    if (QFileInfo(beside).isFile())
        return beside;
    return Places::SharedSettingsFile();
}
