// The voice-message wizard inside the real main window: where it sits, the
// names the window keeps, its refresh on show and its clean-up at the end.
#include "Sim_process.h"
#include "Parts.h"
#include "Unitmain.h"
#include "Voice_fixture.h"
#include "Wave_wizard.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "Page_control.h"

// Drives a whole TFormMain by clicks and edits, finding the page's widgets by name through Part.
// Each test builds its own settings file, clock, globals and window, and puts a ScriptedPrompter
// in place of real dialogs, so questions get prepared answers and messages are recorded.
class TestWaveFormMain final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hostedOnTheVoiceTab()
    {
        VOICE_NEEDS_SOX();
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("message.wav"));
        QVERIFY(voicetest::MakeTone(source, 1000, 8000, 1, {QStringLiteral("-b"), QStringLiteral("16")}));
        // The decoder comes from the settings file like every program.
        SettingsFile settings(LoopbackSettings(9) + "[Tools]\nSox=sox\nDecoder=sox\n");
        // The clock is declared before the globals and the globals before the window, so they are
        // destroyed in reverse and neither goes while something still refers to it.
        ManualTickClock clock(100000);
        Globals globals(clock);
        auto form = std::make_unique<TFormMain>(globals, settings.Path());
        // The window owns the prompter after the reset below. This plain pointer is for reading
        // the recorded messages and is valid only while the window lives.
        auto* prompter = new voicetest::ScriptedPrompter;
        form->prompter.reset(prompter);
        form->show();

        TWaveWizardPage* page = form->WavePage;
        QVERIFY(page);
        QCOMPARE(page->parentWidget(), form->TabSheetWave);
        QCOMPARE(Part<QStackedWidget>(form->WavePage, "WaveNotebook"), Part<QStackedWidget>(page, "WaveNotebook"));
        QCOMPARE(Part<QPushButton>(form->WavePage, "ButtonWavePrev"), Part<QPushButton>(page, "ButtonWavePrev"));
        QCOMPARE(Part<QPushButton>(form->WavePage, "ButtonWaveNext"), Part<QPushButton>(page, "ButtonWaveNext"));
        QCOMPARE(Part<QLabel>(form->WavePage, "Label2")->text(),
                 QStringLiteral("Tworzenie pliku komunikatu dla centrali Norvane"));
        QCOMPARE(form->PageControl->tabText(1), QStringLiteral("Tworzenie plików komunikatów"));
        // Shown: page 0 refreshed.
        QCOMPARE(Part<QStackedWidget>(form->WavePage, "WaveNotebook")->currentIndex(), 0);
        // The first page has nothing before it, so only the way forward is open.
        QVERIFY(Part<QPushButton>(form->WavePage, "ButtonWaveNext")->isEnabled()
                && !Part<QPushButton>(form->WavePage, "ButtonWavePrev")->isEnabled());

        // The window's prompter, replaced after it was built, is the one asked;
        // a bad marker is reported under the application's title.
        form->PageControl->setCurrentWidget(form->TabSheetWave);
        // The page fills the tab, whose size is known once it shows.
        QCoreApplication::processEvents();
        QCOMPARE(page->size(), form->TabSheetWave->size());
        QCOMPARE(page->size(), TWaveWizardPage::kSize);
        QTest::mouseClick(Part<QRadioButton>(page, "RadioWaveOtworz"), Qt::LeftButton);
        Part<QLineEdit>(page, "EditOtworzWave")->setText(source);
        QTest::mouseClick(Part<QPushButton>(form->WavePage, "ButtonWaveNext"), Qt::LeftButton);
        // Choosing to open a file leads from page 0 straight to page 2, past page 1.
        QCOMPARE(Part<QStackedWidget>(form->WavePage, "WaveNotebook")->currentIndex(), 2);
        Part<QLineEdit>(page, "WaveEditStart")->clear();
        // Called directly, so the check does not depend on keyboard focus, which a test window may
        // not get.
        page->WaveEditStartExit();
        QCOMPARE(prompter->messages.size(), 1);
        QCOMPARE(prompter->messages[0].caption, QStringLiteral("Program serwisowy centrali WWW"));

        // A test build leaves temporary files; the window's end takes them.
        Part<QLineEdit>(page, "WaveEditStart")->setText(QStringLiteral("0"));
        QTest::mouseClick(Part<QPushButton>(form->WavePage, "ButtonWaveNext"), Qt::LeftButton);
        QTest::mouseClick(Part<QPushButton>(page, "WaveButtonTestLevel"), Qt::LeftButton);
        // The folder and the device are copied out now, because the page goes with the window and
        // could not be asked afterwards.
        const QString folder = page->Chain().TempFolder();
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 3);
        const MciWave::DeviceId device = page->State().device;
        QVERIFY(device != 0);
        // Destroys the window rather than just closing it. The temporary folder and the open
        // device must go with it, while the user's own source file must stay.
        form.reset();
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(WaveDevices::Find(device) == nullptr);
        QVERIFY(QFileInfo::exists(source));
    }

    // Closing the window during a save stops the tool at once; the file
    // that was there stays as it was, and no box is left to answer.
    void closingTheWindowStopsASave()
    {
        VOICE_NEEDS_SOX();
        // Otherwise closing the only window could make the application quit while the save is
        // still waiting.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("message.wav"));
        QVERIFY(voicetest::MakeTone(source, 1000, 8000, 1, {QStringLiteral("-b"), QStringLiteral("16")}));
        const QString sox = dir.filePath(QStringLiteral("slow-sox"));
        {
            QFile script(sox);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // Stands in for sox. When the second argument is -r it writes a partial output, drops
            // the marker file "converting" next to itself and waits; other calls go on to the real
            // sox. The sleep runs in the background because a shell holds a trap back until its
            // foreground command ends. The trap exits with 0, so a stopped conversion cannot be
            // told from a finished one by its exit code.
            script.write("#!/bin/sh\ncase \"$2\" in -r)\n"
                         "  trap 'exit 0' INT TERM; echo partial > \"${12}\"; touch \"$(dirname \"$0\")/converting\"\n"
                         "  sleep 60 & wait; exit 0;;\nesac\nexec sox \"$@\"\n");
            // The script must be written out and closed before it is run; Linux refuses to execute
            // a file still open for writing.
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const QString out = dir.filePath(QStringLiteral("out.wav"));
        // An existing destination that differs from the source in length and sample size, so a
        // replaced file would show in its hash.
        QVERIFY(voicetest::MakeTone(out, 700, 8000, 1, {QStringLiteral("-b"), QStringLiteral("8")}));
        const QByteArray before = voicetest::Sha256(out);

        SettingsFile settings(LoopbackSettings(9) + "[Tools]\nSox=" + sox.toUtf8() + "\nDecoder=sox\n");
        ManualTickClock clock(100000);
        Globals globals(clock);
        auto form = std::make_unique<TFormMain>(globals, settings.Path());
        auto* prompter = new voicetest::ScriptedPrompter;
        form->prompter.reset(prompter);
        form->show();
        TWaveWizardPage* page = form->WavePage;
        form->PageControl->setCurrentWidget(form->TabSheetWave);
        QTest::mouseClick(Part<QRadioButton>(page, "RadioWaveOtworz"), Qt::LeftButton);
        Part<QLineEdit>(page, "EditOtworzWave")->setText(source);
        // Three steps reach page 4, not 3, since the first one goes from page 0 to page 2.
        for (int step = 0; step < 3; ++step)
            QTest::mouseClick(Part<QPushButton>(form->WavePage, "ButtonWaveNext"), Qt::LeftButton);
        QCOMPARE(Part<QStackedWidget>(form->WavePage, "WaveNotebook")->currentIndex(), 4);

        prompter->savePaths = {out};
        QTimer poll;
        bool closed = false;
        // The click on Save below does not return until the save is over, so the window has to be
        // closed from a timer that fires meanwhile. The flag is set before close(), so a further
        // tick cannot close it again.
        connect(&poll, &QTimer::timeout, this, [&] {
            if (!closed && QFileInfo::exists(dir.filePath(QStringLiteral("converting")))) {
                closed = true;
                form->close();
            }
        });
        poll.start(10);
        QElapsedTimer elapsed;
        elapsed.start();
        QTest::mouseClick(Part<QPushButton>(page, "WaveButtonSave"), Qt::LeftButton);
        // Shows that the conversion had really begun and that events were handled during the save;
        // without this the checks below could pass with nothing stopped.
        QVERIFY(closed);
        // Well under the script's 60 seconds, so a save that merely waited for the tool to end
        // would fail here.
        QVERIFY2(elapsed.elapsed() < 20000, "the tool was not stopped");
        QVERIFY(!form->isVisible());
        QCOMPARE(voicetest::Sha256(out), before);
        // Looks for dot files, which QDir leaves out unless asked for Hidden; a partial result
        // left under such a name beside the destination would be found.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden), QStringList{});
        QVERIFY(prompter->messages.isEmpty());
    }
};

// The window is made of widgets, so this needs the full application object.
QTEST_MAIN(TestWaveFormMain)
#include "test_wave_formmain.moc"
