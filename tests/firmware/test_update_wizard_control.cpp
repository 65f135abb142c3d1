// The update wizard's controller on its own, without a widget: each page and
// what happens there, and the state it publishes. The road is the real
// UpdateFlow; where the exchange would answer (the loader, the end of the
// programming run, Run's acknowledgement) the session reports it as its
// reply reader would, and nothing else is on the network.
#include "../firmware/Firmware_fixture.h"
#include "Guide.h"
#include "Scripted_prompter.h"
#include "Update_wizard_control.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Page = UpdateWizardState::Page;
using Mark = UpdateWizardState::Mark;

// The controls that are live, in a fixed order, as one short text; Reset
// only on the page that has it.
QString Live(const UpdateWizardState& s)
{
    // The names go in one fixed order and are joined by a single space, so a state compares as
    // plain text such as "prev next". With nothing live the result is empty, which compares equal
    // to the QString() the rows use.
    QStringList live;
    if (s.prevEnabled)
        live << QStringLiteral("prev");
    if (s.nextEnabled)
        live << QStringLiteral("next");
    if (s.page == UpdateWizardState::PageRestart && s.resetEnabled)
        live << QStringLiteral("reset");
    if (s.helpShown)
        live << QStringLiteral("help");
    return live.join(QLatin1Char(' '));
}

// The last question: its icon and the guide's section it offers.
QString Asked(const ScriptedPrompter& prompter, int before)
{
    // The size of the question list before the event tells whether a new question came; an
    // unchanged size gives an empty text.
    if (prompter.asked.size() == before)
        return {};
    // Indexed by the icon's numeric value, so the strings must keep the order of the prompter's
    // icon values; a value past the fifth would read beyond the array.
    static const char* const icons[] = {"none", "info", "warning", "error", "question"};
    const ScriptedPrompter::Asked& last = prompter.asked.last();
    QString asked = QLatin1String(icons[static_cast<int>(last.icon)]);
    // A question without a guide section is its icon alone, such as "question"; with one, the
    // topic follows after a space, the same form the rows build.
    if (!last.helpTopic.isEmpty())
        asked += QLatin1Char(' ') + last.helpTopic;
    return asked;
}

// Where a row starts.
enum class Start { File, FileChosen, Version, Restart, Prepared, Programming, Programmed, ProgrammingFailed, Starting, Search };
// What happens there: the person's answers and the road's events.
enum class Event {
    PathTyped,
    PathCleared,
    Next,
    NextBadFile,
    NextFileChanged,
    Prev,
    ResetOne,
    ResetTwo,
    LoaderAnswers,
    Programmed,
    ProgrammingFails,
    RunAnswered,
    RowChosen,
    FirewallTicks,
};

// A real controller with its collaborators, one firmware file in a temporary directory and one
// listed exchange. Reach brings it to a starting stage through the controller's own calls, Do then
// applies one event, and the test reads the published state and the scripted prompter.
struct Fixture final
{
    Fixture()
        : control({list, tcp, discovery, state, bootLoader, settings, clock,
                   [this]() -> Prompter& { return prompter; }})
    {
        // The 3000 bytes of program come back later as the maximum of the programming progress;
        // the 2000 bytes of configuration are not counted there.
        fixture.program = FirmwareFixture::Random(3000, 1);
        fixture.config = FirmwareFixture::Random(2000, 2);
        path = dir.filePath(QStringLiteral("fw.nvf"));
        FirmwareFixture::Write(path, fixture.Bytes());
        // The service record is pointed into the temporary directory, so a run through the road
        // leaves it there and it goes when the fixture does.
        control.SetServiceRecordPath(dir.filePath(QStringLiteral("service-record.csv")));
        control.TimerWizzard().stop();  // ticks are stepped by hand
        // This becomes row 0, the row that ResetOne, RowChosen and the last steps of
        // shownAlongTheRoad refer to.
        list.AddOrUpdate("CENTRALA 1", QStringLiteral("10.0.0.2"), "00:1A:2B:3C:4D:01");
    }

