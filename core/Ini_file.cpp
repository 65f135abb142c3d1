/*
 * Reads INI text into a flat table that is then only looked up. Load takes the bytes from a file,
 * FromText decodes them and goes through the lines while remembering the current section, and
 * ReadString searches the table. Storing and searching both build their key with LookupKey, which
 * is what makes letter case irrelevant.
 */
#include "Ini_file.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// Lines are split at the newline, so a name read from a file can't contain the separator.
QString LookupKey(const QString& section, const QString& key)
{
    return section.trimmed().toLower() + QLatin1Char('\n') + key.trimmed().toLower();
}

QString DecodeText(const QByteArray& bytes)
{
    QByteArray text = bytes;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8(text);
    // Known only after the decoding above; a single invalid sequence sends the whole text to the
    // next code page.
    if (!utf8.hasError())
        return decoded;
    // Files written by Windows tools in Poland are usually in code page 1250.
    QStringDecoder cp1250("windows-1250");
    if (cp1250.isValid())
        return cp1250(text);
    return QString::fromLatin1(text);
}

} // namespace

IniFile IniFile::Load(const QString& path)
{
    // No path means no file: every value keeps its default.
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A settings file is a few lines; anything huge is not ours to parse.
    constexpr qint64 maxSize = 1 << 20;
    IniFile ini = FromText(file.read(maxSize));
    ini.loaded_ = true;
    return ini;
}

IniFile IniFile::FromText(const QByteArray& bytes)
{
    IniFile ini;
    QString section;
    const QString text = DecodeText(bytes);
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        // Also takes off the carriage return of Windows line ends.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // A header without its closing bracket is skipped, and the previous section goes on.
            if (close > 0)
                section = line.mid(1, close - 1).toString();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        // Only the first equals sign divides the line: Password="a=b" gives a=b.
        QStringView value = line.mid(eq + 1).trimmed();
        // The size check keeps a lone quote from counting as its own pair.
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
            && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        const QString lookup = LookupKey(section, line.left(eq).toString());
        if (!ini.values_.contains(lookup))  // the first occurrence wins
            ini.values_.insert(lookup, value.toString());
    }
    return ini;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& fallback) const
{
    // A key present with no value gives an empty string, not the fallback.
    const auto it = values_.constFind(LookupKey(section, key));
    return it == values_.cend() ? fallback : *it;
}
