// The update's road as one object, against the simulated exchange on
// loopback: taken straight through as the command line does, step by step as
// the wizard does, and each way it can end early.
#include "Discovery_service.h"
#include "Exchange_name.h"
#include "Firmware_fixture.h"
#include "Sim_process.h"
#include "Update_flow.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>

namespace {

using Step = UpdateFlow::Step;
using Failure = UpdateFlow::Failure;

// One exchange on loopback with everything the flow talks to, and the flow
// wired the way the window wires it.
struct FlowRig final
{
    explicit FlowRig(const QStringList& simArguments, const QByteArray& program = FirmwareFixture::Random(24 * 30 + 7, 51))
    {
        fixture.program = program;
        fixture.config = FirmwareFixture::Random(1500, 52);
        firmwarePath = dir.filePath(QStringLiteral("fw.nvf"));
        recordPath = dir.filePath(QStringLiteral("record.bin"));
        FirmwareFixture::Write(firmwarePath, fixture.Bytes());
        started = sim.Start(SimProcess::OneExchange(fixture.program.size(), recordPath) + simArguments)
                  && image.OpenForProgramming(firmwarePath).ok;
        if (!started)
            return;
        bootLoader.Open(QStringLiteral("127.0.0.1"), sim.LoaderPort());
        discoverySocket.Open(sim.DiscoveryPort(), QStringLiteral("127.0.0.1"));
        discovery.queryInterval = 200;
        discovery.Start();
        receiver.Start();
        QObject::connect(&flow, &UpdateFlow::stepChanged, [this](Step step) { steps << step; });
        plan.ip = QStringLiteral("127.0.0.2");
        plan.restartPort = sim.RestartPort();
        plan.key = ExchangeKey("CENTRALA 1     ");
        plan.mac = "00:1A:2B:3C:4D:01";
        plan.client.program = QDir(SimProcess::BinDir()).filePath(QStringLiteral("norvane-ftp"));
        plan.client.userName = QStringLiteral("ftp");
        plan.client.password = QStringLiteral("quillbext");
        plan.client.port = sim.FtpPort();
    }

    ~FlowRig()
    {
        flow.Stop();
        receiver.Stop();
        discovery.Stop();
    }

    // Go() to its end; what it ended with.
    Failure GoToEnd(int waitMs = 30000)
    {
        QSignalSpy finished(&flow, &UpdateFlow::finished);
        flow.Go(plan);
        if (finished.isEmpty() && !finished.wait(waitMs))
            return Failure::Stopped;
        return finished.first().first().value<Failure>();
    }

    QByteArray Recorded()
    {
        sim.Command("save");
        QFile record(recordPath);
        return record.open(QIODevice::ReadOnly) ? record.readAll() : QByteArray();
    }

    QByteArrayList Uploads() { return sim.Uploads(); }

    QTemporaryDir dir;
    FirmwareFixture fixture;
    QString firmwarePath;
    QString recordPath;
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
    UpdateFlow::Plan plan;
    QList<Step> steps;
};

} // namespace

