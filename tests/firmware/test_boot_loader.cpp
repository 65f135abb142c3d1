#include "Loader_rig.h"
#include "Unitcrecvthread.h"

#include <QElapsedTimer>
#include <QThread>

class TestBootLoader final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buildHeader()
    {
        BootLoaderState state;
        QCOMPARE(state.BuildHeader(), 0);  // no loader: nothing, and no number used
        QCOMPARE(state.sequence.load(), 0);
        QVERIFY(!state.requestBuilt.load());

        state.loaderId = {0x4E, 0x56};
        state.sequence = 0x1234;
        QCOMPARE(state.BuildHeader(), 6);
        const QByteArray header(reinterpret_cast<const char*>(state.txBuffer.data()), 6);
        QCOMPARE(header, QByteArray("\x5A\xA5\x4E\x56\x12\x34"));
        QCOMPARE(state.sequence.load(), 0x1235);

        state.sequence = 65535;
        state.BuildHeader();
        QCOMPARE(state.txBuffer[4], 0xFF);
        QCOMPARE(state.txBuffer[5], 0xFF);
        QCOMPARE(state.sequence.load(), 0);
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

    void receiveThreadHandsOn()
    {
        QByteArray program(24, 'p');
        LoaderRig rig(program);
        int handled = 0;
        QList<QThread*> threads;
        QList<QByteArray> replies;
        TCRecvThread thread(rig.socket, rig.state, this, [&] {
            ++handled;
            threads << QThread::currentThread();
            replies << QByteArray(reinterpret_cast<const char*>(rig.state.replyBuffer.data()), rig.state.replyLength + 1);
        });
        thread.start();

        // Before any request nothing is accepted (the socket has no port yet
        // either); then a query gives the tool its port.
        rig.session.SendQuery();
        const QByteArray query = rig.NextRequest();
        QCOMPARE(query.size(), 7);
        const std::uint16_t s = LoaderRig::SequenceOf(query);
        const QHostAddress tool(QHostAddress::LocalHost);
        const quint16 toolPort = [&] {
            sockaddr_in local{};
            socklen_t length = sizeof local;
            ::getsockname(rig.socket.Descriptor(), reinterpret_cast<sockaddr*>(&local), &length);
            return ntohs(local.sin_port);
        }();

        auto datagram = [](std::uint16_t seq, int size) {
            QByteArray d(size, '\x11');
            d[4] = static_cast<char>(seq >> 8);
            d[5] = static_cast<char>(seq);
            return d;
        };
        rig.loader.writeDatagram(datagram(static_cast<std::uint16_t>(s - 1), 18), tool, toolPort);  // stale
        rig.loader.writeDatagram(datagram(s, 257), tool, toolPort);                                // too long
        rig.loader.writeDatagram(datagram(s, 3), tool, toolPort);                                  // no sequence
        rig.loader.writeDatagram(datagram(s, 256), tool, toolPort);                                // the answer
        QTRY_COMPARE(handled, 1);
        QCOMPARE(threads.first(), QThread::currentThread());  // the handler ran on the main thread
        QCOMPARE(replies.first().size(), 257);
        QCOMPARE(replies.first().left(256), datagram(s, 256));
        QCOMPARE(replies.first().at(256), '\0');

        // A datagram with the number of the request before the latest is dropped.
        rig.session.SendQuery();
        rig.NextRequest();
        rig.loader.writeDatagram(datagram(s, 18), tool, toolPort);
        rig.loader.writeDatagram(datagram(static_cast<std::uint16_t>(s + 1), 18), tool, toolPort);
        QTRY_COMPARE(handled, 2);
        QTest::qWait(20);
        QCOMPARE(handled, 2);
        thread.Stop();
        QVERIFY(thread.isFinished());
    }

    // A main thread that stops the receiver while a reply waits for it must
    // not hang.
    void stopWhileHandingOff()
    {
        LoaderRig rig(QByteArray(24, 'p'));
        int handled = 0;
        TCRecvThread thread(rig.socket, rig.state, this, [&] { ++handled; });
        thread.start();
        rig.session.SendQuery();
        const QByteArray query = rig.NextRequest();
        QByteArray reply(18, '\0');
        reply[4] = query[4];
        reply[5] = query[5];
        sockaddr_in local{};
        socklen_t length = sizeof local;
        ::getsockname(rig.socket.Descriptor(), reinterpret_cast<sockaddr*>(&local), &length);
        rig.loader.writeDatagram(reply, QHostAddress::LocalHost, ntohs(local.sin_port));
        QThread::msleep(30);  // let the thread pick it up; no events are processed here
        QElapsedTimer stopping;
        stopping.start();
        thread.Stop();
        QVERIFY(stopping.elapsed() < 1000);
        QVERIFY(thread.isFinished());
    }
};

QTEST_GUILESS_MAIN(TestBootLoader)
#include "test_boot_loader.moc"
