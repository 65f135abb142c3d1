// norvane-screenshots OUTPUT_DIR: renders every tab and wizard page of the
// real main window to PNG files. Every picture shows a state a real run
// reaches: the tool drives the window with its buttons through one firmware
// update of a simulated exchange on loopback and through one voice message,
// answering the message boxes as a user would.
#include "Globals.h"
#include "Page_control.h"
#include "Prompter.h"
#include "Translations.h"
#include "Unitmain.h"
#include "Update_wizard.h"
#include "Wav_file.h"
#include "Wave_wizard.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

int Fail(const char* reason)
{
    std::fprintf(stderr, "norvane-screenshots: %s\n", reason);
    return 1;
}

// Answers as a user going the whole way would: OK, Yes, and the files given.
class UserPrompter final : public Prompter
{
public:
    QStringList openAnswers;
    QStringList saveAnswers;

    Button Ask(const QString& text, const QString& caption, Icon, int buttons, Button) override
    {
        std::fprintf(stderr, "norvane-screenshots: [%s] %s\n", qPrintable(caption), qPrintable(text));
        return (buttons & Ok) ? Ok : Yes;
    }
    QString OpenFile(const FileDialog&) override { return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst(); }
    QString SaveFile(const FileDialog&) override { return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst(); }
};

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

void Click(QAbstractButton* button)
{
    if (button->isEnabled())
        button->click();
}

// A wizard's component, by its name; without it the tool stops there.
template <typename T>
T* Part(const QWidget& page, const char* name)
{
    T* part = page.findChild<T*>(QLatin1String(name));
    if (part == nullptr)
        qFatal("norvane-screenshots: no %s named %s", T::staticMetaObject.className(), name);
    return part;
}

void Click(const QWidget& page, const char* button)
{
    Click(Part<QAbstractButton>(page, button));
}

// A firmware file: the 15-byte header, the program part, the configuration part.
QByteArray FirmwareFile(std::uint32_t programSize, std::uint32_t configSize)
{
    QByteArray bytes(15, '\0');
    auto* h = reinterpret_cast<uchar*>(bytes.data());
    std::memcpy(h, "NVF", 3);
    qToLittleEndian<std::uint16_t>(2, h + 3);
    qToLittleEndian<std::uint16_t>(5, h + 5);
    qToLittleEndian<std::uint32_t>(programSize, h + 7);
    qToLittleEndian<std::uint32_t>(configSize, h + 11);
    for (std::uint32_t i = 0; i < programSize + configSize; ++i)
        bytes.append(static_cast<char>((i * 7 + 3) & 0xFF));
    return bytes;
}

// Two seconds of a 440 Hz tone in the exchange's own format.
// A spoken-like message of six seconds: syllables over a quiet hiss.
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

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The simulated exchanges' addresses: 127.0.0.2 to .4, or with
// NORVANE_SCREENSHOT_NET=192.168.1 (in a network namespace whose loopback
// holds that network) .20 to .22 of it, as on a site.
QString ExchangeAddress(int n)
{
    const QString net = qEnvironmentVariable("NORVANE_SCREENSHOT_NET");
    return net.isEmpty() ? QStringLiteral("127.0.0.%1").arg(2 + n) : QStringLiteral("%1.%2").arg(net).arg(20 + n);
}