class TestUpdateFlow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void straightThrough()
    {
        FlowRig rig({});
        QVERIFY(rig.started);
        QSignalSpy handedOver(&rig.flow, &UpdateFlow::restartHandedOver);
        QSignalSpy found(&rig.flow, &UpdateFlow::exchangeFound);
        QCOMPARE(rig.GoToEnd(), Failure::None);
        QCOMPARE(rig.steps, (QList<Step>{Step::Restarting, Step::WaitingForLoader, Step::Programming, Step::Starting,
                                         Step::FindingAgain, Step::Uploading, Step::Done}));
        QCOMPARE(handedOver.size(), 1);
        QVERIFY(handedOver.first().first().toBool());
        QVERIFY(!found.isEmpty());
        QCOMPARE(rig.flow.FoundIp(), QStringLiteral("127.0.0.2"));
        QVERIFY(rig.flow.Session().Succeeded());
        QVERIFY(rig.flow.Session().Why().isEmpty());
        QCOMPARE(rig.flow.Upload().labelKonf, UploadSucceededText());

        // The exchange got the restart command, the program and the
        // configuration part, each byte for byte.
        QByteArrayList connections = rig.sim.Query("connections");
        connections.removeIf([](const QByteArray& line) { return !line.startsWith("connection "); });
        QCOMPARE(connections.size(), 1);
        QVERIFY2(connections[0].endsWith(" 43454e5452202f400d0a0d0a"), connections[0].constData());
        QVERIFY(rig.Recorded() == rig.fixture.program);
        const QByteArrayList uploads = rig.Uploads();
        QCOMPARE(uploads.size(), 1);
        QVERIFY(uploads[0].endsWith(" 1500 " + QCryptographicHash::hash(rig.fixture.config, QCryptographicHash::Sha256).toHex()));
    }

    void endsEarly_data()
    {
        QTest::addColumn<QStringList>("simArguments");
        QTest::addColumn<int>("change");  // what the plan gets wrong on purpose
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("lastStep");
        QTest::newRow("restart port closed") << QStringList{} << 1 << int(Failure::RestartNotTaken)
                                             << int(Step::Restarting);
        QTest::newRow("never restarts") << QStringList{QStringLiteral("--no-restart")} << 0 << int(Failure::NoLoader)
                                        << int(Step::WaitingForLoader);
        QTest::newRow("chunk refused") << QStringList{QStringLiteral("--error-on-chunk"), QStringLiteral("3")} << 0
                                       << int(Failure::Programming) << int(Step::Programming);
        QTest::newRow("run unanswered") << QStringList{QStringLiteral("--lose-run-reply")} << 0
                                        << int(Failure::RunUnanswered) << int(Step::Starting);
        QTest::newRow("another name") << QStringList{} << 2 << int(Failure::NotFoundAgain) << int(Step::FindingAgain);
        QTest::newRow("another MAC") << QStringList{} << 3 << int(Failure::NotFoundAgain) << int(Step::FindingAgain);
        QTest::newRow("login refused") << QStringList{QStringLiteral("--ftp-refuse-login")} << 0
                                       << int(Failure::Upload) << int(Step::Uploading);
    }

    void endsEarly()
    {
        QFETCH(QStringList, simArguments);
        QFETCH(int, change);
        QFETCH(int, failure);
        QFETCH(int, lastStep);
        FlowRig rig(simArguments);
        QVERIFY(rig.started);
        rig.plan.restartWaitMs = 600;
        rig.plan.loaderWaitMs = 1500;
        rig.plan.runWaitMs = 600;
        rig.plan.findWaitMs = 1500;
        if (change == 1) {
            // Nobody listens: the connection is tried again on every poll
            // until the step's time is up.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            rig.plan.restartPort = closed.serverPort();
            closed.close();
        } else if (change == 2) {
            // Letter case makes another exchange.
            rig.plan.key = ExchangeKey("Centrala 1     ");
        } else if (change == 3) {
            // The same name from another device is not the exchange.
            rig.plan.mac = "00:1A:2B:3C:4D:99";
        }
        QCOMPARE(int(rig.GoToEnd()), failure);
        QCOMPARE(rig.steps.last(), Step::Failed);
        QCOMPARE(int(rig.steps[rig.steps.size() - 2]), lastStep);
        if (failure == int(Failure::Programming)) {
            QVERIFY(rig.flow.Session().Finished() && !rig.flow.Session().Succeeded());
            QVERIFY2(rig.flow.Session().Why().startsWith(QStringLiteral("Programming error\r\n")),
                     qPrintable(rig.flow.Session().Why()));
        }
        if (failure == int(Failure::Upload))
            QVERIFY(!rig.flow.Upload().uploadSucceeded && !rig.flow.Upload().failureReason.isEmpty());
        QVERIFY(rig.Uploads().isEmpty());
    }

    void strangerUnderTheNameGetsNothing()
    {
        // Another device answers under the exchange's name (and goes on
        // answering while the exchange restarts): it is reported, never
        // taken, and no FTP login reaches it.
        FlowRig rig({QStringLiteral("--exchange"), QStringLiteral("CENTRALA 1,00:1A:2B:3C:4D:99,127.0.0.5")});
        QVERIFY(rig.started);
        QTcpServer strangerFtp;
        QVERIFY(strangerFtp.listen(QHostAddress(QStringLiteral("127.0.0.5")), rig.sim.FtpPort()));
        QSignalSpy strangers(&rig.flow, &UpdateFlow::strangerAnswered);
        QCOMPARE(rig.GoToEnd(), Failure::None);
        QCOMPARE(rig.flow.FoundIp(), QStringLiteral("127.0.0.2"));
        QVERIFY(!strangers.isEmpty());
        QCOMPARE(strangers.first().at(0).toString(), QStringLiteral("127.0.0.5"));
        QCOMPARE(strangers.first().at(1).toByteArray(), QByteArray("00:1A:2B:3C:4D:99"));
        QVERIFY(!strangerFtp.hasPendingConnections() && !strangerFtp.waitForNewConnection(0));
        QCOMPARE(rig.Uploads().size(), 1);
    }

    void stepByStep()
    {
        // The wizard's way: one call per Next, its own 250 ms tick repeating
        // queries no sooner than 500 ms apart.
        FlowRig rig({QStringLiteral("--no-restart")});
        QVERIFY(rig.started);
        ManualTickClock ticks(5000);
        UpdateFlow flow({rig.tcp, rig.bootLoader, rig.state, rig.image, rig.list, ticks});
        QSignalSpy queries(&flow, &UpdateFlow::loaderQuerySent);
        QSignalSpy handedOver(&flow, &UpdateFlow::restartHandedOver);
        QVERIFY(flow.SendRestart(QStringLiteral("127.0.0.2"), rig.sim.RestartPort()));
        QCOMPARE(flow.CurrentStep(), Step::Restarting);
        QVERIFY(flow.RestartTimer().isActive());
        QVERIFY(handedOver.wait(2000));
        QVERIFY(handedOver.first().first().toBool());
        QVERIFY(!flow.RestartTimer().isActive());

        flow.LookForLoader();
        QCOMPARE(queries.size(), 1);
        for (const int ms : {250, 249}) {
            ticks.Advance(static_cast<std::uint32_t>(ms));
            flow.RepeatQueryIfDue();
        }
        QCOMPARE(queries.size(), 1);
        ticks.Advance(1);
        flow.RepeatQueryIfDue();
        QCOMPARE(queries.size(), 2);
        // Nothing goes on by itself without Go().
        QTest::qWait(300);
        QCOMPARE(queries.size(), 2);
        QCOMPARE(flow.CurrentStep(), Step::WaitingForLoader);
    }

    void sessionSaysHowTheRunEnded()
    {
        // Before any run there is nothing finished; an empty program part is
        // done at once; a forgotten run is no run.
        QTemporaryDir dir;
        FirmwareFixture fixture;
        fixture.config = "CONFIG";
        const QString path = dir.filePath(QStringLiteral("empty.nvf"));
        QVERIFY(FirmwareFixture::Write(path, fixture.Bytes()));
        ManualTickClock clock(1000);
        FirmwareImage image;
        QVERIFY(image.OpenForProgramming(path).ok);
        TCP_Conn tcp;
        UdpBootLoader bootLoader;
        BootLoaderState state;
        ListaUrzadzen list(clock);
        UpdateFlow flow({tcp, bootLoader, state, image, list, clock});
        ProgrammingSession& session = flow.Session();
        QVERIFY(!session.Finished() && !session.Succeeded() && !session.Running());
        QSignalSpy ended(&flow, &UpdateFlow::programmingEnded);
        flow.StartProgramming();
        QCOMPARE(ended.size(), 1);
        QVERIFY(ended.first().first().toBool());
        QVERIFY(session.Succeeded() && session.Why().isEmpty());
        session.ForgetRun();
        QVERIFY(!session.Finished() && !session.Succeeded());
    }
};

QTEST_GUILESS_MAIN(TestUpdateFlow)
#include "test_update_flow.moc"
