// norvane-screenshots OUTPUT_DIR: renders every tab of the real main window
// to PNG files, with three simulated exchanges on loopback in the grids.
#include "Globals.h"
#include "Unitmain.h"
#include "Update_wizard.h"

#include <QStackedWidget>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include "Page_control.h"
#include <QTemporaryDir>

#include <cstdio>

namespace {

int Fail(const char* reason)
{
    std::fprintf(stderr, "norvane-screenshots: %s\n", reason);
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2)
        return Fail("usage: norvane-screenshots OUTPUT_DIR");
    // Absolute: the window makes its own folder the current one.
    QDir out(QDir(args[1]).absolutePath());
    if (!out.mkpath(QStringLiteral(".")))
        return Fail("cannot create the output folder");

    QProcess sim;
    sim.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("norvane-exchange-sim")),
              {QStringLiteral("--discovery-port"), QStringLiteral("0"), QStringLiteral("--exchange"),
               QStringLiteral("CENTRALA BIURO,00:1A:2B:3C:4D:01,127.0.0.2"), QStringLiteral("--exchange"),
               QStringLiteral("CENTRALA HALA,00:1A:2B:3C:4D:02,127.0.0.3"), QStringLiteral("--exchange"),
               QStringLiteral("MAGAZYN,00:1A:2B:3C:4D:03,127.0.0.4")});
    quint16 port = 0;
    while (port == 0 && sim.waitForReadyRead(5000)) {
        while (sim.canReadLine()) {
            const QByteArray line = sim.readLine().trimmed();
            if (line.startsWith("discovery "))
                port = static_cast<quint16>(line.mid(10).toUInt());
        }
    }
    if (port == 0)
        return Fail("the simulator did not start");

    QTemporaryDir settingsDir;
    const QString settingsPath = settingsDir.filePath(QStringLiteral("norvane-service.INI"));
    QFile settings(settingsPath);
    if (!settings.open(QIODevice::WriteOnly))
        return Fail("cannot write the settings file");
    settings.write("[Net]\nDiscoveryAddress=127.0.0.1\nDiscoveryPort=" + QByteArray::number(port) + "\n");
    settings.close();

    SystemTickClock clock;
    Globals globals(clock);
    globals.udpBroadcast.Open(port, QStringLiteral("127.0.0.1"));
    int written = 0;
    int expected = 4;
    {
        TFormMain form(globals, settingsPath);
        form.openUrl = [](const QUrl&) {};
        form.show();
        QElapsedTimer waited;
        waited.start();
        while (globals.listaUrzadzen.Count() < 3 && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

        auto shoot = [&](const QString& name) {
            QCoreApplication::processEvents();
            const QString file = out.filePath(name + QStringLiteral(".png"));
            if (form.grab().save(file))
                ++written;
            std::printf("%s\n", qPrintable(file));
        };
        const char* const names[] = {"update", "wave", "discoverer", "about"};
        for (int tab = 0; tab < form.PageControl->count(); ++tab) {
            form.PageControl->setCurrentIndex(tab);
            shoot(QLatin1String(names[tab]));
        }
        // Every page of the update wizard, as laid out (not in a real run).
        form.PageControl->setCurrentWidget(form.TabSheetUpdate);
        for (int page = 0; page < form.UpdatePage->Notebook->count(); ++page) {
            form.UpdatePage->Notebook->setCurrentIndex(page);
            form.UpdatePage->UpdateWizardPage();
            shoot(QStringLiteral("update-%1").arg(page));
        }
        form.UpdatePage->Notebook->setCurrentIndex(0);
        expected += form.UpdatePage->Notebook->count();
        // And of the voice-message wizard.
        form.PageControl->setCurrentWidget(form.TabSheetWave);
        for (int page = 0; page < form.WaveNotebook->count(); ++page) {
            form.WaveNotebook->setCurrentIndex(page);
            shoot(QStringLiteral("wave-%1").arg(page));
        }
        form.WaveNotebook->setCurrentIndex(0);
        expected += form.WaveNotebook->count();
    }
    sim.kill();
    sim.waitForFinished();
    return written == expected ? 0 : Fail("some pictures could not be written");
}
