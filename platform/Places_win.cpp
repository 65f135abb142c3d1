#include "Places.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// %APPDATA% or %LOCALAPPDATA%, as the profile has it.
QString ProfileFolder(const char* variable, const QString& otherwise)
{
    const QString folder = QDir::fromNativeSeparators(qEnvironmentVariable(variable));
    return folder.isEmpty() || QDir::isRelativePath(folder) ? QDir::homePath() + otherwise : folder;
}

QString LocalAppData()
{
    return ProfileFolder("LOCALAPPDATA", QStringLiteral("/AppData/Local"));
}

} // namespace

namespace Places {

QString SharedSettingsFile()
{
    // The roaming profile: the settings follow the technician.
    const QString file =
        ProfileFolder("APPDATA", QStringLiteral("/AppData/Roaming")) + QStringLiteral("/norvane/norvane-service.INI");
    return QFileInfo(file).isFile() ? file : QString();
}

QString SharedSettingsPlaces()
{
    return QCoreApplication::translate("Cli", "norvane\\norvane-service.INI in %APPDATA%");
}

QString StateFolder()
{
    return LocalAppData() + QStringLiteral("/norvane");
}

QString UploadFolderBase()
{
    // The user's profile is the user's alone; a temporary folder may be a
    // shared one (C:\Windows\Temp, C:\Temp).
    const QString folder = LocalAppData() + QStringLiteral("/norvane/ftp");
    QDir().mkpath(folder);
    return folder;
}

QString ProgramIn(const QString& folder, const QString& program)
{
    if (QDir::fromNativeSeparators(program).contains(QLatin1Char('/')))
        return program;
    QString name = program;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".exe");
    const QFileInfo beside(QDir(folder).filePath(name));
    if (beside.isFile() && beside.isExecutable())
        return beside.filePath();
    // Only the folders of PATH: the system's own search would also run a
    // program of that name from whatever the current folder is.
    const QString found = QStandardPaths::findExecutable(program);
    return found.isEmpty() ? beside.filePath() : found;
}

QString ProgramName(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

} // namespace Places
