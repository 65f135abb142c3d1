// The walk that drives: which device each exchange of a walk is, and the
// loop itself against the simulated exchanges on loopback, each turn the
// whole road as the command line takes it.
#include "Discovery_service.h"
#include "Exchange_name.h"
#include "Firmware_fixture.h"
#include "Sim_process.h"
#include "Update_flow.h"
#include "Update_walker.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

using Verdict = ExchangeIdentity::Verdict;

// Several exchanges on loopback, discovery running into `list`, and the
// flow every turn's road goes by.
struct WalkRig final
{
    explicit WalkRig(const QStringList& simArguments)
    {
        fixture.program = FirmwareFixture::Random(24 * 30 + 7, 61);
        fixture.config = FirmwareFixture::Random(1500, 62);
        const QString firmwarePath = dir.filePath(QStringLiteral("fw.nvf"));
        FirmwareFixture::Write(firmwarePath, fixture.Bytes());
        started = sim.Start(SimProcess::OneExchange(fixture.program.size(), dir.filePath(QStringLiteral("record.bin")))
                            + simArguments)
                  && image.OpenForProgramming(firmwarePath).ok;
        if (!started)
            return;
        bootLoader.Open(QStringLiteral("127.0.0.1"), sim.LoaderPort());
        discoverySocket.Open(sim.DiscoveryPort(), QStringLiteral("127.0.0.1"));
        discovery.queryInterval = 200;
        QObject::connect(&discovery, &DiscoveryService::devicesChanged, &walker, &UpdateWalker::Look);
        discovery.Start();
        receiver.Start();
        plan.restartPort = sim.RestartPort();
        plan.discoveryPort = sim.DiscoveryPort();
        plan.client.program = QDir(SimProcess::BinDir()).filePath(QStringLiteral("norvane-ftp"));
        plan.client.userName = QStringLiteral("ftp");
        plan.client.password = QStringLiteral("quillbext");
        plan.client.port = sim.FtpPort();
        plan.loaderQuietMs = 300;
        plan.loaderSettleMs = 300;
        plan.findSettleMs = 300;
        walker.findWaitMs = 3000;
        walker.conflictGraceMs = 300;
        // The face: each exchange identified runs its road, and every turn
        // ends with what came of it.
        QObject::connect(&walker, &UpdateWalker::identified, [this](const ChosenExchange& exchange) {
            UpdateFlow::Plan road = plan;
            road.exchange = exchange;
            flow.Go(road);
        });
        QObject::connect(&flow, &UpdateFlow::finished, [this](UpdateFlow::Failure why) {
            UpdateWalk::Result result;
            result.ip = flow.FoundIp();
            result.ok = why == UpdateFlow::Failure::None;
            walker.Finish(result);
        });
        QObject::connect(&walker, &UpdateWalker::notIdentified, [this](const ExchangeIdentity& identity) {
            verdicts << identity.verdict;
            walker.Finish({});
        });
    }

    ~WalkRig()
    {
        QObject::disconnect(&flow, nullptr, nullptr, nullptr);
        flow.Stop();
        receiver.Stop();
        discovery.Stop();
    }

    QTemporaryDir dir;
    FirmwareFixture fixture;
    SimProcess sim;
    bool started = false;
    SystemTickClock clock;
    FirmwareImage image;
    TCP_Conn tcp;
    UdpBootLoader bootLoader;
    BootLoaderState state;
    UdpBroadcast discoverySocket;
    ListaUrzadzen list{clock};
    DiscoveryService discovery{discoverySocket, list, clock};
    UpdateFlow flow{{tcp, bootLoader, state, image, list, clock}};
    BootLoaderReceiver receiver{bootLoader, state, &flow, [this] { flow.Session().OnBootLoaderReply(); }};
    UpdateWalker walker{list};
    UpdateFlow::Plan plan;
    QList<Verdict> verdicts;
};

ChosenExchange Device(const char* name, const char* mac, const char* ip)
{
    return {ExchangeKey(name), QString::fromLatin1(ip), mac};
}

} // namespace

Q_DECLARE_METATYPE(ChosenExchange)

