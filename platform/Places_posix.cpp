#include "Places.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Places {

QString SharedSettingsFile()
{
    // Searches the user's folder first, then each of the system's in order.
    return QStandardPaths::locate(QStandardPaths::GenericConfigLocation, QStringLiteral("norvane/norvane-service.INI"));
}

QString SharedSettingsPlaces()
{
    return QCoreApplication::translate("Cli", "norvane/norvane-service.INI in\n"
                                              "                    $XDG_CONFIG_HOME (~/.config), else in /etc/xdg");
}

QString StateFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // XDG folders must be absolute; a relative one is ignored.
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/norvane");
}

QString UploadFolderBase()
{
    // The folders made here are of mode 0700.
    return QDir::tempPath();
}

QString ProgramIn(const QString& folder, const QString& program)
{
    if (program.contains(QLatin1Char('/')))
        return program;
    const QFileInfo beside(QDir(folder).filePath(program));
    return beside.isFile() && beside.isExecutable() ? beside.filePath() : program;
}

QString ProgramName(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace Places
