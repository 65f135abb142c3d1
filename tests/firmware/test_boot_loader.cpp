#include "Loader_rig.h"
#include "Udp_broadcast.h"

#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <set>

#include <poll.h>

class TestBootLoader final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buildHeader()
    {
        BootLoaderState state;
        const std::uint16_t first = state.sequence;
        QCOMPARE(state.BuildHeader(), 0);  // no loader: nothing, and no number used
        QCOMPARE(state.sequence, first);
        QVERIFY(!state.requestBuilt);

        // The first number is drawn, not 0: eight states never all start alike.
        std::set<std::uint16_t> starts;
        for (int i = 0; i < 8; ++i)
            starts.insert(BootLoaderState().sequence);
        QVERIFY(starts.size() > 1);

        state.loaderId = {0x4E, 0x56};
        state.sequence = 0x1234;
        QCOMPARE(state.BuildHeader(), 6);
        const QByteArray header(reinterpret_cast<const char*>(state.txBuffer.data()), 6);
        QCOMPARE(header, QByteArray("\x5A\xA5\x4E\x56\x12\x34"));
        QCOMPARE(state.sequence, 0x1235);

        state.sequence = 65535;
        state.BuildHeader();
        QCOMPARE(state.txBuffer[4], 0xFF);
        QCOMPARE(state.txBuffer[5], 0xFF);
        QCOMPARE(state.sequence, 0);
    }

    void acceptsOnlyTheLatestRequest()
    {
        BootLoaderState state;
        for (std::uint16_t s : {0, 65535, 1})
            QVERIFY2(!state.AcceptsSequence(s), "nothing before the first request");
        state.sequence = 65535;
        state.BuildHeaderAnyLoader();
        QVERIFY(state.AcceptsSequence(65535));
        QVERIFY(!state.AcceptsSequence(0));
        state.BuildHeaderAnyLoader();  // carries 0
        QVERIFY(state.AcceptsSequence(0));
        QVERIFY(!state.AcceptsSequence(65535));
    }

    void receiverHandsOn()
    {
        QByteArray program(24, 'p');
        LoaderRig rig(program);
        int handled = 0;
        QList<QThread*> threads;
        QList<QByteArray> replies;
        BootLoaderReceiver receiver(rig.socket, rig.state, this, [&] {
            ++handled;
            threads << QThread::currentThread();
            replies << QByteArray(reinterpret_cast<const char*>(rig.state.replyBuffer.data()), rig.state.replyLength + 1);
        });
        receiver.Start();

        // Before any request nothing is accepted (the socket has no port yet
        // either); then a query gives the tool its port.
        rig.session.SendQuery();
        const QByteArray query = rig.NextRequest();
        QCOMPARE(query.size(), 7);
        const std::uint16_t s = LoaderRig::SequenceOf(query);
        const QHostAddress tool(QHostAddress::LocalHost);
        const quint16 toolPort = ToolPort(rig);

        rig.loader.writeDatagram(Datagram(static_cast<std::uint16_t>(s - 1), 18), tool, toolPort);  // stale
        rig.loader.writeDatagram(Datagram(s, 257), tool, toolPort);                                // too long
        rig.loader.writeDatagram(Datagram(s, 3), tool, toolPort);                                  // no sequence
        rig.loader.writeDatagram(Datagram(s, 256), tool, toolPort);                                // the answer
        QTRY_COMPARE(handled, 1);
        QCOMPARE(threads.first(), QThread::currentThread());  // the handler ran on the main thread
        QCOMPARE(replies.first().size(), 257);
        QCOMPARE(replies.first().left(256), Datagram(s, 256));
        QCOMPARE(replies.first().at(256), '\0');

        // A datagram with the number of the request before the latest is dropped.
        rig.session.SendQuery();
        rig.NextRequest();
        rig.loader.writeDatagram(Datagram(s, 18), tool, toolPort);
        rig.loader.writeDatagram(Datagram(static_cast<std::uint16_t>(s + 1), 18), tool, toolPort);
        QTRY_COMPARE(handled, 2);
        QTest::qWait(20);
        QCOMPARE(handled, 2);

        // Once stopped, an answer that waits is left alone.
        receiver.Stop();
        rig.session.SendQuery();
        rig.loader.writeDatagram(Datagram(LoaderRig::SequenceOf(rig.NextRequest()), 18), tool, toolPort);
        ProcessOnceArrived(rig);
        QCOMPARE(handled, 2);
        receiver.Start();
        QTRY_COMPARE(handled, 3);
    }

    // A handler that waits in an event loop of its own (a message box) is
    // not entered again for the next answer; that one is handled after it
    // returns. A handler may stop the receiver, or delete it.
    void handlerWaitsOrEnds()
    {
        LoaderRig rig(QByteArray(24, 'p'));
        const QHostAddress tool(QHostAddress::LocalHost);
        auto answerLatest = [&] {
            rig.session.SendQuery();
            rig.loader.writeDatagram(Datagram(LoaderRig::SequenceOf(rig.NextRequest()), 18), tool, ToolPort(rig));
        };
        int handled = 0;
        int depth = 0;
        int deepest = 0;
        std::unique_ptr<BootLoaderReceiver> receiver;
        receiver = std::make_unique<BootLoaderReceiver>(rig.socket, rig.state, this, [&] {
            ++handled;
            deepest = std::max(deepest, ++depth);
            if (handled == 1) {
                answerLatest();
                ProcessOnceArrived(rig);
            } else if (handled == 2) {
                receiver->Stop();
            } else {
                receiver.reset();
            }
            --depth;
        });
        receiver->Start();
        answerLatest();
        QTRY_COMPARE(handled, 2);
        QCOMPARE(deepest, 1);

        answerLatest();
        ProcessOnceArrived(rig);
        QCOMPARE(handled, 2);
        receiver->Start();
        QTRY_COMPARE(handled, 3);
        QVERIFY(!receiver);
        answerLatest();
        ProcessOnceArrived(rig);
        QCOMPARE(handled, 3);
    }

    // Junk on the loader's port queues up while the main thread is busy; the
    // answer behind it still gets in, as discovery's answers do behind a burst.
    void junkDoesNotCrowdOutTheAnswer()
    {
        LoaderRig rig(QByteArray(24, 'p'));
        UdpBroadcast discovery;
        QVERIFY(discovery.Open(0, QStringLiteral("127.0.0.1")));
        const int room = ReceiveRoom(rig.socket.Descriptor());
        QCOMPARE(room, ReceiveRoom(discovery.Descriptor()));
        int handled = 0;
        BootLoaderReceiver receiver(rig.socket, rig.state, this, [&] { ++handled; });
        receiver.Start();
        rig.session.SendQuery();
        const std::uint16_t s = LoaderRig::SequenceOf(rig.NextRequest());
        constexpr int junk = 1500;
        if (room < junk * 1024)
            QSKIP("this system keeps the receive buffer small");
        const QHostAddress tool(QHostAddress::LocalHost);
        for (int i = 0; i < junk; ++i)
            rig.loader.writeDatagram(Datagram(static_cast<std::uint16_t>(s + 1), 18), tool, ToolPort(rig));
        rig.loader.writeDatagram(Datagram(s, 18), tool, ToolPort(rig));
        QTRY_COMPARE(handled, 1);
    }

    // An answer that is in as soon as its request has gone is read on the
    // spot, without the event loop in between, but a wake-up never holds the
    // thread for long: timers (and the window) keep their turn through a
    // ping-pong of thousands.
    void quickAnswersLeaveTheLoopItsTurn()
    {
        LoaderRig rig(QByteArray(24, 'p'));
        constexpr int rounds = 20000;
        const QHostAddress tool(QHostAddress::LocalHost);
        int handled = 0;
        auto askAndAnswer = [&] {
            rig.session.SendQuery();
            const auto latest = static_cast<std::uint16_t>(rig.state.sequence - 1);
            rig.loader.writeDatagram(Datagram(latest, 18), tool, ToolPort(rig));
        };
        BootLoaderReceiver receiver(rig.socket, rig.state, this, [&] {
            if (++handled < rounds)
                askAndAnswer();
        });
        int ticksWhileAnswering = 0;
        QTimer tick;
        tick.setInterval(1);
        connect(&tick, &QTimer::timeout, this, [&] {
            if (handled > 0 && handled < rounds)
                ++ticksWhileAnswering;
        });
        tick.start();
        receiver.Start();
        askAndAnswer();
        QTRY_COMPARE_WITH_TIMEOUT(handled, rounds, 60000);
        QVERIFY2(ticksWhileAnswering >= 2, qPrintable(QString::number(ticksWhileAnswering)));
    }

private:
    static int ReceiveRoom(int descriptor)
    {
        int size = 0;
        socklen_t length = sizeof size;
        ::getsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &size, &length);
        return size;
    }

    static QByteArray Datagram(std::uint16_t seq, int size)
    {
        QByteArray d(size, '\x11');
        d[4] = static_cast<char>(seq >> 8);
        d[5] = static_cast<char>(seq);
        return d;
    }

    static quint16 ToolPort(LoaderRig& rig)
    {
        sockaddr_in local{};
        socklen_t length = sizeof local;
        ::getsockname(rig.socket.Descriptor(), reinterpret_cast<sockaddr*>(&local), &length);
        return ntohs(local.sin_port);
    }

    // Waits until a datagram is in the tool's socket, then lets every event
    // that it can cause run.
    static void ProcessOnceArrived(LoaderRig& rig)
    {
        pollfd p{rig.socket.Descriptor(), POLLIN, 0};
        QVERIFY(::poll(&p, 1, 2000) == 1);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_GUILESS_MAIN(TestBootLoader)
#include "test_boot_loader.moc"