class TestUpdateWalker final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The one matching rule over a list as it stands: a typed name by the
    // shown name, a chosen exchange by key and MAC, and never while another
    // device answers under the name or names look alike.
    void identity_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<ChosenExchange>("chosen");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QString>("foundIp");
        const ChosenExchange none;
        QTest::newRow("typed: shown name, blanks around it") << QStringLiteral("CENTRALA 1") << none
                                                             << int(Verdict::Found) << QStringLiteral("10.0.0.1");
        QTest::newRow("typed: letter case counts") << QStringLiteral("centrala 1") << none << int(Verdict::NotFound)
                                                   << QString();
        QTest::newRow("typed: two devices under the name") << QStringLiteral("CENTRALA 2") << none
                                                           << int(Verdict::Conflict) << QString();
        QTest::newRow("typed: a look-alike answers too") << QStringLiteral("CENTRALA 3") << none
                                                         << int(Verdict::LookAlike) << QString();
        QTest::newRow("chosen: key and MAC, found where it is now")
            << QString() << Device("CENTRALA 1     ", "00:00:00:00:00:01", "10.0.0.99") << int(Verdict::Found)
            << QStringLiteral("10.0.0.1");
        QTest::newRow("chosen: another MAC under its name is not it")
            << QString() << Device("CENTRALA 1     ", "00:00:00:00:00:77", "10.0.0.1") << int(Verdict::NotFound)
            << QString();
        QTest::newRow("chosen: the label does not count")
            << QStringLiteral("CENTRALA 2") << Device("CENTRALA 1     ", "00:00:00:00:00:01", "10.0.0.1")
            << int(Verdict::Found) << QStringLiteral("10.0.0.1");
        QTest::newRow("chosen: its own MAC beside another device under its name")
            << QString() << Device("CENTRALA 2", "00:00:00:00:00:02", "10.0.0.2") << int(Verdict::Conflict)
            << QString();
    }

    void identity()
    {
        QFETCH(QString, label);
        QFETCH(ChosenExchange, chosen);
        QFETCH(int, verdict);
        QFETCH(QString, foundIp);
        ManualTickClock clock;
        ListaUrzadzen list(clock);
        list.AddOrUpdate("CENTRALA 1     ", QStringLiteral("10.0.0.1"), "00:00:00:00:00:01");
        list.AddOrUpdate("CENTRALA 2", QStringLiteral("10.0.0.2"), "00:00:00:00:00:02");
        list.AddOrUpdate("CENTRALA 2", QStringLiteral("10.0.0.3"), "00:00:00:00:00:03");
        list.AddOrUpdate("CENTRALA 3", QStringLiteral("10.0.0.4"), "00:00:00:00:00:04");
        list.AddOrUpdate("CENTRALA\t3", QStringLiteral("10.0.0.5"), "00:00:00:00:00:05");
        const ExchangeIdentity identity = ExchangeIdentity::Of(list, label, chosen);
        QCOMPARE(int(identity.verdict), verdict);
        QCOMPARE(identity.exchange.ip, foundIp);
        if (identity.verdict == Verdict::Conflict) {
            QCOMPARE(identity.conflicting.size(), 2);
            QCOMPARE(identity.conflicting[1].ip, QStringLiteral("10.0.0.3"));
        }
        if (identity.verdict == Verdict::LookAlike)
            QCOMPARE(identity.lookAlikes.size(), 2);
        // A chosen exchange whose name another device answers under now: who.
        if (chosen.IsValid() && identity.verdict == Verdict::NotFound)
            QCOMPARE(identity.others.value(0).mac, QByteArray("00:00:00:00:00:01"));
    }

    // Three typed names, the first answering nowhere: with stopOnError the
    // walk ends there and no road runs; without, each of the others is
    // found, restarted, programmed, found again and uploaded, in turn.
    void walk_data()
    {
        QTest::addColumn<bool>("stopOnError");
        QTest::newRow("goes on") << false;
        QTest::newRow("stops at the first failure") << true;
    }

    void walk()
    {
        QFETCH(bool, stopOnError);
        WalkRig rig({QStringLiteral("--exchange"), QStringLiteral("CENTRALA 2,00:1A:2B:3C:4D:02,127.0.0.3"),
                     QStringLiteral("--ftp-each")});
        QVERIFY(rig.started);
        rig.walker.findWaitMs = 1000;  // the missing one: not waited for long
        UpdateWalk walk({QStringLiteral("NIEMA"), QStringLiteral("CENTRALA 2"), QStringLiteral("CENTRALA 1")});
        walk.stopOnError = stopOnError;
        QSignalSpy started(&rig.walker, &UpdateWalker::turnStarted);
        QSignalSpy identified(&rig.walker, &UpdateWalker::identified);
        QSignalSpy finished(&rig.walker, &UpdateWalker::finished);
        rig.walker.Start(walk);
        QVERIFY(finished.wait(60000));
        QCOMPARE(rig.walker.CurrentPhase(), UpdateWalker::Phase::Done);
        QCOMPARE(rig.verdicts, QList<Verdict>{Verdict::NotFound});

        const QList<UpdateWalk::Result>& results = rig.walker.Walk().Results();
        QCOMPARE(results.size(), 3);
        QCOMPARE(results[0].name, QStringLiteral("NIEMA"));
        QVERIFY(results[0].started && !results[0].ok);
        QCOMPARE(rig.walker.Walk().Failed(), stopOnError ? 3 : 1);
        if (stopOnError) {
            QCOMPARE(started.size(), 1);
            QVERIFY(identified.isEmpty());
            QVERIFY(!results[1].started && !results[2].started);
            QVERIFY(rig.sim.Uploads().isEmpty());
            return;
        }
        QCOMPARE(started.size(), 3);
        QCOMPARE(identified.size(), 2);
        // Each typed name resolved to its device, in the walk's order.
        QCOMPARE(identified[0].first().value<ChosenExchange>().mac, QByteArray("00:1A:2B:3C:4D:02"));
        QCOMPARE(identified[1].first().value<ChosenExchange>().mac, QByteArray("00:1A:2B:3C:4D:01"));
        QCOMPARE(rig.walker.Walk().Exchanges().value(1).ip, QStringLiteral("127.0.0.3"));
        QVERIFY(results[1].ok && results[2].ok);
        QCOMPARE(results[1].ip, QStringLiteral("127.0.0.3"));
        QCOMPARE(results[2].ip, QStringLiteral("127.0.0.2"));
        // One upload at each (the simulator lists them by server).
        QByteArrayList uploads = rig.sim.Uploads();
        std::sort(uploads.begin(), uploads.end());
        QCOMPARE(uploads.size(), 2);
        QVERIFY2(uploads[0].startsWith("upload 127.0.0.2/"), uploads[0].constData());
        QVERIFY2(uploads[1].startsWith("upload 127.0.0.3/"), uploads[1].constData());
    }

    // Once the exchange answered in time, the grace is listened to whole,
    // even past the time to look: a second device under its name heard
    // then makes it a conflict.
    void graceHeardWhole()
    {
        ManualTickClock clock;
        ListaUrzadzen list(clock);
        UpdateWalker walker(list);
        walker.findWaitMs = 50;
        walker.conflictGraceMs = 300;
        QObject::connect(&walker, &UpdateWalker::turnStarted, &walker, [&] {
            list.AddOrUpdate("ALFA", QStringLiteral("10.0.0.1"), "00:00:00:00:00:01");
            walker.Look();
            QTimer::singleShot(150, &walker, [&] {
                list.AddOrUpdate("ALFA", QStringLiteral("10.0.0.2"), "00:00:00:00:00:02");
                walker.Look();
            });
        });
        QList<Verdict> verdicts;
        QObject::connect(&walker, &UpdateWalker::notIdentified, &walker, [&](const ExchangeIdentity& identity) {
            verdicts << identity.verdict;
            walker.Finish({});
        });
        QSignalSpy identified(&walker, &UpdateWalker::identified);
        QObject::connect(&walker, &UpdateWalker::identified, &walker, [&] { walker.Finish({}); });
        QSignalSpy finished(&walker, &UpdateWalker::finished);
        walker.Start(UpdateWalk({QStringLiteral("ALFA")}));
        QVERIFY(finished.wait(5000));
        QVERIFY(identified.isEmpty());
        QCOMPARE(verdicts, QList<Verdict>{Verdict::Conflict});
    }

    // The face may end the walk when a turn starts (an interrupt): the rest
    // are recorded as not started and nothing is looked for.
    void abandonedAtATurn()
    {
        ManualTickClock clock;
        ListaUrzadzen list(clock);
        UpdateWalker walker(list);
        walker.findWaitMs = 0;  // the first is not in the list: known at once
        QObject::connect(&walker, &UpdateWalker::turnStarted, &walker, [&](int index) {
            if (index == 1)
                walker.Abandon();
        });
        QObject::connect(&walker, &UpdateWalker::notIdentified, &walker, [&] { walker.Finish({}); });
        QSignalSpy finished(&walker, &UpdateWalker::finished);
        walker.Start(UpdateWalk({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
        QVERIFY(finished.wait(2000));
        QCOMPARE(finished.size(), 1);
        const QList<UpdateWalk::Result>& results = walker.Walk().Results();
        QCOMPARE(results.size(), 3);
        QVERIFY(results[0].started);
        QVERIFY(!results[1].started && !results[2].started);
        QCOMPARE(results[2].name, QStringLiteral("C"));
    }
};

QTEST_GUILESS_MAIN(TestUpdateWalker)
#include "test_update_walker.moc"
