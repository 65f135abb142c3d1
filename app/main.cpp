#include "Globals.h"
#include "Icon_set.h"
#include "Settings.h"
#include "Translations.h"
#include "Unitmain.h"
#include "Update_links.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImageReader>

#include <memory>

int main(int argc, char* argv[])
{
    // The program takes no options of its own; Qt's (such as -platform) still work.
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("norvane-service"));
    // The desktop matches the window to its menu entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("pl.norvane.service"));
    QImageReader appIcon(kIconSetResource, "ico");
    if (appIcon.jumpToImage(NorvaneIcons::kService))
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(appIcon.read())));
    // Polish (the texts' own language) or English, from the system locale.
    InstallTranslations(Program::Window);

    // Work from the program's own folder, wherever it was started from.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    const QString settingsPath = Settings::Locate(Settings::PathBeside(QCoreApplication::applicationFilePath()));
    const Settings settings = Settings::Load(settingsPath);

    SystemTickClock clock;
    auto globals = std::make_unique<Globals>(clock);
    UpdateLinks::OpenDiscovery(settings, globals->udpBroadcast);

    {
        TFormMain formMain(*globals, settingsPath);
        formMain.show();
        app.exec();
    }
    globals->udpBroadcast.Close();
    return 0;
}
