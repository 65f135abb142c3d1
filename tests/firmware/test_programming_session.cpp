/*
 * Plays the loader's side of the programming protocol against a ProgrammingSession, through a
 * LoaderRig that holds the session, its state, a settable clock and the loader's socket. The usual
 * path is: lock a loader, start a run, take the request with NextRequest, answer it with Reply
 * under that request's number, and take the next one. An answer counts only if id, sender, length,
 * number and command fit. NoRequest then proves that nothing further was sent, so each expected
 * request has to be taken before it is asked.
 */
#include "Loader_rig.h"
#include "Update_texts.h"

#include <QSignalSpy>

namespace {

// Travels high byte first: it shows up as 4E 56 in bytes 2 and 3 of a request and in the same
// order in loaderId.
constexpr std::uint16_t kId = 0x4E56;

// One answer to the query sent at `atMs` into the search.
struct Answer final
{
    int atMs = 0;
    std::uint16_t id = kId;
    const char* from = "127.0.0.1";
    int interfaceIndex = 3;
    std::uint8_t command = CommandQuery;
    bool marked = true;
};

// Drops the 7 bytes in front of the data: 5A A5, the loader id in bytes 2 and 3, and a head that
// ends with the command in byte 6. The result is always the full 24-byte field, padding included,
// for a data request of 31 bytes.
QByteArray ChunkOf(const QByteArray& request)
{
    return request.mid(7);
}

} // namespace

// Lets a list of answers be a test data column. The macro has to stand at global scope, so it
// comes after the unnamed namespace is closed.
Q_DECLARE_METATYPE(QList<Answer>)