// The simulated exchanges the pictures show (also the arguments for a
// simulator started elsewhere, see NORVANE_SIM_PORTS).
QStringList SimulatorArguments(std::uint32_t programSize)
{
    return {QStringLiteral("--discovery-port"), QStringLiteral("0"), QStringLiteral("--loader-port"),
            QStringLiteral("0"), QStringLiteral("--restart-port"), QStringLiteral("0"), QStringLiteral("--ftp-port"),
            QStringLiteral("0"), QStringLiteral("--back-after"), QStringLiteral("300"),
            QStringLiteral("--program-size"), QString::number(programSize), QStringLiteral("--exchange"),
            QStringLiteral("CENTRALA BIURO,00:1A:2B:3C:4D:01,") + ExchangeAddress(0), QStringLiteral("--exchange"),
            QStringLiteral("CENTRALA HALA,00:1A:2B:3C:4D:02,") + ExchangeAddress(1), QStringLiteral("--exchange"),
            QStringLiteral("MAGAZYN,00:1A:2B:3C:4D:03,") + ExchangeAddress(2)};
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // In the locale's language, as the program shows itself (LANGUAGE=en for English).
    InstallTranslations(Program::Window);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2)
        return Fail("usage: norvane-screenshots OUTPUT_DIR");
    // Absolute: the window makes its own folder the current one.
    QDir out(QDir(args[1]).absolutePath());
    if (!out.mkpath(QStringLiteral(".")))
        return Fail("cannot create the output folder");

    QTemporaryDir work;
    // The demo update goes to a record of its own, not the user's.
    qputenv("XDG_STATE_HOME", work.filePath(QStringLiteral("state")).toLocal8Bit());
    const QString firmwarePath = work.filePath(QStringLiteral("norvane-2.05.nvf"));
    const QString voicePath = work.filePath(QStringLiteral("komunikat.wav"));
    constexpr std::uint32_t programSize = 24 * 2000;
    if (!WriteFile(firmwarePath, FirmwareFile(programSize, 8 * 1024)) || !WriteSampleMessage(voicePath))
        return Fail("cannot write the firmware and voice files");

    const QString bin = QCoreApplication::applicationDirPath();
    QProcess sim;
    QHash<QByteArray, QByteArray> ports;
    bool ready = false;
    // NORVANE_SIM_PORTS ("discovery=N,loader=N,restart=N,ftp=N") names a
    // simulator someone else started with the arguments below, e.g. the
    // Linux one while this program runs under wine, which cannot read a
    // Linux program's output.
    if (const QByteArray given = qgetenv("NORVANE_SIM_PORTS"); !given.isEmpty()) {
        for (const QByteArray& pair : given.split(',')) {
            const QList<QByteArray> words = pair.trimmed().split('=');
            if (words.size() == 2)
                ports.insert(words[0], words[1]);
        }
        ready = true;
    } else {
        sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sim.start(QDir(bin).filePath(QStringLiteral("norvane-exchange-sim")), SimulatorArguments(programSize));
    }
    // Each exchange starts an FTP server of its own: slow on a busy machine.
    while (!ready && sim.waitForReadyRead(30000)) {
        while (sim.canReadLine()) {
            const QList<QByteArray> words = sim.readLine().trimmed().split(' ');
            if (words.size() == 2)
                ports.insert(words[0], words[1]);
            ready = ready || words.value(0) == "ready";
        }
    }
    if (!ready || ports.value("discovery").isEmpty())
        return Fail("the simulator did not start");
    if (ports.value("ftp").isEmpty() || ports.value("ftp") == "unavailable")
        return Fail("the simulator has no FTP server (python3-pyftpdlib is missing)");

    // NORVANE_SCREENSHOT_SETTINGS: where the settings file goes, so that
    // the About page shows a user's own place (in a namespace of its own).
    QString settingsPath = qEnvironmentVariable("NORVANE_SCREENSHOT_SETTINGS");
    if (settingsPath.isEmpty())
        settingsPath = work.filePath(QStringLiteral("norvane-service.INI"));
    else if (!QDir().mkpath(QFileInfo(settingsPath).absolutePath()))
        return Fail("cannot create the settings folder");
    if (!WriteFile(settingsPath, "[Net]\nDiscoveryAddress=127.0.0.1\nDiscoveryPort=" + ports.value("discovery")
                                     + "\nAddress=127.0.0.1\nBootLoaderPort=" + ports.value("loader")
                                     + "\nRestartPort=" + ports.value("restart") + "\n[Ftp]\nPort="
                                     + ports.value("ftp") + "\n"))
        return Fail("cannot write the settings file");

    SystemTickClock clock;
    Globals globals(clock);
    globals.udpBroadcast.Open(ports.value("discovery").toUShort(), QStringLiteral("127.0.0.1"));
    QStringList missed;
    {
        TFormMain form(globals, settingsPath);
        auto prompter = std::make_unique<UserPrompter>();
        UserPrompter& user = *prompter;
        form.prompter = std::move(prompter);
        form.openUrl = [](const QUrl&) {};
        form.show();
        TUpdateWizardPage& w = *form.UpdatePage;
        TWaveWizardPage& v = *form.WavePage;

        auto shoot = [&](const QString& name) {
            QCoreApplication::processEvents();
            const QString file = out.filePath(name + QStringLiteral(".png"));
            if (!form.grab().save(file))
                missed << name;
            std::printf("%s\n", qPrintable(file));
        };
        auto step = [&](bool reached, const QString& name) {
            if (reached)
                shoot(name);
            else
                missed << name;
        };

        // The tabs as the program starts, once discovery has found the exchanges.
        WaitFor([&] { return globals.listaUrzadzen.Count() == 3; }, 10000);
        shoot(QStringLiteral("about"));
        form.PageControl->setCurrentWidget(form.TabSheetDiscoverer);
        shoot(QStringLiteral("discoverer"));
        {
            // Sorted by name, last first, with the right-click menu
            // open on the second row; the menu is a window of its own, so it
            // is painted onto the window's picture where it shows.
            QTableView* grid = form.DrawGridDiscoverer;
            grid->sortByColumn(1, Qt::DescendingOrder);
            const QPoint at = grid->visualRect(grid->model()->index(1, 1)).center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
            QCoreApplication::sendEvent(grid->viewport(), &event);
            QCoreApplication::processEvents();
            QPixmap picture = form.grab();
            if (form.PopupMenuDiscoverer->isVisible()) {
                QPainter painter(&picture);
                painter.drawPixmap(form.mapFromGlobal(form.PopupMenuDiscoverer->pos()),
                                   form.PopupMenuDiscoverer->grab());
            } else {
                missed << QStringLiteral("discoverer-menu");
            }
            form.PopupMenuDiscoverer->close();
            const QString file = out.filePath(QStringLiteral("discoverer-menu.png"));
            if (!picture.save(file))
                missed << QStringLiteral("discoverer-menu");
            std::printf("%s\n", qPrintable(file));
            grid->sortByColumn(-1, Qt::AscendingOrder);
        }

        // A voice message from a file: open, trim, gain, save.
        form.PageControl->setCurrentWidget(form.TabSheetWave);
        shoot(QStringLiteral("wave"));
        shoot(QStringLiteral("wave-0"));
        Click(v, "RadioWaveNowy");
        Click(v, "ButtonWaveNext");
        step(v.CurrentPage() == TWaveWizardPage::PageRecording, QStringLiteral("wave-1"));
        Click(v, "ButtonWavePrev");
        Click(v, "RadioWaveOtworz");
        user.openAnswers << voicePath;
        Click(v, "ButtonOtworzWave");
        Click(v, "ButtonWaveNext");
        // The waveform is drawn once its envelope is ready; the markers are
        // typed in as a user trims the silence at both ends.
        const bool trimming = v.CurrentPage() == TWaveWizardPage::PageTrimming;
        WaitFor([&] { return Part<TWaveformView>(v, "WaveView")->Envelope() != nullptr; }, 5000);
        Part<QLineEdit>(v, "WaveEditStart")->setText(QStringLiteral("430"));
        Part<QLineEdit>(v, "WaveEditEnd")->setText(QStringLiteral("5180"));
        step(trimming, QStringLiteral("wave-2"));
        Click(v, "ButtonWaveNext");
        step(v.CurrentPage() == TWaveWizardPage::PageGain, QStringLiteral("wave-3"));
        Click(v, "ButtonWaveNext");
        step(v.CurrentPage() == TWaveWizardPage::PageSaving, QStringLiteral("wave-4"));
        // Next on the last page starts over, as a user would for the next message.
        Click(v, "ButtonWaveNext");

        // One firmware update of CENTRALA BIURO.
        form.PageControl->setCurrentWidget(form.TabSheetUpdate);
        shoot(QStringLiteral("update"));
        QPushButton* next = Part<QPushButton>(w, "ButtonNext");
        user.openAnswers << firmwarePath;
        Click(w, "ButtonFirmware");
        step(!Part<QLineEdit>(w, "EditFirmware")->text().isEmpty(), QStringLiteral("update-0"));
        Click(next);
        step(w.CurrentPage() == TUpdateWizardPage::PageVersion, QStringLiteral("update-1"));
        Click(next);
        WaitFor([&] { return Part<QPushButton>(w, "ButtonReset")->isEnabled(); }, 10000);
        // The user picks the exchange whose address the simulator serves
        // FTP on (the first row already is the grid's current row).
        auto* resetGrid = Part<QTableView>(w, "DrawGridReset");
        resetGrid->setCurrentIndex(resetGrid->model()->index(0, 1));
        Click(w, "ButtonReset");
        step(WaitFor([&] { return w.Control().State().prepared; }, 10000), QStringLiteral("update-2"));

        // Page 3 shows when programming cannot start: the file was moved
        // away meanwhile. Put back, Next starts programming from there.
        const QString movedPath = firmwarePath + QStringLiteral(".moved");
        QFile::rename(firmwarePath, movedPath);
        Click(next);
        const bool warning = w.CurrentPage() == TUpdateWizardPage::PageWarning;
        step(warning, QStringLiteral("update-3"));
        QFile::rename(movedPath, firmwarePath);
        if (warning)
            Click(next);

        // Programming, half-way, with a rate in the figures under the bar.
        const auto* bar = Part<QProgressBar>(w, "ProgressBarProgramming");
        const auto* figures = Part<QLabel>(w, "LabelFigures");
        step(WaitFor([&] { return bar->value() * 2 >= bar->maximum()
                                  && !figures->text().contains(QStringLiteral(" 0,0 KiB/s"))
                                  && !figures->text().contains(QStringLiteral(" 0.0 KiB/s")); },
                     60000),
             QStringLiteral("update-4"));
        WaitFor([&] { return next->isEnabled(); }, 60000);
        // Run; the exchange is found again under its name.
        Click(next);
        step(WaitFor([&] { return w.CurrentPage() == TUpdateWizardPage::PageSearch && next->isEnabled(); }, 20000),
             QStringLiteral("update-5"));
        // The configuration upload over FTP.
        Click(next);
        // Once the wizard's timer has filled the bar: the upload is over.
        const auto* ftpBar = Part<QProgressBar>(w, "ProgressBarFtp");
        step(WaitFor([&] { return w.CurrentPage() == TUpdateWizardPage::PageUpload
                                  && !w.Control().Upload().uploadRunning && next->isEnabled()
                                  && ftpBar->value() == ftpBar->maximum(); },
                     60000),
             QStringLiteral("update-6"));
        Click(next);
        step(w.CurrentPage() == TUpdateWizardPage::PageDone, QStringLiteral("update-7"));
        Click(next);  // "Zakończ"
    }
    if (sim.state() != QProcess::NotRunning) {
        sim.write("quit\n");
        if (!sim.waitForFinished(3000))
            sim.kill();
    }
    for (const QString& name : missed)
        std::fprintf(stderr, "norvane-screenshots: %s not reached\n", qPrintable(name));
    return missed.isEmpty() ? 0 : Fail("some pages were not reached or could not be written");
}
