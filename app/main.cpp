#include "Dialog_prompter.h"
#include "Globals.h"
#include "Settings.h"
#include "Unitmain.h"

#include <QApplication>
#include <QDir>

#include <memory>

int main(int argc, char* argv[])
{
    // The program takes no options of its own; Qt's (such as -platform) still work.
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("norvane-service"));
    InstallStandardDialogTranslations();

    // Work from the program's own folder, wherever it was started from.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    const QString settingsPath = Settings::PathBeside(QCoreApplication::applicationFilePath());
    const Settings settings = Settings::Load(settingsPath);

    SystemTickClock clock;
    auto globals = std::make_unique<Globals>(clock);
    globals->udpBroadcast.Open(settings.discoveryPort, settings.discoveryAddress);

    {
        TFormMain formMain(*globals, settingsPath);
        formMain.show();
        app.exec();
    }
    globals->udpBroadcast.Close();
    return 0;
}
