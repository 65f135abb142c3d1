// The boot loader's channel on a laptop shaped PC, built from network
// namespaces: the exchange on lan0, an office network on wlan0 (which holds
// the default route). Nothing from the office network may lock a loader or
// steer the requests; a stranger on the exchange's own network is a second
// loader, and two loaders are a stop. Everything runs in namespaces this
// test makes; where it cannot make them, it skips.
#include "Field_network.h"
#include "Firmware_fixture.h"
#include "Programming_session.h"
#include "Sim_process.h"
#include "Update_texts.h"

#include <QEventLoop>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <memory>

#include <poll.h>
#include <vector>

namespace {

const QString kGroup = QStringLiteral("230.10.10.11");
constexpr quint16 kPort = 16388;

// The PC, the exchange's LAN (the exchange 10.77.0.2, a stranger 10.77.0.9)
// and the office network behind wlan0.
struct Laptop final
{
    bool Build(QString* why)
    {
        if (!FieldNetwork::EnterFresh(why))
            return false;
        lan = net.AddNamespace();
        office = net.AddNamespace();
        if (lan < 0 || office < 0
            || !net.Link(QStringLiteral("lan0"), QStringLiteral("10.77.0.1/24"), lan, QStringLiteral("ex0"),
                         {QStringLiteral("10.77.0.2/24"), QStringLiteral("10.77.0.9/24")})
            || !net.IpIn(lan, {QStringLiteral("route"), QStringLiteral("add"), QStringLiteral("default"),
                               QStringLiteral("dev"), QStringLiteral("ex0")})
            || !net.Link(QStringLiteral("wlan0"), QStringLiteral("10.88.0.1/24"), office, QStringLiteral("ap0"),
                         {QStringLiteral("10.88.0.254/24")})
            || !net.IpIn(office, {QStringLiteral("route"), QStringLiteral("add"), QStringLiteral("default"),
                                  QStringLiteral("dev"), QStringLiteral("ap0")})
            || !FieldNetwork::Ip({QStringLiteral("route"), QStringLiteral("add"), QStringLiteral("default"),
                                  QStringLiteral("via"), QStringLiteral("10.88.0.254")})) {
            *why = QStringLiteral("cannot build the laptop's networks");
            return false;
        }
        return true;
    }

    // The exchange's loader on the LAN, answering to the group.
    bool StartLoader(SimProcess& sim, const QStringList& extra) const
    {
        sim.launcher = net.In(lan);
        return sim.Start(QStringList{QStringLiteral("--listen"), QStringLiteral("0.0.0.0"), QStringLiteral("--exchange"),
                                     QStringLiteral("CENTRALA 1,00:1A:2B:3C:4D:01,10.77.0.2"), QStringLiteral("--loader"),
                                     QStringLiteral("--loader-address"), QStringLiteral("10.77.0.2"),
                                     QStringLiteral("--loader-port"), QString::number(kPort), QStringLiteral("--group"),
                                     kGroup, QStringLiteral("--restart-port"), QStringLiteral("0"),
                                     QStringLiteral("--ftp-port"), QStringLiteral("0")}
                         + extra);
    }

    FieldNetwork net;
    int lan = -1;
    int office = -1;
};

// An answer to query `sequence` in every byte the loader would send.
QByteArray LoaderAnswer(std::uint16_t sequence, std::uint8_t command = CommandQuery, std::uint16_t id = 0x4E56)
{
    QByteArray answer(kReplyMinimumLength, '\0');
    answer[0] = '\xA5';
    answer[1] = '\x5A';
    answer[2] = static_cast<char>(id >> 8);
    answer[3] = static_cast<char>(id & 0xFF);
    answer[4] = static_cast<char>(sequence >> 8);
    answer[5] = static_cast<char>(sequence & 0xFF);
    answer[6] = static_cast<char>(command);
    answer[10] = answer[2];
    answer[11] = answer[3];
    return answer;
}

} // namespace