    // The loader's answer, as the reply reader reports it: the road takes
    // the loader and waits for the person at programming.
    void LoaderAnswers()
    {
        // The identifier must be in place before the signal, because the signal carries no data
        // and its directly connected slots run inside the emit.
        state.loaderId = {0x12, 0x34};
        Q_EMIT control.Session().pageRefreshNeeded();
    }

    // The run ends: every byte acknowledged, or failed.
    void RunEnds(bool ok)
    {
        ProgrammingSession& session = control.Session();
        // The session's own timer is stopped first, so nothing it drives can run after the outcome
        // is set by hand.
        session.Timer().stop();
        if (ok) {
            // Success takes both values: the position at its maximum, here 3000 of 3000, and
            // nothing remaining. They are set before the refresh signal so that whoever handles it
            // sees the finished run.
            session.progressPosition = session.progressMaximum;
            state.remaining = 0;
        } else {
            // A failure sets just the flag and leaves the position where it stood.
            session.programmingFailed = true;
        }
        Q_EMIT session.pageRefreshNeeded();
    }

    // Goes where the row starts, the way a person gets there.
    void Reach(Start start)
    {
        // The stages form a ladder: each return leaves the controller at the stage asked for, and
        // a later stage passes through the earlier ones. Starting, for example, means path, Next,
        // Next, loader answer, Next, successful end, Next.
        if (start == Start::File)
            return;
        control.SetFirmwarePath(path);
        if (start == Start::FileChosen)
            return;
        control.Next();
        if (start == Start::Version)
            return;
        control.Next();
        if (start == Start::Restart)
            return;
        LoaderAnswers();
        if (start == Start::Prepared)
            return;
        control.Next();
        if (start == Start::Programming)
            return;
        // Programmed, Starting and Search need a successful run, so just ProgrammingFailed passes
        // false here.
        RunEnds(start != Start::ProgrammingFailed);
        if (start == Start::Programmed || start == Start::ProgrammingFailed)
            return;
        // On the programming page after a good run, Next sends Run and the page stays; it is the
        // acknowledgement below that moves on to the search.
        control.Next();
        if (start == Start::Starting)
            return;
        Q_EMIT control.Session().runAcknowledged();
    }

    void Do(Event event)
    {
        switch (event) {
        case Event::PathTyped:
            control.SetFirmwarePath(path);
            break;
        case Event::PathCleared:
            control.SetFirmwarePath(QString());
            break;
        case Event::Next:
            control.Next();
            break;
        case Event::NextBadFile:
            // The file was never written to the temporary directory, so it cannot be opened, while
            // the path itself is not empty and Next stays live.
            control.SetFirmwarePath(dir.filePath(QStringLiteral("missing.nvf")));
            control.Next();
            break;
        case Event::NextFileChanged: {
            QFile file(path);
            // ReadWrite keeps the contents, where WriteOnly alone would truncate the file. One
            // byte is written over the last one, so the size stays the same and the change lies in
            // the contents alone.
            if (file.open(QIODevice::ReadWrite)) {
                file.seek(file.size() - 1);
                file.write("\x5a");
            }
            // Closing flushes the written byte to disk; without it Next could still read the old
            // contents.
            file.close();
            control.Next();
            break;
        }
        case Event::Prev:
            control.Prev();
            break;
        case Event::ResetOne:
            control.Reset({0}, 0);
            break;
        case Event::ResetTwo:
            // The second exchange has to be listed before the reset, since the call names rows 0
            // and 1.
            list.AddOrUpdate("CENTRALA 2", QStringLiteral("10.0.0.3"), "00:1A:2B:3C:4D:02");
            control.Reset({0, 1}, 1);
            break;
        case Event::LoaderAnswers:
            LoaderAnswers();
            break;
        case Event::Programmed:
            RunEnds(true);
            break;
        case Event::ProgrammingFails:
            RunEnds(false);
            break;
        case Event::RunAnswered:
            Q_EMIT control.Session().runAcknowledged();
            break;
        case Event::RowChosen:
            control.ChooseRow(0);
            break;
        case Event::FirewallTicks:
            // The restart command went out and no loader answers: the
            // notice comes at the wizard's 21st count, 16 ticks later.
            Q_EMIT control.Flow().restartHandedOver(true);
            for (int tick = 0; tick < 15; ++tick)
                control.TimerWizzardTimer();
            // Sampled after 15 ticks, before the 16th: once that tick has run, a question that
            // came too soon would look the same as one that came on time.
            early = !prompter.asked.isEmpty();
            control.TimerWizzardTimer();
            break;
        }
    }

