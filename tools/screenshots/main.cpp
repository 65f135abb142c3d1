// norvane-screenshots OUTPUT_DIR: renders every tab of the real main window
// to PNG files, with three simulated exchanges on loopback in the grids.
#include "Globals.h"
#include "Unitmain.h"
#include "Update_wizard.h"
#include "Wav_file.h"
#include "Wave_wizard.h"

#include <QLineEdit>
#include <QStackedWidget>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include "Page_control.h"
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

// A made-up spoken message for the voice pages: half a second of room
// noise, syllables of a voice-like tone that swell and fade, and a quiet tail.
bool WriteSampleMessage(const QString& path)
{
    Waveform wave;
    wave.format = WaveFormat{22050, 1, SampleType::Int16};
    const int rate = wave.format.sampleRate;
    const int frames = rate * 6;
    wave.data.resize(qsizetype(frames) * 2);
    auto* samples = reinterpret_cast<qint16*>(wave.data.data());
    std::uint32_t noise = 12345;
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        noise = noise * 1664525u + 1013904223u;
        double value = (double(noise >> 16) / 65536.0 - 0.5) * 0.01;
        if (t > 0.5 && t < 5.1) {
            // Four syllables a second, louder in the middle of the message.
            const double syllable = std::pow(std::sin(M_PI * std::fmod(t - 0.5, 0.25) / 0.25), 2);
            const double phrase = 0.35 + 0.4 * std::sin(M_PI * (t - 0.5) / 4.6);
            const double voice = std::sin(2 * M_PI * 180 * t) + 0.5 * std::sin(2 * M_PI * 360 * t + 0.3)
                                 + 0.25 * std::sin(2 * M_PI * 720 * t + 1.1);
            value += 0.55 * syllable * phrase * voice;
        }
        samples[i] = static_cast<qint16>(std::lround(std::clamp(value, -1.0, 1.0) * 32767));
    }
    return WriteWavFile(path, wave);
}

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
        // And of the voice-message wizard, holding a message: its waveform with
        // the markers set and the play cursor where a test play would be.
        form.PageControl->setCurrentWidget(form.TabSheetWave);
        TWaveWizardPage* voice = form.WavePage;
        const QString sample = settingsDir.filePath(QStringLiteral("message.wav"));
        if (WriteSampleMessage(sample)) {
            voice->WaveDevice = MciWave::Open(voice, sample);
            voice->ShowWaveLength();
            waited.start();
            while (!voice->WaveView->Envelope() && waited.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
            voice->WaveEditStart->setText(QStringLiteral("430"));
            voice->WaveEditEnd->setText(QStringLiteral("5180"));
            voice->WaveView->SetPlayCursor(2350);
        }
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