class TestBootLoaderNetns final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Who gets locked when strangers answer: from the office network (seeing
    // every query's number), on the exchange's own network under the
    // loader's id, by spraying answers before the first query, past a
    // pinned interface, or as a second loader. Each ends with the real
    // loader locked, no loader, or a stop; no request ever leaves by wlan0.
    void loaderLock_data()
    {
        QTest::addColumn<QStringList>("loader");  // the simulator's extra options; empty: no loader
        QTest::addColumn<bool>("officeStranger");
        QTest::addColumn<bool>("spray");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("keptToLan");
        QTest::addColumn<int>("settleMs");
        QTest::addColumn<QString>("outcome");
        const QStringList real{QStringLiteral("--loader-id"), QStringLiteral("4E56")};
        const QString none;
        const QString lan0 = QStringLiteral("lan0");
        // Settling time 0 takes the first answer: the rule under test stands alone.
        QTest::newRow("first answer from another interface") << QStringList{} << true << false << none << true << 0
                                                             << "none";
        QTest::newRow("another interface, and the loader") << real << true << false << none << true << 300
                                                           << "locked 4E56 (10.77.0.2, lan0)";
        QTest::newRow("another sender on the same interface")
            << real + QStringList{QStringLiteral("--second-loader-id"), QStringLiteral("4E56"),
                                  QStringLiteral("--second-loader-address"), QStringLiteral("10.77.0.9")}
            << false << false << none << true << 300 << "stop";
        QTest::newRow("sequence sprayed before the first query") << QStringList{} << false << true << none << true << 0
                                                                 << "none";
        QTest::newRow("pinned interface") << real << true << false << lan0 << false << 300
                                          << "locked 4E56 (10.77.0.2, lan0)";
        QTest::newRow("pinned, only the stranger answers") << QStringList{} << true << false << lan0 << false << 0
                                                           << "none";
        QTest::newRow("two loaders") << real + QStringList{QStringLiteral("--second-loader-id"), QStringLiteral("1111")}
                                     << false << false << none << true << 300 << "stop";
    }

    void loaderLock()
    {
        QFETCH(QStringList, loader);
        QFETCH(bool, officeStranger);
        QFETCH(bool, spray);
        QFETCH(QString, pin);
        QFETCH(bool, keptToLan);
        QFETCH(int, settleMs);
        QFETCH(QString, outcome);
        Laptop laptop;
        QString why;
        if (!laptop.Build(&why))
            QSKIP(qPrintable(why));
        SimProcess sim;
        if (!loader.isEmpty())
            QVERIFY(laptop.StartLoader(sim, loader));
        // The office network: a stranger that answers every query, and an
        // ear for anything the PC sends there.
        QUdpSocket stranger;
        QUdpSocket officeEar;
        QUdpSocket lanStranger;
        QVERIFY(laptop.net.Inside(laptop.office, [&] {
            stranger.bind(QHostAddress(QStringLiteral("10.88.0.254")), 0);
            officeEar.bind(QHostAddress::AnyIPv4, kPort, QUdpSocket::ShareAddress);
            officeEar.joinMulticastGroup(QHostAddress(kGroup), QNetworkInterface::interfaceFromName(QStringLiteral("ap0")));
        }));
        QVERIFY(laptop.net.Inside(laptop.lan, [&] { lanStranger.bind(QHostAddress(QStringLiteral("10.77.0.9")), 0); }));

        SystemTickClock clock;
        FirmwareImage image;
        BootLoaderState state;
        UdpBootLoader socket;
        QVERIFY(socket.Open(kGroup, kPort, kPort));
        socket.SetInterfaces(true, pin);
        const int lanIndex = QNetworkInterface::interfaceIndexFromName(QStringLiteral("lan0"));
        socket.KeepTo(keptToLan ? lanIndex : 0);
        ProgrammingSession session(socket, state, image, clock);
        session.loaderSettleMs = settleMs;
        QSignalSpy contend(&session, &ProgrammingSession::loadersContend);
        BootLoaderReceiver receiver(socket, state, &session, [&session] { session.OnBootLoaderReply(); });

        if (spray) {
            // Every number around the one the first query will carry, in the
            // queue before it goes out (the main thread was busy meanwhile).
            for (int d = -200; d <= 200; ++d)
                lanStranger.writeDatagram(LoaderAnswer(static_cast<std::uint16_t>(state.sequence + d)),
                                          QHostAddress(QStringLiteral("10.77.0.1")), kPort);
            // Queued on whichever of the loader's sockets holds 10.77.0.1.
            std::vector<pollfd> fds;
            for (const sock::Handle h : socket.Descriptors())
                fds.push_back(pollfd{static_cast<int>(h), POLLIN, 0});
            QVERIFY(::poll(fds.data(), fds.size(), 2000) >= 1);
            QTest::qWait(100);
        }
        receiver.Start();
        for (int i = 0; i < 8 && !state.LoaderLocked() && !session.Contended(); ++i) {
            session.SendQuery();
            if (officeStranger) {
                const auto latest = static_cast<std::uint16_t>(state.sequence - 1);
                stranger.writeDatagram(LoaderAnswer(latest), QHostAddress(QStringLiteral("10.88.0.1")), kPort);
            }
            QTest::qWait(100);
        }
        const QString came = session.Contended()    ? QStringLiteral("stop")
                             : state.LoaderLocked() ? QStringLiteral("locked ") + session.Locked().Describe()
                                                    : QStringLiteral("none");
        QCOMPARE(came, outcome);
        QCOMPARE(contend.size(), session.Contended() ? 1 : 0);
        if (state.LoaderLocked()) {
            // The locked loader's requests go where it answered.
            session.SendRun();
            QTRY_VERIFY(sim.Query("stats").join().contains("runs=1"));
        } else if (!loader.isEmpty()) {
            QVERIFY(sim.Query("stats").join().contains("chunks=0 "));
        }
        QTest::qWait(50);
        QVERIFY2(!officeEar.hasPendingDatagrams(), "a request went out of wlan0");
        receiver.Stop();
    }

    // The loader answers the first chunk and then falls silent; junk that
    // looks like its answer (its id, the awaited sequence number) comes from
    // the office network. The chunk's re-sendings still go out of lan0 only.
    void junkFromAnotherNetworkDoesNotSteerResends()
    {
        QString why;
        if (!FieldNetwork::EnterFresh(&why))
            QSKIP(qPrintable(why));
        FieldNetwork net;
        const int lan = net.AddNamespace();
        const int office = net.AddNamespace();
        if (lan < 0 || office < 0
            || !net.Link(QStringLiteral("lan0"), QStringLiteral("10.77.0.1/24"), lan, QStringLiteral("ex0"),
                         {QStringLiteral("10.77.0.2/24")})
            || !net.IpIn(lan, {QStringLiteral("route"), QStringLiteral("add"), QStringLiteral("default"),
                               QStringLiteral("dev"), QStringLiteral("ex0")})
            || !net.Link(QStringLiteral("wlan0"), QStringLiteral("10.88.0.1/24"), office, QStringLiteral("ap0"),
                         {QStringLiteral("10.88.0.254/24")})
            || !FieldNetwork::Ip({QStringLiteral("route"), QStringLiteral("add"), QStringLiteral("default"),
                                  QStringLiteral("via"), QStringLiteral("10.88.0.254")}))
            QSKIP("cannot build the laptop's networks");

        QTemporaryDir dir;
        FirmwareFixture fixture;
        fixture.program = FirmwareFixture::Random(24 * 10, 61);
        fixture.config = "CONFIG";
        const QString firmwarePath = dir.filePath(QStringLiteral("fw.nvf"));
        QVERIFY(FirmwareFixture::Write(firmwarePath, fixture.Bytes()));
        SimProcess sim;
        sim.launcher = net.In(lan);
        QVERIFY(sim.Start({QStringLiteral("--listen"), QStringLiteral("0.0.0.0"), QStringLiteral("--exchange"),
                           QStringLiteral("CENTRALA 1,00:1A:2B:3C:4D:01,10.77.0.2"), QStringLiteral("--loader"),
                           QStringLiteral("--loader-address"), QStringLiteral("10.77.0.2"), QStringLiteral("--loader-port"),
                           QStringLiteral("16388"), QStringLiteral("--group"), QStringLiteral("230.10.10.11"),
                           QStringLiteral("--stop-after-chunks"), QStringLiteral("1"), QStringLiteral("--restart-port"),
                           QStringLiteral("0"), QStringLiteral("--ftp-port"), QStringLiteral("0"),
                           QStringLiteral("--program-size"), QString::number(fixture.program.size())}));
        QUdpSocket junk;
        QVERIFY(net.Inside(office, [&] { junk.bind(QHostAddress(QStringLiteral("10.88.0.254")), 0); }));

        SystemTickClock clock;
        FirmwareImage image;
        BootLoaderState state;
        UdpBootLoader socket;
        QVERIFY(socket.Open(QStringLiteral("230.10.10.11"), 16388, 16388));
        socket.SetInterfaces(true);
        ProgrammingSession session(socket, state, image, clock);
        session.chunkTimeout = 400;
        session.loaderSettleMs = 0;
        BootLoaderReceiver receiver(socket, state, &session, [&session] { session.OnBootLoaderReply(); });
        receiver.Start();

        // Lock the loader (its answer comes in on lan0), then start the run.
        session.SendQuery();
        QTRY_VERIFY_WITH_TIMEOUT(state.LoaderLocked(), 10000);
        QVERIFY(image.OpenForProgramming(firmwarePath).ok);
        QEventLoop loop;
        connect(&session, &ProgrammingSession::progressChanged, &loop, [&](qint64 position) {
            if (position > 0)
                loop.quit();
        });
        connect(&session, &ProgrammingSession::pageRefreshNeeded, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        session.BeginRun();
        loop.exec();
        QCOMPARE(session.progressPosition, 24);  // the first chunk answered; the second waits in vain

        // An answer to the awaited request in every byte but its sender.
        QByteArray fake(18, '\0');
        fake[0] = '\x5A';
        fake[1] = '\xA5';
        const auto awaited = static_cast<std::uint16_t>(state.sequence - 1);
        fake[4] = static_cast<char>(awaited >> 8);
        fake[5] = static_cast<char>(awaited & 0xFF);
        fake[6] = CommandWriteData;
        fake[10] = static_cast<char>(state.loaderId[0]);
        fake[11] = static_cast<char>(state.loaderId[1]);
        QCOMPARE(junk.writeDatagram(fake, QHostAddress(QStringLiteral("10.88.0.1")), 16388), qint64(fake.size()));
        // It has been read once nothing waits on the socket.
        const qint64 wlanBefore = FieldNetwork::TxPackets(QStringLiteral("wlan0"));
        const qint64 lanBefore = FieldNetwork::TxPackets(QStringLiteral("lan0"));
        const auto nothingWaits = [&] {
            std::vector<pollfd> all;
            for (const sock::Handle s : socket.Descriptors())
                all.push_back({static_cast<int>(s), POLLIN, 0});
            return ::poll(all.data(), all.size(), 0) == 0;
        };
        QTRY_VERIFY(nothingWaits());

        QTRY_VERIFY_WITH_TIMEOUT(session.Finished(), 10000);
        QCOMPARE(ProgrammingText(session), kProgrammingTimeout);
        QCOMPARE(session.resendCount, ProgrammingSession::kMaxSendings - 1);
        QCOMPARE(FieldNetwork::TxPackets(QStringLiteral("wlan0")), wlanBefore);
        QVERIFY(FieldNetwork::TxPackets(QStringLiteral("lan0")) - lanBefore >= ProgrammingSession::kMaxSendings - 1);
        receiver.Stop();
    }
};

QTEST_GUILESS_MAIN(TestBootLoaderNetns)
#include "test_boot_loader_netns.moc"