    bool early = false;  // a question came before its time
    QTemporaryDir dir;
    FirmwareFixture fixture;
    QString path;
    // Members are built in the order they are declared, so the clock must stand before the list
    // and the discovery service that are constructed with it.
    ManualTickClock clock;
    ScriptedPrompter prompter;
    ListaUrzadzen list{clock};
    TCP_Conn tcp;
    UdpBroadcast discoverySocket;
    DiscoveryService discovery{discoverySocket, list, clock};
    BootLoaderState state;
    UdpBootLoader bootLoader;
    Settings settings;
    // Declared last because it is built from the members above; it is therefore also destroyed
    // first, while they still exist.
    UpdateWizardControl control;
};

} // namespace

// Qt Test carries row values as meta types, so both enums must be declared here, at global scope,
// before addColumn and QFETCH use them.
Q_DECLARE_METATYPE(Start)
Q_DECLARE_METATYPE(Event)

class TestUpdateWizardControl final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with pageAndEvent by the _data suffix and runs that test once for each
    // row. The values of a row must follow the order of the columns.
    void pageAndEvent_data()
    {
        QTest::addColumn<Start>("start");
        QTest::addColumn<Event>("event");
        // Button codes are kept as int, which needs no further meta type, and are cast back when
        // the prompter is loaded.
        QTest::addColumn<QList<int>>("answers");
        // The column is int, so the rows convert the page explicitly; streaming the enumerator
        // itself would not match the column's type.
        QTest::addColumn<int>("pageAfter");
        QTest::addColumn<QString>("live");
        QTest::addColumn<QString>("asked");  // icon and guide section of the question; empty: none

        using P = UpdateWizardState;
        const QString firmwareFile = QStringLiteral("error ") + GuideTopic::kFirmwareFile;
        QTest::newRow("file: a path typed") << Start::File << Event::PathTyped << QList<int>{} << int(P::PageFile)
                                            << QStringLiteral("next") << QString();
        QTest::newRow("file: the path cleared") << Start::FileChosen << Event::PathCleared << QList<int>{}
                                                << int(P::PageFile) << QString() << QString();
        // The page does not move and Next stays live, because a path is still entered; what
        // differs from a typed path is the error question.
        QTest::newRow("file: Next, no such file") << Start::File << Event::NextBadFile << QList<int>{}
                                                  << int(P::PageFile) << QStringLiteral("next") << firmwareFile;
        QTest::newRow("file: Next") << Start::FileChosen << Event::Next << QList<int>{} << int(P::PageVersion)
                                    << QStringLiteral("prev next") << QString();
        QTest::newRow("version: Back") << Start::Version << Event::Prev << QList<int>{} << int(P::PageFile)
                                       << QStringLiteral("next") << QString();
        // Next goes dead on arrival and Reset comes alive; the loader's answer, a few rows down,
        // swaps the two.
        QTest::newRow("version: Next starts the road") << Start::Version << Event::Next << QList<int>{}
                                                       << int(P::PageRestart) << QStringLiteral("prev reset")
                                                       << QString();
        QTest::newRow("restart: Back ends the road") << Start::Restart << Event::Prev << QList<int>{}
                                                     << int(P::PageVersion) << QStringLiteral("prev next")
                                                     << QString();
        QTest::newRow("restart: Reset, the person cancels")
            << Start::Restart << Event::ResetOne << QList<int>{Prompter::Cancel} << int(P::PageRestart)
            << QStringLiteral("prev reset") << QStringLiteral("question");
        // Two rows are to be reset, yet the single scripted Cancel settles both and leaves the
        // page as it was.
        QTest::newRow("restart: Reset of two, one question for the walk, cancelled")
            << Start::Restart << Event::ResetTwo << QList<int>{Prompter::Cancel} << int(P::PageRestart)
            << QStringLiteral("prev reset") << QStringLiteral("question");
        QTest::newRow("restart: a loader answers") << Start::Restart << Event::LoaderAnswers << QList<int>{}
                                                   << int(P::PageRestart) << QStringLiteral("prev next")
                                                   << QString();
        QTest::newRow("restart: no loader after the restart, the firewall notice")
            << Start::Restart << Event::FirewallTicks << QList<int>{} << int(P::PageRestart)
            << QStringLiteral("prev reset") << QStringLiteral("info ") + GuideTopic::kFirewallNotice;
        // While the run is on, no control is live, hence the empty text.
        QTest::newRow("prepared: Next programs") << Start::Prepared << Event::Next << QList<int>{}
                                                 << int(P::PageProgramming) << QString() << QString();
        // The changed file is noticed at this Next, before programming: the wizard lands on the
        // warning page instead of the programming page.
        QTest::newRow("prepared: Next, the file changed on disk")
            << Start::Prepared << Event::NextFileChanged << QList<int>{} << int(P::PageWarning)
            << QStringLiteral("prev next") << QStringLiteral("error ") + GuideTopic::kFileChanged;
        QTest::newRow("programming: the run goes through") << Start::Programming << Event::Programmed << QList<int>{}
                                                          << int(P::PageProgramming) << QStringLiteral("prev next")
                                                          << QString();
        QTest::newRow("programming: the run fails") << Start::Programming << Event::ProgrammingFails << QList<int>{}
                                                    << int(P::PageProgramming) << QStringLiteral("prev help")
                                                    << QString();
        // Leaving a finished run takes a confirmation: No stays on the page, Yes in the next row
        // returns to the version page. A failed run goes back without asking.
        QTest::newRow("programmed: Back, not again") << Start::Programmed << Event::Prev << QList<int>{Prompter::No}
                                                     << int(P::PageProgramming) << QStringLiteral("prev next")
                                                     << QStringLiteral("question");
        QTest::newRow("programmed: Back, again") << Start::Programmed << Event::Prev << QList<int>{Prompter::Yes}
                                                 << int(P::PageVersion) << QStringLiteral("prev next")
                                                 << QStringLiteral("question");
        QTest::newRow("failed: Back without a question") << Start::ProgrammingFailed << Event::Prev << QList<int>{}
                                                         << int(P::PageVersion) << QStringLiteral("prev next")
                                                         << QString();
        QTest::newRow("programmed: Next sends Run") << Start::Programmed << Event::Next << QList<int>{}
                                                    << int(P::PageProgramming) << QStringLiteral("prev next")
                                                    << QString();
        // Next stays live after Run has gone out, so it can be sent once more while the
        // acknowledgement is awaited.
        QTest::newRow("Run sent: Next sends it again") << Start::Starting << Event::Next << QList<int>{}
                                                       << int(P::PageProgramming) << QStringLiteral("prev next")
                                                       << QString();
        // Next is dead on arrival at the search page; choosing a row, as in the last row here,
        // makes it live.
        QTest::newRow("Run sent: answered, the exchange is looked for")
            << Start::Starting << Event::RunAnswered << QList<int>{} << int(P::PageSearch)
            << QStringLiteral("help") << QString();
        QTest::newRow("search: a row chosen by hand") << Start::Search << Event::RowChosen << QList<int>{}
                                                      << int(P::PageSearch) << QStringLiteral("next help")
                                                      << QString();
    }

    void pageAndEvent()
    {
        QFETCH(Start, start);
        QFETCH(Event, event);
        QFETCH(QList<int>, answers);
        QFETCH(int, pageAfter);
        QFETCH(QString, live);
        QFETCH(QString, asked);

        Fixture f;
        f.Reach(start);
        // The way to the start must ask nothing, otherwise its question would be taken for the
        // event's. This is also why Asked is given 0 below.
        QVERIFY2(f.prompter.asked.isEmpty(), qPrintable(f.prompter.Texts().join(QLatin1Char('\n'))));
        // The answers are queued after Reach, so the event is the first thing that can use them.
        for (const int answer : answers)
            f.prompter.answers << static_cast<Prompter::Button>(answer);
        // Attached after Reach, so signals sent on the way to the start do not count.
        QSignalSpy changed(&f.control, &UpdateWizardControl::changed);
        f.Do(event);
        QVERIFY(!f.early);
        const UpdateWizardState& s = f.control.State();
        QCOMPARE(s.page, pageAfter);
        QCOMPARE(Live(s), live);
        QCOMPARE(Asked(f.prompter, 0), asked);
        // Whatever moved was published.
        QVERIFY(!changed.isEmpty());
    }

    // What the pages show besides the buttons, along one road.
    void shownAlongTheRoad()
    {
        Fixture f;
        f.Reach(Start::Version);
        QCOMPARE(f.control.State().versionText, f.control.Firmware().VersionText());
        QVERIFY(f.control.State().sha256Text.startsWith(QStringLiteral("SHA-256:\n")));

        f.control.Next();
        QVERIFY(!f.control.State().prepared);
        // Until a loader is prepared the close question has no text.
        QCOMPARE(f.control.CloseQuery().text, QString());
        f.LoaderAnswers();
        QVERIFY(f.control.State().prepared);
        // The simulated answer sets an identifier but no name, so the text carries the placeholder
        // for a nameless exchange.
        QCOMPARE(f.control.State().preparedText,
                 UpdateWizardControl::tr("Centrala %1 przygotowana do aktualizacji").arg(UpdateWizardControl::tr("BEZ NAZWY")));
        QCOMPARE(f.control.CloseQuery().text, UpdateWizardControl::PreparedCloseQuestion().text);

        f.control.Next();
        QVERIFY(f.control.State().busy);
        QCOMPARE(f.control.State().programmingMark, Mark::None);
        QCOMPARE(f.control.State().programmingMaximum, 3000);
        // Programming has begun but no byte is acknowledged yet, so closing still asks the
        // question of the prepared stage.
        QCOMPARE(f.control.CloseQuery().text, UpdateWizardControl::PreparedCloseQuestion().text);
        // The first chunk acknowledged: the loader is writing the program.
        f.control.Session().progressPosition = 1000;
        // The stored position and the signal's arguments carry the same numbers, so the state and
        // the close question are judged on one consistent progress.
        Q_EMIT f.control.Session().progressChanged(1000, 3000);
        QCOMPARE(f.control.State().programmingValue, 1000);
        QCOMPARE(f.control.CloseQuery().text, UpdateWizardControl::ProgrammingCloseQuestion().text);
        f.RunEnds(true);
        QVERIFY(!f.control.State().busy);
        QCOMPARE(f.control.State().programmingMark, Mark::Success);
        QCOMPARE(f.control.CloseQuery().text, UpdateWizardControl::ProgrammedCloseQuestion().text);

        // No exchange restarted by the road (its loader was reset by hand):
        // the restart notice opens and the exchange is chosen by hand.
        QSignalSpy notice(&f.control, &UpdateWizardControl::restartNoticeWanted);
        // The spy stands before this Next, so the count of one shows that sending Run asks for the
        // notice exactly once.
        f.control.Next();
        QCOMPARE(notice.size(), 1);
        Q_EMIT f.control.Session().runAcknowledged();
        QCOMPARE(f.control.State().page, int(UpdateWizardState::PageSearch));
        QVERIFY(f.control.State().choiceShown);
        QCOMPARE(f.control.State().updatedText, UpdateWizardControl::tr("Centrale dostępne w sieci:"));
        QCOMPARE(f.control.HelpTopic(), GuideTopic::kInterrupted);
        // Row 0 is the exchange listed by the fixture's constructor, so its name and address must
        // appear as the choice.
        f.control.ChooseRow(0);
        QCOMPARE(f.control.State().chosenName, QStringLiteral("CENTRALA 1"));
        QCOMPARE(f.control.State().chosenIp, QStringLiteral("10.0.0.2"));
    }
};

// The guiless main creates a QCoreApplication, which is enough for signals and timers; a test here
// that needed a widget would need QTEST_MAIN.
QTEST_GUILESS_MAIN(TestUpdateWizardControl)
#include "test_update_wizard_control.moc"
