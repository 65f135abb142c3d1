// The voice wizard's controller on its own, without a widget: each page and
// what the person does there, and the state it publishes.
#include "Scripted_prompter.h"
#include "Wav_file.h"
#include "Wave_wizard_control.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The controls that are live, in a fixed order, as one short text.
QString Live(const WaveWizardState& s)
{
    // The expected strings in the rows below list their names in this same order. Live on, record
    // and save on would read "record save", so a row that wrote "save record" would fail.
    const std::pair<bool, const char*> controls[] = {
        {s.prevEnabled, "prev"},         {s.nextEnabled, "next"},     {s.sourceEnabled, "source"},
        {s.recordEnabled, "record"},     {s.recordStopEnabled, "stop"}, {s.recordPlayEnabled, "play"},
        {s.testEnabled, "test"},         {s.testStopEnabled, "teststop"}, {s.saveEnabled, "save"}};
    QStringList live;
    for (const auto& [on, name] : controls)
        if (on)
            live << QLatin1String(name);
    return live.join(QLatin1Char(' '));
}

// What a row does once its page is reached. The two Choose events also run WavePageSetup, and
// MoveStart moves a marker and then presses Next, so one event may be several calls on the
// controller.
enum class Event { Setup, ChooseOpen, ChooseNew, Next, Prev, MoveStart };

// Gives each test its own controller, clock, scripted answers and temporary folder. The
// controller's callback captures this, so the fixture has to stay where it was built.
struct Fixture final
{
    // No SoX at all: a test of the gain cannot be made.
    Fixture() : control(clock, QStringLiteral("/nonexistent/sox"), QString(), [this]() -> Prompter& { return prompter; })
    {
        // 8000 samples of 2 bytes on one channel make 16000 bytes, hence the one second. Every
        // byte is 0x10, so each sample is 0x1010, or 4112: a constant level that is not silence.
        Waveform wave;
        wave.format = WaveFormat{8000, 1, SampleType::Int16};
        wave.data = QByteArray(8000 * 2, '\x10');  // one second
        wav = dir.filePath(QStringLiteral("m.wav"));
        WriteWavFile(wav, wave);
    }

    // Goes where the row starts, the way a person gets there.
    void Reach(int page, bool fromFile)
    {
        // The source is chosen before WavePageSetup runs, so the setup already sees the file and
        // its name. Without fromFile the controller keeps the choice it starts with.
        if (fromFile) {
            control.ChooseSource(false, true);
            control.SetSourcePath(wav);
        }
        control.WavePageSetup();
        if (page == WaveWizardState::PageSource)
            return;
        // This first Next leaves the source page, for trimming when a file was chosen and for
        // recording otherwise. The loop then adds one Next for PageGain and two for PageSaving,
        // and none for the two earlier pages. That relies on both being numbered below PageGain,
        // and on PageSaving coming right after it.
        control.Next();
        for (int p = WaveWizardState::PageGain; p <= page; ++p)
            control.Next();
    }

    // Members are built in the order they are declared and destroyed in reverse. The controller is
    // given the clock and a way to reach the prompter, so both stand before it and outlive it.
    ManualTickClock clock;
    ScriptedPrompter prompter;
    QTemporaryDir dir;
    QString wav;
    WaveWizardControl control;
};

} // namespace

// QTest keeps column values in QVariant, and this lets one hold an Event. The macro has to stand
// outside any namespace and ahead of the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(Event)

