// The boot loader's channel on a laptop shaped PC, built from network
// namespaces: the exchange on lan0, an office network on wlan0 (which holds
// the default route). A datagram on the loader's port from the office network
// must not decide where the requests to the locked loader go. Everything runs
// in namespaces this test makes; where it cannot make them, it skips.
#include "Field_network.h"
#include "Firmware_fixture.h"
#include "Programming_session.h"
#include "Sim_process.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <poll.h>

class TestBootLoaderNetns final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        QCOMPARE(session.labelProgramming, kProgrammingTimeout);
        QCOMPARE(session.resendCount, ProgrammingSession::kMaxSendings - 1);
        QCOMPARE(FieldNetwork::TxPackets(QStringLiteral("wlan0")), wlanBefore);
        QVERIFY(FieldNetwork::TxPackets(QStringLiteral("lan0")) - lanBefore >= ProgrammingSession::kMaxSendings - 1);
        receiver.Stop();
    }
};

QTEST_GUILESS_MAIN(TestBootLoaderNetns)
#include "test_boot_loader_netns.moc"