class TestProgrammingSession final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void queryLocksTheFirstLoader()
    {
        LoaderRig rig(QByteArray(24, 'p'));
        QSignalSpy refresh(&rig.session, &ProgrammingSession::pageRefreshNeeded);
        rig.session.SendQuery();
        const QByteArray query = rig.NextRequest();
        QCOMPARE(query.size(), 7);
        // While no loader is locked the id field is 00 00, which addresses whoever is listening.
        // After the lock the same field carries the loader's id.
        QCOMPARE(query.left(4), QByteArray("\x5A\xA5\x00\x00", 4));
        QCOMPARE(query.at(6), char(CommandQuery));
        QCOMPARE(rig.session.nextQueryTime, 1500u);

        rig.Reply(LoaderRig::SequenceOf(query), CommandQuery, kId, 0);
        QCOMPARE(refresh.count(), 1);
        QCOMPARE(rig.state.loaderId, (std::array<std::uint8_t, 2>{0x4E, 0x56}));
        // The locked loader's answer is met by the next query at once, now with its id.
        const QByteArray next = rig.NextRequest();
        QCOMPARE(next.left(4), QByteArray("\x5A\xA5\x4E\x56"));
        QCOMPARE(LoaderRig::SequenceOf(next), static_cast<std::uint16_t>(LoaderRig::SequenceOf(query) + 1));

        // A too-short answer never locks.
        rig.session.ClearLoader();
        rig.Reply(LoaderRig::SequenceOf(next), CommandQuery, 0x1111, 0, "127.0.0.1", 17);
        QVERIFY(!rig.state.LoaderLocked());
    }

    // Who is taken as the loader: one that answers alone for the settling
    // time, with the loader's mark, the query's own command and number, on
    // the interface allowed. Two loaders are a stop. Nothing answers an
    // answer while no loader is locked.
    void lockSearch_data()
    {
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<int>("keptTo");       // the restarted exchange's interface, 0: any
        QTest::addColumn<bool>("exchangeGone");
        QTest::addColumn<QString>("outcome");  // "locked", "none", "stop"
        const Answer alone{};
        const auto at = [](Answer a, int ms) {
            a.atMs = ms;
            return a;
        };
        // The last answer comes exactly 2000 ms after the first, equal to the settling time set in
        // the test, and that is enough to lock. At 1500 ms, as in the row after the first, it is
        // not.
        const QList<Answer> settled{alone, at(alone, 1000), at(alone, 2000)};
        Answer other = alone;
        other.id = 0x1111;
        Answer otherSender = alone;
        otherSender.from = "127.0.0.9";
        Answer otherInterface = alone;
        otherInterface.interfaceIndex = 4;
        Answer data = alone;
        data.command = CommandWriteData;
        Answer unmarked = alone;
        unmarked.marked = false;
        Answer noId = alone;
        noId.id = 0;
        Answer unknownInterface = alone;
        unknownInterface.interfaceIndex = 0;

        QTest::newRow("one loader, settled") << settled << 0 << true << "locked";
        QTest::newRow("one loader, not settled yet") << QList<Answer>{alone, at(alone, 1500)} << 3 << true << "none";
        QTest::newRow("kept to its interface") << settled << 3 << true << "locked";
        QTest::newRow("another id") << QList<Answer>{alone, other} << 0 << true << "stop";
        // The second loader shows up at 1500 ms, inside the settling time. The first one answering
        // again at 2000 must not undo the stop.
        QTest::newRow("another id, later") << QList<Answer>{alone, at(other, 1500), at(alone, 2000)} << 0 << true << "stop";
        QTest::newRow("same id, another sender") << QList<Answer>{alone, at(otherSender, 500)} << 0 << true << "stop";
        QTest::newRow("same id, another interface") << QList<Answer>{alone, at(otherInterface, 500)} << 0 << true << "stop";
        QTest::newRow("answers on another interface")
            << QList<Answer>{otherInterface, at(otherInterface, 1000), at(otherInterface, 2000)} << 3 << true << "none";
        // With the search kept to interface 3, an answer whose interface is unknown (0) is dropped
        // like one from interface 4. It is not given the benefit of the doubt.
        QTest::newRow("interface not known")
            << QList<Answer>{unknownInterface, at(unknownInterface, 1000), at(unknownInterface, 2000)} << 3 << true << "none";
        // Both first answers reply to the query at 0 ms. The one from interface 4 is ignored, so
        // it neither counts as a second loader nor delays the lock of the one on interface 3.
        QTest::newRow("another interface, then its own")
            << QList<Answer>{otherInterface, alone, at(alone, 1000), at(alone, 2000)} << 3 << true << "locked";
        QTest::newRow("another command") << QList<Answer>{data, at(data, 1000), at(data, 2000)} << 0 << true << "none";
        QTest::newRow("no mark") << QList<Answer>{unmarked, at(unmarked, 1000), at(unmarked, 2000)} << 0 << true << "none";
        QTest::newRow("id 00 00") << QList<Answer>{noId, at(noId, 1000), at(noId, 2000)} << 0 << true << "none";
        QTest::newRow("exchange still answers") << settled << 0 << false << "none";
    }

    void lockSearch()
    {
        QFETCH(QList<Answer>, answers);
        QFETCH(int, keptTo);
        QFETCH(bool, exchangeGone);
        QFETCH(QString, outcome);
        LoaderRig rig(QByteArray(24, 'p'));
        rig.session.loaderSettleMs = 2000;
        rig.socket.KeepTo(keptTo);
        rig.session.loaderMayBeTaken = [&] { return exchangeGone; };
        QSignalSpy contend(&rig.session, &ProgrammingSession::loadersContend);
        // No answer has this time, so the first one always sends a query. After that a new query
        // goes out only when the time changes, which lets two loaders answer one query.
        int queryAt = -1;
        std::uint16_t query = 0;
        const std::uint32_t start = rig.clock.Now();
        for (const Answer& answer : answers) {
            if (answer.atMs != queryAt) {
                queryAt = answer.atMs;
                // The clock is set, not waited for, so two seconds of settling take no real time.
                // It must be moved before SendQuery and Reply, which are judged by it.
                rig.clock.Set(start + static_cast<std::uint32_t>(answer.atMs));
                rig.session.SendQuery();
                query = LoaderRig::SequenceOf(rig.NextRequest());
            }
            rig.state.replyInterface = answer.interfaceIndex;
            rig.Reply(query, answer.command, answer.id, 0, answer.from, kReplyMinimumLength,
                      answer.marked);
        }
        // The stop is asked for first, because a contended search must be reported as such
        // whatever the lock says.
        const QString came = rig.session.Contended() ? QStringLiteral("stop")
                             : rig.state.LoaderLocked() ? QStringLiteral("locked")
                                                        : QStringLiteral("none");
        QCOMPARE(came, outcome);
        QCOMPARE(contend.size(), outcome == QLatin1String("stop") ? 1 : 0);
        if (outcome == QLatin1String("locked")) {
            QCOMPARE(rig.state.loaderId, (std::array<std::uint8_t, 2>{0x4E, 0x56}));
            // The locking answer is met by a query to the loader, as every
            // answer of a locked loader to a query is.
            QCOMPARE(rig.NextRequest().left(4), QByteArray("\x5A\xA5\x4E\x56"));
        } else if (outcome == QLatin1String("stop")) {
            QVERIFY(rig.session.Contenders()[0] != rig.session.Contenders()[1]);
            QVERIFY(rig.session.Contenders()[0].Describe().startsWith(QStringLiteral("4E56 (127.0.0.1")));
        }
        // A loader is held back exactly when the callback says the exchange still answers, so
        // HeldBack has a value in that one row and in no other.
        QVERIFY(!exchangeGone == rig.session.HeldBack().has_value());
        QVERIFY(rig.NoRequest());
        // A stop holds until the search starts afresh.
        if (outcome == QLatin1String("stop")) {
            // With no settling time a single good answer would lock at once. That it does not
            // shows that the stop itself is holding, and not the wait.
            rig.session.loaderSettleMs = 0;
            rig.session.SendQuery();
            rig.Reply(LoaderRig::SequenceOf(rig.NextRequest()), CommandQuery, kId, 0);
            QVERIFY(!rig.state.LoaderLocked());
            rig.session.ClearLoader();
            // A row may have left the interface at 4. It goes back to 3 so that the fresh search
            // meets an ordinary answer.
            rig.state.replyInterface = 3;
            rig.session.SendQuery();
            rig.Reply(LoaderRig::SequenceOf(rig.NextRequest()), CommandQuery, kId, 0);
            QVERIFY(rig.state.LoaderLocked());
        }
    }

    void queryAnswersDuringARunAskNothing()
    {
        // A query answered while chunks are out does not start another query:
        // the chunk's own answer must still match the latest number.
        LoaderRig rig(FirmwareFixture::Random(48, 13));
        rig.Lock(kId);
        const QByteArray first = rig.Start();
        // The query takes a newer number than the chunk already sent. Its answer must not set off
        // another query, or the chunk's number would fall further behind.
        rig.session.SendQuery();
        rig.Reply(LoaderRig::SequenceOf(rig.NextRequest()), CommandQuery, kId, 0);
        QVERIFY(rig.NoRequest());
        // Nor does an answer of another command than the request's.
        rig.session.SendDataPacket();
        const QByteArray again = rig.NextRequest();
        rig.Reply(LoaderRig::SequenceOf(again), CommandQuery, kId, 0);
        QVERIFY(rig.NoRequest());
        rig.Reply(LoaderRig::SequenceOf(again), CommandWriteData, kId, 0);
        QCOMPARE(ChunkOf(rig.NextRequest()), rig.fixture.program.mid(24));
    }

    void chunking_data()
    {
        QTest::addColumn<int>("programSize");
        QTest::addColumn<bool>("completeOnLast");
        QTest::addColumn<QList<int>>("chunks");
        QTest::addColumn<bool>("succeeded");

        QTest::newRow("24 x 1") << 24 << true << QList<int>{24} << true;
        QTest::newRow("24 x 3") << 72 << true << QList<int>{24, 24, 24} << true;
        QTest::newRow("50 = 24 + 24 + 2") << 50 << true << QList<int>{24, 24, 2} << true;
        // All three chunks are acknowledged, but the last answer lacks the complete flag. The
        // loader has to confirm the whole program, so the run ends as failed.
        QTest::newRow("no complete flag") << 72 << false << QList<int>{24, 24, 24} << false;
        QTest::newRow("one byte") << 1 << true << QList<int>{1} << true;
    }

    void chunking()
    {
        QFETCH(int, programSize);
        QFETCH(bool, completeOnLast);
        QFETCH(QList<int>, chunks);
        QFETCH(bool, succeeded);
        const QByteArray program = FirmwareFixture::Random(programSize, 7);
        LoaderRig rig(program);
        QSignalSpy refresh(&rig.session, &ProgrammingSession::pageRefreshNeeded);
        rig.Lock(kId);
        QByteArray request = rig.Start();
        QCOMPARE(rig.session.progressMaximum, programSize);

        QByteArray received;
        qint64 acknowledged = 0;
        for (int i = 0; i < chunks.size(); ++i) {
            QCOMPARE(request.size(), 31);
            QCOMPARE(request.left(4), QByteArray("\x5A\xA5\x4E\x56"));
            QCOMPARE(request.at(6), char(CommandWriteData));
            received += ChunkOf(request).left(chunks[i]);
            // The unused tail of a short chunk is zeros, not the previous chunk's bytes.
            QCOMPARE(ChunkOf(request).mid(chunks[i]), QByteArray(24 - chunks[i], '\0'));
            // Progress counts bytes the loader has acknowledged, not bytes sent. For a program of
            // 50 it reads 0, 24 and 48 while the three chunks are out, and 50 only after the last
            // answer.
            QCOMPARE(rig.session.progressPosition, acknowledged);
            QVERIFY(rig.session.Timer().isActive());
            const bool last = i + 1 == chunks.size();
            rig.Reply(LoaderRig::SequenceOf(request), CommandWriteData, kId,
                      last && completeOnLast ? StatusComplete : 0);
            acknowledged += chunks[i];
            if (!last)
                request = rig.NextRequest();
        }
        QVERIFY(rig.NoRequest());
        QCOMPARE(received, program);
        QVERIFY(!rig.session.Timer().isActive());
        QCOMPARE(rig.session.Succeeded(), succeeded);
        QCOMPARE(rig.session.programmingFailed, !succeeded);
        QCOMPARE(ProgrammingText(rig.session),
                 succeeded ? QStringLiteral("Aktualizacja programu centrali zakończona.\r\n\r\nKliknij 'Dalej', aby "
                                            "uruchomić program centrali. Następnie centrala zostanie wyszukana w "
                                            "sieci w celu zaktualizowania jej interfejsu konfiguracyjnego.")
                           : QStringLiteral("Aktualizacja programu centrali nie powiodła się.\r\n\r\nWróć i ponów "
                                            "aktualizację oprogramowania"));
        // On failure the last chunk is not counted although it was answered: 72 bytes without the
        // complete flag stop at 48.
        QCOMPARE(rig.session.progressPosition, succeeded ? programSize : programSize - chunks.last());
        QCOMPARE(refresh.count(), 2);  // the lock, and the end of the run
    }

    void fileCutDuringTheRun()
    {
        // The run sends the bytes read when it started, whatever happens to
        // the file meanwhile.
        LoaderRig rig(FirmwareFixture::Random(48, 8));
        rig.Lock(kId);
        QByteArray request = rig.Start();
        // Leaves 30 of the 48 program bytes in the file. The second chunk covers bytes 24 to 47,
        // so reading it from disk now would come up short.
        QVERIFY(QFile::resize(rig.path, 15 + 30));
        rig.Reply(LoaderRig::SequenceOf(request), CommandWriteData, kId, 0);
        request = rig.NextRequest();
        QCOMPARE(ChunkOf(request), rig.fixture.program.mid(24));
        rig.Reply(LoaderRig::SequenceOf(request), CommandWriteData, kId, StatusComplete);
        QVERIFY(rig.session.Succeeded());
    }

    void loaderStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("label");
        QTest::newRow("frame length + checksum")
            << 0x0840
            << QStringLiteral("Programming error\r\n    record frame length error\r\n  record checksum error\r\n"
                              "Programming Aborted");
        // 0x0A42 is 0x0800 + 0x0200 + 0x0040 + 0x0002, one bit for each message. The messages come
        // in a fixed order, and only the first has the deeper indent.
        QTest::newRow("all four")
            << 0x0A42
            << QStringLiteral("Programming error\r\n    record frame length error\r\n  record framing error\r\n"
                              "  record checksum error\r\n  missing Type 4 record\r\nProgramming Aborted");
        // 0x0008 is the complete flag. An error bit beside it still fails the run, so completion
        // is believed only when no error is set.
        QTest::newRow("missing type 4 with complete")
            << (0x0002 | 0x0008) << QStringLiteral("Programming error\r\n    missing Type 4 record\r\nProgramming Aborted");
        // The mode error replaces the list of record errors, even with 0x0840 set in the same
        // status.
        QTest::newRow("not in loader mode wins")
            << (0x1000 | 0x0840)
            << QStringLiteral("Error - System not in Loader Mode\r\n\r\nWróć i ponów aktualizację oprogramowania");
    }

    void loaderStatus()
    {
        QFETCH(int, status);
        QFETCH(QString, label);
        LoaderRig rig(FirmwareFixture::Random(72, 9));
        rig.Lock(kId);
        const QByteArray request = rig.Start();
        rig.Reply(LoaderRig::SequenceOf(request), CommandWriteData, kId, static_cast<std::uint16_t>(status));
        QCOMPARE(ProgrammingText(rig.session), label);
        QVERIFY(rig.session.programmingFailed);
        QVERIFY(!rig.session.Timer().isActive());
        QVERIFY(rig.NoRequest());
        // The chunk answered with an error is not counted, so the position stays at the start.
        QCOMPARE(rig.session.progressPosition, 0);
    }

    void othersAreIgnored_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<int>("length");
        QTest::newRow("second loader") << 0x1111 << QByteArray("127.0.0.1") << 18;
        QTest::newRow("right id, other sender") << int(kId) << QByteArray("127.0.0.9") << 18;
        QTest::newRow("too short for a status") << int(kId) << QByteArray("127.0.0.1") << 17;
    }

    void othersAreIgnored()
    {
        QFETCH(int, id);
        QFETCH(QByteArray, from);
        QFETCH(int, length);
        LoaderRig rig(FirmwareFixture::Random(48, 10));
        rig.Lock(kId);
        const QByteArray request = rig.Start();
        // The answer carries the right number and command together with an error status. If the
        // id, sender or length were not checked, the run would fail visibly.
        rig.Reply(LoaderRig::SequenceOf(request), CommandWriteData, static_cast<std::uint16_t>(id), StatusChecksumError,
                  from.constData(), length);
        QVERIFY(!rig.session.programmingFailed);
        QVERIFY(ProgrammingText(rig.session).isEmpty());
        QVERIFY(rig.session.Timer().isActive());
        QVERIFY(rig.NoRequest());
        QCOMPARE(rig.state.loaderId, (std::array<std::uint8_t, 2>{0x4E, 0x56}));
        // The real loader's answer still moves the run on.
        rig.Reply(LoaderRig::SequenceOf(request), CommandWriteData, kId, 0);
        QCOMPARE(ChunkOf(rig.NextRequest()), rig.fixture.program.mid(24, 24));
    }

    void resendsThenGivesUp()
    {
        LoaderRig rig(FirmwareFixture::Random(48, 11));
        // Five milliseconds let all the re-sendings expire quickly. QTRY_VERIFY keeps the event
        // loop running, which the timer needs in order to fire.
        rig.session.chunkTimeout = 5;
        rig.Lock(kId);
        QSignalSpy refresh(&rig.session, &ProgrammingSession::pageRefreshNeeded);
        QList<QByteArray> requests{rig.Start()};
        QTRY_VERIFY(rig.session.programmingFailed);
        while (rig.loader.hasPendingDatagrams())
            requests << rig.NextRequest();
        QCOMPARE(requests.size(), 5);  // the first sending and four more
        for (int i = 1; i < requests.size(); ++i) {
            QCOMPARE(ChunkOf(requests[i]), ChunkOf(requests[0]));
            // Each re-sending takes a new number, while the data stays the same. The cast lets the
            // expected number wrap from 65535 to 0 as the 16-bit field does.
            QCOMPARE(LoaderRig::SequenceOf(requests[i]), static_cast<std::uint16_t>(LoaderRig::SequenceOf(requests[0]) + i));
        }
        QCOMPARE(ProgrammingText(rig.session), QStringLiteral("FAILED - Comms Timeout Error Programming RIR"));
        // The spy was attached after the lock, so the one signal is the end of the run;
        // re-sendings do not refresh the page.
        QCOMPARE(refresh.count(), 1);
        QCOMPARE(rig.session.resendCount, 4);
    }

    void resendThenAcknowledged()
    {
        LoaderRig rig(FirmwareFixture::Random(48, 12));
        rig.session.chunkTimeout = 5;
        rig.Lock(kId);
        const QByteArray first = rig.Start();
        QTRY_VERIFY(rig.loader.hasPendingDatagrams());
        // Take every re-sending so far (no events run while reading them).
        QByteArray again;
        while (rig.loader.hasPendingDatagrams() || rig.loader.waitForReadyRead(20))
            again = rig.NextRequest();
        QCOMPARE(ChunkOf(again), ChunkOf(first));
        // Must come before the answer, because the next chunk is sent while that answer is
        // handled. With 5 ms still set, it could be sent again before the test looks at it.
        rig.session.chunkTimeout = 60000;
        // The answer to the latest sending continues the run.
        rig.Reply(LoaderRig::SequenceOf(again), CommandWriteData, kId, 0);
        QCOMPARE(ChunkOf(rig.NextRequest()), rig.fixture.program.mid(24));
        // An acknowledged chunk clears the count of tries, so the next chunk starts with all of
        // its own.
        QCOMPARE(rig.state.retryCount, 0);
    }

    // One timer serves the whole run: armed for the first chunk, it must
    // not cut the time of a chunk sent later.
    void timeOutCountsFromTheLatestSending()
    {
        LoaderRig rig(FirmwareFixture::Random(72, 13));
        rig.session.chunkTimeout = 1000;
        rig.Lock(kId);
        const QByteArray first = rig.Start();
        // The first chunk is answered after about 600 ms, so the second is due at about 1600. The
        // check after another 500 falls at about 1100, past the first deadline of 1000, and
        // nothing may have been sent again by then.
        QTest::qWait(600);
        rig.Reply(LoaderRig::SequenceOf(first), CommandWriteData, kId, 0);
        const QByteArray second = rig.NextRequest();
        QCOMPARE(ChunkOf(second), rig.fixture.program.mid(24, 24));
        // Past the first chunk's deadline, well before the second's.
        QTest::qWait(500);
        QVERIFY(rig.NoRequest());
        QCOMPARE(rig.session.resendCount, 0);
        QTRY_VERIFY(rig.loader.hasPendingDatagrams());
        const QByteArray again = rig.NextRequest();
        QCOMPARE(ChunkOf(again), ChunkOf(second));
        QCOMPARE(rig.session.resendCount, 1);
    }

    void run()
    {
        LoaderRig rig(QByteArray(24, 'p'));
        QSignalSpy ran(&rig.session, &ProgrammingSession::runAcknowledged);
        // The run command is addressed to one loader by its id, so without a lock there is nobody
        // to send it to.
        rig.session.SendRun();  // no loader locked: nothing goes out
        QVERIFY(rig.NoRequest());
        rig.Lock(kId);
        rig.session.SendRun();
        const QByteArray request = rig.NextRequest();
        QCOMPARE(request.size(), 7);
        QCOMPARE(request.at(6), char(CommandRun));
        rig.Reply(LoaderRig::SequenceOf(request), CommandRun, kId, 0);
        QCOMPARE(ran.count(), 1);
        QVERIFY(!rig.session.RunPending());
        // The same answer again (the network doubled it, or it came late)
        // reports nothing more.
        rig.Reply(LoaderRig::SequenceOf(request), CommandRun, kId, 0);
        QCOMPARE(ran.count(), 1);
        // The copy is still counted as handled. It is the cleared RunPending that keeps it from
        // being reported a second time.
        QCOMPARE(rig.session.repliesHandled, 3);  // the lock, the answer, its copy
    }

    void runCodeNobodyAskedFor()
    {
        // A loader answering a data request with the run code: the run goes
        // on, and nothing reads it as the run command's acknowledgement.
        LoaderRig rig(QByteArray(48, 'p'));
        QSignalSpy ran(&rig.session, &ProgrammingSession::runAcknowledged);
        rig.Lock(kId);
        const QByteArray first = rig.Start();
        rig.Reply(LoaderRig::SequenceOf(first), CommandRun, kId, 0);
        QCOMPARE(ran.count(), 0);
        // The stray run code did not use up the request: the same number is still open and its
        // proper answer brings the next chunk.
        rig.Reply(LoaderRig::SequenceOf(first), CommandWriteData, kId, 0);
        const QByteArray second = rig.NextRequest();
        QCOMPARE(ChunkOf(second), QByteArray(24, 'p'));
        rig.session.SendRun();
        QCOMPARE(rig.NextRequest().at(6), char(CommandRun));
        // A new run forgets a run command still unanswered.
        QVERIFY(rig.session.RunPending());
        // BeginRun sends from the image, so the file has to be opened again before it. The new
        // run's first chunk is then answered with the run code, which must no longer find a
        // pending command.
        QVERIFY(rig.image.OpenForProgramming(rig.path).ok);
        rig.session.BeginRun();
        QVERIFY(!rig.session.RunPending());
        rig.Reply(LoaderRig::SequenceOf(rig.NextRequest()), CommandRun, kId, 0);
        QCOMPARE(ran.count(), 0);
    }

    void emptyProgramSendsNothing()
    {
        LoaderRig rig(QByteArray{});
        rig.Lock(kId);
        QVERIFY(rig.image.OpenForProgramming(rig.path).ok);
        rig.session.BeginRun();
        QVERIFY(rig.NoRequest());
        QVERIFY(!rig.session.Timer().isActive());
        // There is no chunk to answer, so no complete flag can arrive. The run is over and
        // successful as soon as it begins, with no timer left running.
        QVERIFY(rig.session.Succeeded());
    }
};

QTEST_GUILESS_MAIN(TestProgrammingSession)
#include "test_programming_session.moc"
