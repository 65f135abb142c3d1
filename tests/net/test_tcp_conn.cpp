/*
 * Drives a TCP_Conn through real sockets, comparing its send buffer and state after each stage. A
 * test opens the connection, queues bytes, then calls Poll until a condition holds, because Poll
 * is what moves the connection forward. The listening peer is a QTcpServer in the same thread, so
 * its side advances only while Qt's event loop runs, which the short waits in PollUntil and the
 * QTRY macros allow.
 */
#include "Tcp_conn.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// 8 characters plus two CR LF pairs make the 12 bytes that unreachableThenListening expects as a
// literal.
const QByteArray kRestart("CENTR /@\r\n\r\n");

// Polls the way the window's 100 ms timer does, but without the wait.
bool PollUntil(TCP_Conn& conn, const std::function<bool()>& done, int limit = 200)
{
    for (int i = 0; i < limit && !done(); ++i) {
        conn.Poll();
        QTest::qWait(1);
    }
    // Asked once more because the last allowed Poll may have met the condition; `done` must
    // therefore tolerate repeated calls.
    return done();
}

quint16 FreePort()
{
    QTcpServer probe;
    // Port 0 lets the system choose. The probe closes on return, so connections to that port are
    // refused until a test listens there.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

class TestTcpConn final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void queueKeepsWhatFits()
    {
        TCP_Conn conn;
        conn.Open(QStringLiteral("127.0.0.1"), 9);
        const QByteArray first(60, 'a');
        const QByteArray second = QByteArray(40, 'b') + QByteArray(20, 'c');
        conn.Queue(first.constData(), 60);
        conn.Queue(second.constData(), 60);
        // 60 + 60 bytes meet a limit of 100: the 40 'b' fit and the 20 'c' are dropped. Without a
        // Poll, nothing has left the buffer.
        QCOMPARE(conn.SendLength(), 100);
        QCOMPARE(conn.SendBuffer(), first + QByteArray(40, 'b'));
        QVERIFY(!conn.IsIdle());
        conn.Open(QStringLiteral("127.0.0.1"), 9);  // Open empties the buffer
        QVERIFY(conn.IsIdle());
    }

    void sendsTheCommandOnce()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        TCP_Conn conn;
        QVERIFY(conn.Open(QStringLiteral("127.0.0.1"), server.serverPort()));
        conn.Queue(kRestart.constData(), kRestart.size());
        // Queue alone starts nothing; the state changes only once Poll runs.
        QCOMPARE(conn.state, TCP_Conn::Idle);
        // IsIdle turns true here while the state is Receiving, so it follows the unsent bytes
        // rather than the state alone.
        QVERIFY(PollUntil(conn, [&] { return conn.IsIdle(); }));
        QCOMPARE(conn.state, TCP_Conn::Receiving);
        QTRY_VERIFY(server.hasPendingConnections());
        QTcpSocket* peer = server.nextPendingConnection();
        QTRY_COMPARE(peer->bytesAvailable(), qint64(kRestart.size()));
        QCOMPARE(peer->readAll(), kRestart);

        // Whatever comes back is read and ignored; when the peer hangs up the
        // connection goes back to idle.
        peer->write("HTTP/1.0 200 OK\r\n\r\n");
        peer->flush();
        peer->disconnectFromHost();
        QVERIFY(PollUntil(conn, [&] { return conn.state == TCP_Conn::Idle; }));
    }

    void unreachableThenListening()
    {
        const quint16 port = FreePort();
        TCP_Conn conn;
        conn.Open(QStringLiteral("127.0.0.1"), port);
        conn.Queue(kRestart.constData(), kRestart.size());
        for (int i = 0; i < 5; ++i)
            conn.Poll();  // refused every time; tried again every time
        QCOMPARE(conn.state, TCP_Conn::Connecting);
        // Refused attempts leave the queued command whole, so the later listener gets it without
        // another Open or Queue.
        QCOMPARE(conn.SendLength(), 12);

        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, port));
        QVERIFY(PollUntil(conn, [&] { return conn.IsIdle(); }));
        QTRY_VERIFY(server.hasPendingConnections());
        QTcpSocket* peer = server.nextPendingConnection();
        QTRY_COMPARE(peer->bytesAvailable(), qint64(kRestart.size()));
        QCOMPARE(peer->readAll(), kRestart);
    }

    void newBytesWhileReceivingReconnect()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        TCP_Conn conn;
        conn.Open(QStringLiteral("127.0.0.1"), server.serverPort());
        conn.Queue("one", 3);
        QVERIFY(PollUntil(conn, [&] { return conn.state == TCP_Conn::Receiving; }));
        conn.Queue("two", 3);
        // Unsent bytes found while Receiving make this one Poll drop the old connection; later
        // polls open the next.
        conn.Poll();
        QCOMPARE(conn.state, TCP_Conn::Idle);
        QVERIFY(PollUntil(conn, [&] { return conn.IsIdle(); }));
        // Two connections, one for each command.
        QList<QTcpSocket*> peers;
        auto received = [&] {
            while (QTcpSocket* peer = server.nextPendingConnection())
                peers << peer;
            QByteArray all;
            // peek leaves the bytes in place, since QTRY_COMPARE may call this repeatedly and
            // needs the full total each time.
            for (QTcpSocket* peer : peers)
                all += peer->peek(100);
            return all;
        };
        QTRY_COMPARE(received(), QByteArray("onetwo"));
        // One connection carrying both commands would also read "onetwo"; the count tells them
        // apart.
        QCOMPARE(peers.size(), 2);
    }

    // A host that never answers must not hold the window: each Poll returns
    // at once. Only in the private network namespace, where the address
    // leads nowhere but a veth pair.
    void connectingNeverBlocks()
    {
        if (qgetenv("NORVANE_PRIVATE_NETNS") != "1")
            QSKIP("needs the private network namespace of scripts/test");
        TCP_Conn conn;
        conn.Open(QStringLiteral("10.203.0.99"), 80);
        conn.Queue(kRestart.constData(), kRestart.size());
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 20; ++i)
            conn.Poll();
        // 20 polls without waits must average under 5 ms.
        QVERIFY(clock.elapsed() < 100);
        QCOMPARE(conn.state, TCP_Conn::Connecting);
        QVERIFY(!conn.IsIdle());
    }
};

QTEST_GUILESS_MAIN(TestTcpConn)
#include "test_tcp_conn.moc"