class TestWaveWizardControl final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with pageAndEvent by the _data suffix. The values in a row are streamed
    // in the order of the columns and must match their types exactly, which is why the page
    // constants are cast to int.
    void pageAndEvent_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("fromFile");
        QTest::addColumn<QString>("path");     // the file box before the event; "-" as reached
        QTest::addColumn<Event>("event");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("pageAfter");
        QTest::addColumn<QString>("live");
        QTest::addColumn<bool>("device");
        // Only the start of the first question's text: the test cuts the real text to this length
        // before comparing.
        QTest::addColumn<QString>("asked");

        // The six controls that stay live around the source and trimming pages when a sound can be
        // used. Rows put prev, next and source in front, which keeps the order Live produces.
        const QString all = QStringLiteral("record stop play test teststop save");
        using S = WaveWizardState;
        const QString reached = QStringLiteral("-");
        const QList<int> none;
        const QList<int> yes{Prompter::Yes};
        const QList<int> no{Prompter::No};

        QTest::newRow("source: a new message is the start") << int(S::PageSource) << false << reached << Event::Setup
                                                             << none << int(S::PageSource) << QStringLiteral("next ") + all << false << QString();
        QTest::newRow("source: a file without a name") << int(S::PageSource) << false << QString() << Event::ChooseOpen
                                                       << none << int(S::PageSource) << QStringLiteral("source ") + all << false << QString();
        // A name alone is enough to make Next live. Whether the file can be opened is found out
        // only when Next is pressed, as the row about a file that is no sound shows.
        QTest::newRow("source: a file with a name") << int(S::PageSource) << false << QStringLiteral("x.wav")
                                                    << Event::ChooseOpen << none << int(S::PageSource)
                                                    << QStringLiteral("next source ") + all << false << QString();
        QTest::newRow("source: back to a new message") << int(S::PageSource) << true << reached << Event::ChooseNew
                                                       << none << int(S::PageSource) << QStringLiteral("next ") + all << false << QString();
        QTest::newRow("source: new, Next records") << int(S::PageSource) << false << reached << Event::Next << none
                                                   << int(S::PageRecording)
                                                   << QStringLiteral("prev record test teststop save") << true
                                                   << QString();
        QTest::newRow("source: a file, Next trims it") << int(S::PageSource) << true << reached << Event::Next << none
                                                       << int(S::PageTrimming) << QStringLiteral("prev next source ") + all << true
                                                       << QString();
        // The name is resolved inside the temporary folder, where only m.wav was written, so
        // opening fails. The page stays, the device is not taken, and the person is told.
        QTest::newRow("source: a file that is no sound") << int(S::PageSource) << true << QStringLiteral("nothing.wav")
                                                         << Event::Next << none << int(S::PageSource)
                                                         << QStringLiteral("next source ") + all << false
                                                         << QStringLiteral("Nie mogę otworzyć tego pliku dźwiękowego");
        QTest::newRow("recording: nothing recorded yet") << int(S::PageRecording) << false << reached << Event::Setup
                                                         << none << int(S::PageRecording)
                                                         << QStringLiteral("prev record test teststop save")
                                                         << true << QString();
        // Going back makes Next live again but does not release the device, and the controls for
        // the sound stay as the recording page left them.
        QTest::newRow("recording: Back") << int(S::PageRecording) << false << reached << Event::Prev << none
                                         << int(S::PageSource) << QStringLiteral("next record test teststop save")
                                         << true << QString();
        QTest::newRow("trimming: Back to the file") << int(S::PageTrimming) << true << reached << Event::Prev << none
                                                    << int(S::PageSource) << QStringLiteral("next source ") + all << true << QString();
        // With the markers untouched nothing is asked. From here on teststop is no longer live,
        // and the later rows show that going Back does not bring it back.
        QTest::newRow("trimming: Next, markers as they were") << int(S::PageTrimming) << true << reached << Event::Next
                                                              << none << int(S::PageGain)
                                                              << QStringLiteral("prev next source record stop play test save")
                                                              << true << QString();
        // The answer No keeps the person on the trimming page with the same controls, teststop
        // included, so the markers can still be applied.
        QTest::newRow("trimming: markers moved, not cut") << int(S::PageTrimming) << true << reached
                                                          << Event::MoveStart << no << int(S::PageTrimming)
                                                          << QStringLiteral("prev next source ") + all << true
                                                          << QStringLiteral("Ustawienia przycięcia dźwięku nie zostaną zastosowane");
        QTest::newRow("gain: Back") << int(S::PageGain) << true << reached << Event::Prev << none
                                    << int(S::PageTrimming)
                                    << QStringLiteral("prev next source record stop play test save") << true << QString();
        QTest::newRow("gain: Next saves") << int(S::PageGain) << true << reached << Event::Next << none
                                          << int(S::PageSaving)
                                          << QStringLiteral("prev next source record stop play test save") << true
                                          << QString();
        QTest::newRow("saving: Back") << int(S::PageSaving) << true << reached << Event::Prev << none
                                      << int(S::PageGain)
                                      << QStringLiteral("prev next source record stop play test save") << true << QString();
        QTest::newRow("saving: Next, not over") << int(S::PageSaving) << true << reached << Event::Next << no
                                                << int(S::PageSaving)
                                                << QStringLiteral("prev next source record stop play test save")
                                                << true << QStringLiteral("Następny krok tego kreatora przeniesie Ciebie");
        // Yes starts the wizard over: the source page returns, prev goes off and the device is let
        // go. The other controls stay as the saving page had them.
        QTest::newRow("saving: Next, over") << int(S::PageSaving) << true << reached << Event::Next << yes
                                            << int(S::PageSource)
                                            << QStringLiteral("next source record stop play test save") << false
                                            << QStringLiteral("Następny krok tego kreatora przeniesie Ciebie");
    }

    void pageAndEvent()
    {
        QFETCH(int, page);
        QFETCH(bool, fromFile);
        QFETCH(QString, path);
        QFETCH(Event, event);
        QFETCH(QList<int>, answers);
        QFETCH(int, pageAfter);
        QFETCH(QString, live);
        QFETCH(bool, device);
        QFETCH(QString, asked);

        Fixture f;
        f.Reach(page, fromFile);
        // Checks the starting point by itself, so a failure here points to the way to the page and
        // not to the event under test.
        QCOMPARE(f.control.State().page, page);
        // An empty path is passed on as it is, because filePath would turn it into the folder's
        // own path and the box would no longer be empty. The bare x.wav also goes through
        // unchanged; other names are placed in the temporary folder.
        if (path != QStringLiteral("-"))
            f.control.SetSourcePath(path.isEmpty() || path == QStringLiteral("x.wav") ? path : f.dir.filePath(path));
        for (const int answer : answers)
            f.prompter.answers << Prompter::Button(answer);
        // Drops whatever was asked on the way to the page, so first() below is a question raised
        // by the event. The spy is made after Reach for the same reason.
        f.prompter.asked.clear();
        QSignalSpy published(&f.control, &WaveWizardControl::changed);

        switch (event) {
        case Event::Setup:
            f.control.WavePageSetup();
            break;
        case Event::ChooseOpen:
            f.control.ChooseSource(false, true);
            f.control.WavePageSetup();
            break;
        case Event::ChooseNew:
            f.control.ChooseSource(true, false);
            f.control.WavePageSetup();
            break;
        case Event::Next:
            f.control.Next();
            break;
        case Event::Prev:
            f.control.Prev();
            break;
        case Event::MoveStart:
            // One small step is enough to make the markers differ from what was applied. Next
            // follows with no cut in between, and that is what raises the question.
            f.control.Range().MoveStartMarker(TrimRange::kSmallStepMs);
            f.control.Next();
            break;
        }

        const WaveWizardState& s = f.control.State();
        QCOMPARE(s.page, pageAfter);
        QCOMPARE(Live(s), live);
        // Only whether a device is held matters here, not its number.
        QCOMPARE(s.device != 0, device);
        QCOMPARE(f.prompter.asked.isEmpty() ? QString() : f.prompter.asked.first().text.left(asked.size()), asked);
        // Whatever happened, the page was told to show it.
        QVERIFY(!published.isEmpty());
    }

    // While a tool runs the chain controls are off, and they come back as
    // they were: the state says so to the page before the box opens.
    void aFailedTestGivesTheControlsBack()
    {
        Fixture f;
        f.Reach(WaveWizardState::PageGain, true);
        // Collects the live controls at every change, since the final state alone could not show
        // that they went off in between. It is connected after Reach, so it holds only what
        // TestGain publishes.
        QList<QString> seen;
        QObject::connect(&f.control, &WaveWizardControl::changed, &f.control,
                         [&] { seen << Live(f.control.State()); });
        // The checks follow with no event loop between, so the failure has to be reported and the
        // controls restored before this call returns.
        f.control.TestGain(false);
        // The test file cannot be made, and the person is told.
        QCOMPARE(f.prompter.asked.size(), 1);
        // Compared with the set before the test, prev, next, test and save are gone while source,
        // record, stop and play stay. Other states may be published too, so the list is searched
        // and not compared whole.
        QVERIFY(seen.contains(QStringLiteral("source record stop play")));
        QCOMPARE(Live(f.control.State()), QStringLiteral("prev next source record stop play test save"));
        QCOMPARE(f.control.State().busy, 0);
    }

    void theLevelIsShownInDecibels()
    {
        // No page has to be reached: the text is there from the start. Zero carries no sign, while
        // a positive level gets a plus.
        Fixture f;
        QCOMPARE(f.control.State().levelText, QStringLiteral("0 dB"));
        f.control.SetLevel(12);
        QCOMPARE(f.control.State().levelText, QStringLiteral("+12 dB"));
    }
};

// Runs on a QCoreApplication, so no display is needed; that is enough because the controller is
// tested without a widget.
QTEST_GUILESS_MAIN(TestWaveWizardControl)
#include "test_wave_wizard_control.moc"
