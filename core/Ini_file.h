#pragma once

#include <QHash>
#include <QString>

// Read-only view of a Windows-style INI file: [Section] headers, Key=Value
// lines, ';' or '#' comments. Sections and keys match regardless of letter
// case and values are taken verbatim (only surrounding blanks and one pair of
// enclosing quotes are removed), the way the Windows profile reader does it.
// QSettings is not used because it rewrites values: a comma turns a value
// into a list and backslashes are unescaped, which would corrupt passwords.
class IniFile final
{
public:
    IniFile() = default;

    // A missing or unreadable file yields an empty view; every read then
    // returns its default.
    static IniFile Load(const QString& path);
    static IniFile FromText(const QByteArray& text);

    bool IsLoaded() const { return loaded_; }
    QString ReadString(const QString& section, const QString& key, const QString& fallback) const;

private:
    QHash<QString, QString> values_;  // "section\nkey", both lower-cased
    bool loaded_ = false;
};
