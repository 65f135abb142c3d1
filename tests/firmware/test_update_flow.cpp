// The update's road as one object, against the simulated exchange on
// loopback: taken straight through as the command line does, step by step as
// the wizard does, and each way it can end early.
#include "Discovery_service.h"
#include "Exchange_name.h"
#include "Firmware_fixture.h"
#include "Service_record.h"
#include "Sim_process.h"
#include "Update_flow.h"
#include "Update_texts.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QMetaEnum>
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
        plan.exchange = {ExchangeKey("CENTRALA 1     "), QStringLiteral("127.0.0.2"), "00:1A:2B:3C:4D:01"};
        plan.restartPort = sim.RestartPort();
        plan.discoveryPort = sim.DiscoveryPort();
        plan.client.program = QDir(SimProcess::BinDir()).filePath(QStringLiteral("norvane-ftp"));
        plan.client.userName = QStringLiteral("ftp");
        plan.client.password = QStringLiteral("quillbext");
        plan.client.port = sim.FtpPort();
        // Discovery asks every 200 ms here: gone after a query and a half.
        plan.loaderQuietMs = 300;
        plan.loaderSettleMs = 300;
    }

    ~FlowRig()
    {
        QObject::disconnect(&flow, nullptr, nullptr, nullptr);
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

    // The window's way: the person restarts the exchange and presses Next
    // at every gate (at the upload gate after a failed search, with the
    // address picked by hand). What came of it: "ended X", "stalled X" for
    // a setback the person hears about and stops at, "upload failed".
    QString Paced(int waitMs = 30000)
    {
        UpdateFlow::Plan paced = plan;
        paced.first = Step::WaitingForLoader;
        paced.paced = true;
        paced.exchange = {};
        QString outcome;
        QEventLoop loop;
        const auto end = [&](const QString& what) {
            if (outcome.isEmpty())
                outcome = what;
            loop.quit();
        };
        const QMetaEnum failures = QMetaEnum::fromType<Failure>();
        QList<QMetaObject::Connection> connections{
            QObject::connect(&flow, &UpdateFlow::gateReached, &loop,
                             [&](UpdateFlow::Gate) {
                                 QTimer::singleShot(0, &loop, [&] { flow.Proceed(QStringLiteral("127.0.0.2")); });
                             }),
            QObject::connect(&flow, &UpdateFlow::stalled, &loop,
                             [&](Failure why) {
                                 stalls << why;
                                 // Only these leave the person where a test stops.
                                 if (why == Failure::RestartNotTaken || why == Failure::NoLoader
                                     || why == Failure::ExchangeStillAnswers || why == Failure::UploadUnconfirmed
                                     || why == Failure::LoaderOtherDevice || why == Failure::LoaderUnconfirmed)
                                     end(QStringLiteral("stalled ") + QLatin1String(failures.valueToKey(int(why))));
                             }),
            QObject::connect(&flow, &UpdateFlow::uploadFinished, &loop,
                             [&](bool ok) {
                                 if (!ok)
                                     end(QStringLiteral("upload failed"));
                             }),
            QObject::connect(&flow, &UpdateFlow::finished, &loop,
                             [&](Failure why) { end(QStringLiteral("ended ") + QLatin1String(failures.valueToKey(int(why)))); }),
            QObject::connect(&flow, &UpdateFlow::stepChanged, &loop, [&](Step step) {
                // A paced road that uploaded well waits for a repeat.
                if (step == Step::Done)
                    end(QStringLiteral("ended None"));
            })};
        QTimer::singleShot(waitMs, &loop, [&] { end(QStringLiteral("no end")); });
        flow.Go(paced);
        flow.Restart(plan.exchange);  // the person's Reset
        if (outcome.isEmpty())
            loop.exec();
        for (const auto& c : connections)
            QObject::disconnect(c);
        return outcome;
    }

    QList<ServiceEntry> Record() const { return ServiceRecord(servicePath).Last(10); }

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
    QString servicePath = dir.filePath(QStringLiteral("service-record.csv"));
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
    ServiceAttempt attempt{clock, ServiceRecord(servicePath)};
    UpdateFlow flow{{tcp, bootLoader, state, image, list, clock, &attempt}};
    BootLoaderReceiver receiver{bootLoader, state, &flow, [this] { flow.Session().OnBootLoaderReply(); }};
    UpdateFlow::Plan plan;
    QList<Step> steps;
    QList<Failure> stalls;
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
        QCOMPARE(rig.steps, (QList<Step>{Step::Checking, Step::Restarting, Step::WaitingForLoader, Step::Programming, Step::Starting,
                                         Step::FindingAgain, Step::Uploading, Step::Done}));
        QCOMPARE(handedOver.size(), 1);
        QVERIFY(handedOver.first().first().toBool());
        QVERIFY(!found.isEmpty());
        QCOMPARE(rig.flow.FoundIp(), QStringLiteral("127.0.0.2"));
        QVERIFY(rig.flow.Session().Succeeded());
        QVERIFY(ProgrammingWhy(rig.flow.Session()).isEmpty());
        QCOMPARE(UploadText(rig.flow.Upload()), UploadSucceededText());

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

    void road_data()
    {
        // One table of faults, taken straight through (the command line) and
        // paced (the window): how the road ends, and the service record's
        // line, the same from either face.
        QTest::addColumn<QStringList>("simArguments");
        QTest::addColumn<int>("change");  // what the plan gets wrong on purpose
        QTest::addColumn<bool>("paced");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("recordOk");
        QTest::addColumn<QString>("recordText");  // contained in the line's text
        const QString done = QStringLiteral("Interfejs konfiguracyjny został zaktualizowany pomyślnie");
        const QString notTaken = QStringLiteral("nie przyjęła polecenia ponownego uruchomienia");
        const QString noLoader = QStringLiteral("Program ładujący centrali nie odpowiedział");
        const QString runLost = QStringLiteral("nie potwierdził polecenia uruchomienia");
        const QString notFound = QStringLiteral("Centrala nie odpowiedziała w sieci po aktualizacji");
        const QString refused = QStringLiteral("(530)");
        for (const bool paced : {false, true}) {
            const auto row = [paced](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(name),
                                                                             paced ? QStringLiteral("window")
                                                                                   : QStringLiteral("command line"))));
            };
            row("straight through") << QStringList{} << 0 << paced << QStringLiteral("ended None") << true << done;
            row("restart port closed") << QStringList{} << 1 << paced
                                       << (paced ? QStringLiteral("stalled RestartNotTaken")
                                                 : QStringLiteral("ended RestartNotTaken"))
                                       << false << notTaken;
            row("loader silent") << QStringList{QStringLiteral("--no-restart")} << 0 << paced
                                 << (paced ? QStringLiteral("stalled NoLoader") : QStringLiteral("ended NoLoader"))
                                 << false << noLoader;
            // The exchange took the command but runs on; a loader answers
            // meanwhile: not taken, nothing sent.
            row("loader while the exchange answers")
                << QStringList{QStringLiteral("--no-restart"), QStringLiteral("--loader")} << 0 << paced
                << (paced ? QStringLiteral("stalled ExchangeStillAnswers") : QStringLiteral("ended ExchangeStillAnswers"))
                << false << QStringLiteral("nadal odpowiadała w sieci");
            row("two loaders") << QStringList{QStringLiteral("--second-loader-id"), QStringLiteral("1111")} << 0 << paced
                               << QStringLiteral("ended LoadersContend") << false
                               << QStringLiteral("4E56 (127.0.0.1, lo) i 1111 (127.0.0.1, lo)");
            row("chunk refused") << QStringList{QStringLiteral("--error-on-chunk"), QStringLiteral("3")} << 0 << paced
                                 << QStringLiteral("ended Programming") << false << QStringLiteral("Programming error");
            // Run is sent again until answered.
            row("Run lost once") << QStringList{QStringLiteral("--lose-runs"), QStringLiteral("1")} << 0 << paced
                                 << QStringLiteral("ended None") << true << done;
            // The window goes on to find the exchange, which runs its new program.
            row("Run never answered") << QStringList{QStringLiteral("--lose-run-reply")} << 0 << paced
                                      << (paced ? QStringLiteral("ended None") : QStringLiteral("ended RunUnanswered"))
                                      << paced << (paced ? done : runLost);
            // The window lets the person pick it by hand and uploads there.
            row("not found again") << QStringList{} << 2 << paced
                                   << (paced ? QStringLiteral("ended None") : QStringLiteral("ended NotFoundAgain"))
                                   << paced << (paced ? done : notFound);
            // A firewall on this PC drops the exchange's active-mode data
            // connection: the client goes passive, and the record says so.
            row("active data dropped") << QStringList{QStringLiteral("--ftp-no-active")} << 0 << paced
                                       << QStringLiteral("ended None") << true
                                       << QStringLiteral("konfigurację wysłano w trybie pasywnym");
            row("login refused") << QStringList{QStringLiteral("--ftp-refuse-login")} << 0 << paced
                                 << (paced ? QStringLiteral("upload failed") : QStringLiteral("ended Upload")) << false
                                 << refused;
        }
    }

    void road()
    {
        QFETCH(QStringList, simArguments);
        QFETCH(int, change);
        QFETCH(bool, paced);
        QFETCH(QString, outcome);
        QFETCH(bool, recordOk);
        QFETCH(QString, recordText);
        FlowRig rig(simArguments);
        QVERIFY(rig.started);
        rig.plan.restartWaitMs = 600;
        rig.plan.loaderWaitMs = 1500;
        rig.plan.runWaitMs = 1200;
        rig.plan.findWaitMs = 1500;
        if (change == 1) {
            // Nobody listens: the connection is tried again on every poll
            // until the step's time is up.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            rig.plan.restartPort = closed.serverPort();
            closed.close();
        } else if (change == 2) {
            // Back under another MAC: the same name from another device is
            // not the exchange.
            QObject::connect(&rig.flow, &UpdateFlow::restartSent, &rig.flow,
                             [&rig] { rig.sim.Command("mac CENTRALA 1 00:1A:2B:3C:4D:99"); });
        }
        const QMetaEnum failures = QMetaEnum::fromType<Failure>();
        const QString came =
            paced ? rig.Paced() : QStringLiteral("ended ") + QLatin1String(failures.valueToKey(int(rig.GoToEnd())));
        QCOMPARE(came, outcome);

        const QList<ServiceEntry> entries = rig.Record();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].ok, recordOk);
        QVERIFY2(entries[0].text.contains(recordText), qPrintable(entries[0].text));
        QCOMPARE(entries[0].exchange, QStringLiteral("CENTRALA 1"));
        QCOMPARE(entries[0].mac, QString::fromLatin1(rig.plan.exchange.mac));
        if (recordOk) {
            QCOMPARE(entries[0].ip, QStringLiteral("127.0.0.2"));
            QVERIFY(rig.Recorded() == rig.fixture.program);
            QCOMPARE(rig.Uploads().size(), 1);
        } else {
            QVERIFY(rig.Uploads().isEmpty());
        }
        if (outcome.endsWith(QLatin1String("ExchangeStillAnswers")) || outcome.endsWith(QLatin1String("LoadersContend")))
        {
            const QByteArray stats = rig.sim.Query("stats").join();
            QVERIFY2(stats.contains("chunks=0 ") && stats.contains("runs=0"), stats.constData());
        }
        if (outcome == QLatin1String("ended Programming"))
            QVERIFY(rig.flow.Session().Finished() && !rig.flow.Session().Succeeded());
    }

    void strangerUnderTheNameGetsNothing()
    {
        // Another device answers under the exchange's name (and goes on
        // answering while the exchange restarts): it is reported, never
        // taken, and no FTP login reaches it.
        // The exchange takes a second to come back: the stranger answers first.
        FlowRig rig({QStringLiteral("--exchange"), QStringLiteral("CENTRALA 1,00:1A:2B:3C:4D:99,127.0.0.5"),
                     QStringLiteral("--back-after"), QStringLiteral("1000")});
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

    // Just before the restart the exchange is asked at its own address: the
    // command goes only when it answers there with the chosen name and MAC
    // and the neighbour table agrees (loopback has no entry: the answer
    // alone counts). The technician's word goes past a silent address or a
    // disagreeing table, never past another device; the record says so.
    void checkBeforeRestart_data()
    {
        QTest::addColumn<QByteArray>("simCommand");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QByteArray>("neighbourMac");  // empty: this PC's own table
        QTest::addColumn<bool>("unconfirmed");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<bool>("restarted");
        QTest::addColumn<QString>("recordText");
        using Verdict = TargetCheck::Verdict;
        const QString two = QStringLiteral("127.0.0.2");
        const QString done = QStringLiteral("Interfejs konfiguracyjny został zaktualizowany pomyślnie");
        const QString otherMac = QStringLiteral("inne urządzenie (\"CENTRALA 1\", MAC 00:1A:2B:3C:4D:77)");
        const QString arp = QStringLiteral("należy do urządzenia o MAC 02:00:00:00:00:99");
        const QString word = QStringLiteral("na decyzję technika");
        QTest::newRow("loopback, no entry: the answer counts") << QByteArray() << two << QByteArray() << false
                                                               << int(Verdict::Confirmed) << true << done;
        QTest::newRow("entry agrees (other spelling)") << QByteArray() << two << QByteArray("00:1a:2b:3c:4d:01")
                                                       << false << int(Verdict::Confirmed) << true << done;
        QTest::newRow("answer with another MAC") << QByteArray("mac CENTRALA 1 00:1A:2B:3C:4D:77") << two
                                                 << QByteArray() << false << int(Verdict::OtherDevice) << false
                                                 << otherMac;
        QTest::newRow("answer with another MAC, technician's word") << QByteArray("mac CENTRALA 1 00:1A:2B:3C:4D:77")
                                                                    << two << QByteArray() << true
                                                                    << int(Verdict::OtherDevice) << false << otherMac;
        QTest::newRow("neighbour entry disagrees") << QByteArray() << two << QByteArray("02:00:00:00:00:99") << false
                                                   << int(Verdict::NeighbourDisagrees) << false << arp;
        QTest::newRow("neighbour entry disagrees, technician's word")
            << QByteArray() << two << QByteArray("02:00:00:00:00:99") << true << int(Verdict::NeighbourDisagrees)
            << true << word;
        QTest::newRow("nothing answers at the address") << QByteArray() << QStringLiteral("127.0.0.9") << QByteArray()
                                                        << false << int(Verdict::NoAnswer) << false
                                                        << QStringLiteral("nie odpowiedziała pod adresem 127.0.0.9");
    }

    void checkBeforeRestart()
    {
        QFETCH(QByteArray, simCommand);
        QFETCH(QString, ip);
        QFETCH(QByteArray, neighbourMac);
        QFETCH(bool, unconfirmed);
        QFETCH(int, verdict);
        QFETCH(bool, restarted);
        QFETCH(QString, recordText);
        FlowRig rig({});
        QVERIFY(rig.started);
        if (!simCommand.isEmpty())
            QVERIFY(rig.sim.Command(simCommand));
        rig.plan.exchange.ip = ip;
        rig.plan.restartUnconfirmed = unconfirmed;
        rig.flow.Check().answerWaitMs = 400;
        if (!neighbourMac.isEmpty())
            rig.flow.Check().lookUp = [neighbourMac](std::uint32_t, int) { return NeighbourTable::Entry{true, neighbourMac}; };
        const Failure ended = rig.GoToEnd();
        QCOMPARE(int(rig.flow.LastCheck().verdict), verdict);
        QByteArrayList connections = rig.sim.Query("connections");
        connections.removeIf([](const QByteArray& line) { return !line.startsWith("connection "); });
        QCOMPARE(connections.size(), restarted ? 1 : 0);
        QCOMPARE(ended, restarted ? Failure::None : Failure::Unconfirmed);
        const QList<ServiceEntry> entries = rig.Record();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].ok, restarted);
        QVERIFY2(entries[0].text.contains(recordText), qPrintable(entries[0].text));
        if (!restarted)
            QVERIFY2(entries[0].text.contains(QStringLiteral("Nie wysłano polecenia ponownego uruchomienia")),
                     qPrintable(entries[0].text));
    }

    // The exchange found again is asked at its address before the upload:
    // a device there whose name and MAC text are right but whose address the
    // neighbour table gives another MAC (a stranger that took the loader and
    // copied the exchange) gets neither the configuration nor the FTP login,
    // unless the technician's word was given for the restart.
    void checkBeforeUpload_data()
    {
        QTest::addColumn<bool>("unconfirmed");
        QTest::addColumn<bool>("paced");
        QTest::newRow("neighbour entry disagrees after the restart") << false << false;
        QTest::newRow("the same, technician's word") << true << false;
        // The window's Next at the upload gate checks too.
        QTest::newRow("the same, window") << false << true;
    }

    void checkBeforeUpload()
    {
        QFETCH(bool, unconfirmed);
        QFETCH(bool, paced);
        FlowRig rig({});
        QVERIFY(rig.started);
        rig.plan.restartUnconfirmed = unconfirmed;
        rig.flow.Check().answerWaitMs = 400;
        rig.flow.Check().lookUp = [](std::uint32_t, int) { return NeighbourTable::Entry{true, "00-1a-2b-3c-4d-01"}; };
        QObject::connect(&rig.flow, &UpdateFlow::restartSent, [&rig] {
            rig.flow.Check().lookUp = [](std::uint32_t, int) { return NeighbourTable::Entry{true, "02:00:00:00:00:99"}; };
        });
        const Failure ended = paced ? (rig.Paced() == QLatin1String("stalled UploadUnconfirmed") ? Failure::UploadUnconfirmed
                                                                                                 : Failure::Stopped)
                                    : rig.GoToEnd();
        QCOMPARE(int(rig.flow.LastCheck().verdict), int(TargetCheck::Verdict::NeighbourDisagrees));
        QCOMPARE(ended, unconfirmed ? Failure::None : Failure::UploadUnconfirmed);
        QCOMPARE(rig.steps.contains(Step::Uploading), unconfirmed);
        QCOMPARE(rig.Uploads().size(), unconfirmed ? 1 : 0);
        QCOMPARE(rig.Recorded(), rig.fixture.program);  // programmed all the same
        const QString text = rig.Record().value(0).text;
        QVERIFY2(text.contains(QStringLiteral("MAC 00:1A:2B:3C:4D:01"))
                     && text.contains(QStringLiteral("o MAC 02:00:00:00:00:99")),
                 qPrintable(text));
        QVERIFY2(text.contains(unconfirmed ? QStringLiteral("konfigurację wysłano na decyzję technika")
                                           : QStringLiteral("Nie wysłano części konfiguracyjnej ani danych logowania FTP")),
                 qPrintable(text));
    }

    // A loader is taken only from the hardware that was restarted: this PC's
    // neighbour table must give the loader's address the exchange's MAC. A
    // device with another MAC answering alone gets nothing (one answering
    // beside the real loader, which is then taken: test_field_networks); an
    // address the table never holds is taken only on the technician's word.
    void loaderOnTheRestartedHardware_data()
    {
        QTest::addColumn<QByteArray>("loaderMac");  // what the table gives 127.0.0.1 ("": no entry)
        QTest::addColumn<bool>("unconfirmed");
        QTest::addColumn<bool>("paced");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("recordText");
        const QString other = QStringLiteral("tylko urządzenie 4E56 (127.0.0.1, lo) o adresie MAC 02:00:00:00:00:99, a "
                                             "ponownie uruchomiona centrala 127.0.0.2 ma MAC 00:1A:2B:3C:4D:01");
        const QString noEntry = QStringLiteral("tablica ARP tego komputera nie podaje adresu MAC jego nadawcy");
        for (const bool paced : {false, true}) {
            const auto row = [paced](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(name),
                                                                             paced ? QStringLiteral("window")
                                                                                   : QStringLiteral("command line"))));
            };
            row("the exchange's MAC") << QByteArray("00-1A-2B-3C-4D-01") << false << paced << QStringLiteral("ended None")
                                      << QStringLiteral("Interfejs konfiguracyjny został zaktualizowany pomyślnie");
            row("only another MAC answers") << QByteArray("02:00:00:00:00:99") << false << paced
                                            << (paced ? QStringLiteral("stalled LoaderOtherDevice")
                                                      : QStringLiteral("ended LoaderOtherDevice"))
                                            << other;
            row("no neighbour entry") << QByteArray() << false << paced
                                      << (paced ? QStringLiteral("stalled LoaderUnconfirmed")
                                                : QStringLiteral("ended LoaderUnconfirmed"))
                                      << noEntry;
        }
        QTest::newRow("no neighbour entry, technician's word")
            << QByteArray() << true << false << QStringLiteral("ended None")
            << QStringLiteral("program ładujący przyjęto na decyzję technika");
    }

    void loaderOnTheRestartedHardware()
    {
        QFETCH(QByteArray, loaderMac);
        QFETCH(bool, unconfirmed);
        QFETCH(bool, paced);
        QFETCH(QString, outcome);
        QFETCH(QString, recordText);
        FlowRig rig({});
        QVERIFY(rig.started);
        rig.plan.loaderWaitMs = 2500;
        rig.plan.loaderResolveMs = 400;
        rig.plan.restartUnconfirmed = unconfirmed;
        QList<std::uint32_t> asked;
        rig.flow.loaderOnThisPc = [](std::uint32_t) { return false; };
        rig.flow.loaderLookUp = [&asked, loaderMac](std::uint32_t ipv4, int) {
            asked << ipv4;
            return NeighbourTable::Entry{!loaderMac.isEmpty(), loaderMac};
        };
        const QMetaEnum failures = QMetaEnum::fromType<Failure>();
        const QString came =
            paced ? rig.Paced() : QStringLiteral("ended ") + QLatin1String(failures.valueToKey(int(rig.GoToEnd())));
        QCOMPARE(came, outcome);
        QVERIFY(asked.contains(0x7F000001));
        const QString text = rig.Record().value(0).text;
        QVERIFY2(text.contains(recordText), qPrintable(text));
        if (outcome == QLatin1String("ended None")) {
            QVERIFY(rig.Recorded() == rig.fixture.program);
            QCOMPARE(rig.Uploads().size(), 1);
        } else {
            const QByteArray stats = rig.sim.Query("stats").join();
            QVERIFY2(stats.contains("chunks=0 ") && stats.contains("runs=0"), stats.constData());
            QVERIFY(rig.Uploads().isEmpty());
        }
    }

    // The same name and MAC heard at a second place (here another address)
    // is a conflict: before the restart nothing is restarted; once the
    // exchange went away, nothing is uploaded to either.
    void secondPlaceIsAConflict_data()
    {
        QTest::addColumn<bool>("beforeRestart");
        QTest::newRow("before the restart") << true;
        QTest::newRow("while it restarts") << false;
    }

    void secondPlaceIsAConflict()
    {
        QFETCH(bool, beforeRestart);
        // A name longer than fifteen bytes answers as "CENTRALA 1" padded,
        // and can be silenced on its own.
        const QByteArray copy = "CENTRALA 1     X";
        FlowRig rig({QStringLiteral("--exchange"), QString::fromLatin1(copy) + QStringLiteral(",00:1A:2B:3C:4D:01,127.0.0.6")});
        QVERIFY(rig.started);
        rig.plan.findSettleMs = 1000;
        rig.plan.findWaitMs = 5000;
        if (beforeRestart) {
            QVERIFY(QTest::qWaitFor([&] { return rig.list.Count() == 2; }, 5000));
            QVERIFY(rig.list.Conflict(0) && rig.list.Conflict(1));
        } else {
            QVERIFY(rig.sim.Command("stop " + copy));
            QObject::connect(&rig.flow, &UpdateFlow::restartSent, &rig.flow,
                             [&rig, copy] { rig.sim.Command("start " + copy); });
        }
        QCOMPARE(rig.GoToEnd(), Failure::Conflict);
        const QString text = rig.Record().value(0).text;
        QVERIFY2(text.contains(QStringLiteral("127.0.0.2 (MAC 00:1A:2B:3C:4D:01, karta sieciowa lo)"))
                     && text.contains(QStringLiteral("127.0.0.6 (MAC 00:1A:2B:3C:4D:01, karta sieciowa lo)")),
                 qPrintable(text));
        QByteArrayList connections = rig.sim.Query("connections");
        connections.removeIf([](const QByteArray& line) { return !line.startsWith("connection "); });
        QCOMPARE(connections.size(), beforeRestart ? 0 : 1);
        if (!beforeRestart)
            QVERIFY(connections[0].startsWith("connection 127.0.0.2 "));
        QVERIFY(rig.Uploads().isEmpty());
    }

    // Finding the exchange again is not starved by the list's own limits,
    // and an answer counts only after the exchange went away.
    void findAgainAfterItWentAway_data()
    {
        QTest::addColumn<int>("flood");  // fresh rows kept in the list while it restarts
        QTest::addColumn<bool>("forgedFromItsAddress");
        QTest::addColumn<QStringList>("simArguments");
        QTest::addColumn<int>("failure");
        QTest::newRow("512 fresh rows of other names") << 512 << false << QStringList{} << int(Failure::None);
        QTest::newRow("four names forged from its address") << 4 << true << QStringList{} << int(Failure::None);
        // The command is taken but the exchange stays in its program (a
        // loader answers anyway): it never went away, so that loader is not
        // taken and nothing is programmed or uploaded.
        QTest::newRow("never went away") << 0 << false
                                         << QStringList{QStringLiteral("--no-restart"), QStringLiteral("--loader")}
                                         << int(Failure::ExchangeStillAnswers);
    }

    void findAgainAfterItWentAway()
    {
        QFETCH(int, flood);
        QFETCH(bool, forgedFromItsAddress);
        QFETCH(QStringList, simArguments);
        QFETCH(int, failure);
        FlowRig rig(simArguments);
        QVERIFY(rig.started);
        rig.plan.findWaitMs = 3000;
        if (failure != int(Failure::None))
            rig.plan.loaderWaitMs = 3000;
        QVERIFY(QTest::qWaitFor([&] { return rig.list.Count() == 1; }, 5000));
        QTimer flooding;
        const auto fill = [&] {
            for (int n = 0; n < flood; ++n)
                rig.list.AddOrUpdate("FORGED " + QByteArray::number(n),
                                     forgedFromItsAddress ? QStringLiteral("127.0.0.2")
                                                          : QStringLiteral("127.3.%1.%2").arg(n / 250).arg(n % 250 + 1),
                                     "02:00:00:00:00:00");
        };
        QObject::connect(&flooding, &QTimer::timeout, fill);
        QObject::connect(&rig.flow, &UpdateFlow::restartSent, [&] {
            // A real exchange is gone from the list long before it is back.
            if (flood > 0) {
                rig.list.MarkExpired(0);
                QTest::qWait(2);
                rig.list.ExpireOld();
                QCOMPARE(rig.list.Count(), 0);
            }
            flooding.start(50);
            fill();
        });
        QCOMPARE(int(rig.GoToEnd()), failure);
        flooding.stop();
        if (failure == int(Failure::None)) {
            QVERIFY(rig.flow.ExchangeWentAway());
            QCOMPARE(rig.flow.FoundIp(), QStringLiteral("127.0.0.2"));
            QCOMPARE(rig.Uploads().size(), 1);
        } else {
            QVERIFY(!rig.flow.ExchangeWentAway());
            QVERIFY(rig.Uploads().isEmpty());
            QVERIFY2(rig.Record().value(0).text.contains(QStringLiteral("nadal odpowiadała")),
                     qPrintable(rig.Record().value(0).text));
        }
    }

    void pacedRoadWaitsAtItsGates()
    {
        // The window's road goes nowhere without the person: the loader is
        // looked for (queries 500 ms apart) until Restart(), and each gate
        // waits for Proceed().
        FlowRig rig({});
        QVERIFY(rig.started);
        QSignalSpy queries(&rig.flow, &UpdateFlow::loaderQuerySent);
        QSignalSpy gates(&rig.flow, &UpdateFlow::gateReached);
        UpdateFlow::Plan paced = rig.plan;
        paced.first = Step::WaitingForLoader;
        paced.paced = true;
        paced.exchange = {};
        rig.flow.Go(paced);
        QCOMPARE(rig.flow.CurrentStep(), Step::WaitingForLoader);
        QTest::qWait(1200);
        QVERIFY2(queries.size() >= 2 && queries.size() <= 4, qPrintable(QString::number(queries.size())));
        QVERIFY(gates.isEmpty());  // the exchange answers discovery, its loader does not
        QVERIFY(rig.flow.Restart(rig.plan.exchange));
        QVERIFY(gates.wait(10000));
        QCOMPARE(gates.last().first().value<UpdateFlow::Gate>(), UpdateFlow::Gate::Programming);
        QTest::qWait(300);
        QCOMPARE(rig.flow.CurrentStep(), Step::WaitingForLoader);  // nothing is programmed yet
        QVERIFY(rig.sim.Query("stats").join().contains("chunks=0 "));
        rig.flow.Proceed();
        QVERIFY(gates.wait(20000));
        QCOMPARE(gates.last().first().value<UpdateFlow::Gate>(), UpdateFlow::Gate::Run);
        QVERIFY(rig.flow.Session().Succeeded());
        QTest::qWait(300);
        QCOMPARE(rig.flow.CurrentStep(), Step::Programming);  // Run waits for Next
        rig.flow.Proceed();
        QVERIFY(gates.wait(10000));
        QCOMPARE(gates.last().first().value<UpdateFlow::Gate>(), UpdateFlow::Gate::Upload);
        QCOMPARE(rig.flow.FoundIp(), QStringLiteral("127.0.0.2"));
        QVERIFY(rig.Uploads().isEmpty());
        // Stopped at the gate: the line says so.
        rig.flow.Stop(Failure::Stopped, QStringLiteral("Przerwano: okno zamknięte"));
        const QList<ServiceEntry> entries = rig.Record();
        QCOMPARE(entries.size(), 1);
        QVERIFY(!entries[0].ok);
        QCOMPARE(entries[0].text, QStringLiteral("Przerwano: okno zamknięte"));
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
        session.BeginRun();
        QVERIFY(session.Finished());
        QVERIFY(session.Succeeded() && ProgrammingWhy(session).isEmpty());
        session.ForgetRun();
        QVERIFY(!session.Finished() && !session.Succeeded());
    }
};

QTEST_GUILESS_MAIN(TestUpdateFlow)
#include "test_update_flow.moc"
