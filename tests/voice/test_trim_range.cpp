// The trimming page's model on its own: the marker rules, the range that
// plays, the question on leaving the page and milliseconds against samples.
#include "Trim_range.h"
#include "Wav_file.h"

#include <QSignalSpy>
#include <QTest>

using Field = TrimRange::Field;

namespace {

// What a value shows: its number, or "-" for none.
QString Shown(const TrimRange::Value& value)
{
    // A missing value must not look like 0, so it gets a mark of its own: the tables can then tell
    // an emptied box ("-") from a marker standing at the start ("0").
    return value ? QString::number(*value) : QStringLiteral("-");
}

// The model with the three values as the boxes would hold them, recording
// the reports it makes.
struct Range final
{
    // The values are set before the signals are connected, so reports holds only what the rule
    // under test emits, never anything from the setup. The texts pass through Parse as typed ones
    // would, so "" and "12ab" arrive as no value.
    Range(const QString& length, const QString& start, const QString& end)
    {
        range.Set(Field::Length, TrimRange::Parse(length));
        range.Set(Field::Start, TrimRange::Parse(start));
        range.Set(Field::End, TrimRange::Parse(end));
        // The signals are emitted and handled on the same thread, so the lambdas run directly and
        // reports is complete as soon as a rule returns. They capture this, so a Range has to stay
        // where it was built.
        QObject::connect(&range, &TrimRange::noNumber, &range, [this](Field field) {
            // The enumerator's own name goes into the text, so a missing End reads "no number:
            // End". Renaming a Field enumerator changes the strings the tables expect.
            const char* name = QMetaEnum::fromType<Field>().valueToKey(int(field));
            reports << QStringLiteral("no number: %1").arg(QLatin1String(name));
        });
        QObject::connect(&range, &TrimRange::startAfterEnd, &range,
                         [this] { reports << QStringLiteral("start after end"); });
        QObject::connect(&range, &TrimRange::endBeforeStart, &range,
                         [this] { reports << QStringLiteral("end before start"); });
    }
    TrimRange range;
    QStringList reports;
};

} // namespace

// Qt Test runs each slot ending in _data first, then the slot of the same name once for every row
// it added. Each run builds its own model, so no row depends on the one before it.
class TestTrimRange final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The meaning of amount depends on the action: a signed distance for a step, an absolute
    // position in milliseconds for a drop, and unused for a leave. Steps and drops that go too far
    // are pulled back without a report; a typed marker on the wrong side of the other one is
    // reported.
    void markerRules_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("action");
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QString>("newStart");
        QTest::addColumn<QString>("newEnd");
        QTest::addColumn<QStringList>("reports");
        const QStringList none;
        // The length is 10000 ms in every case.
        QTest::newRow("start clamped at 0") << "300" << "5000" << "step start" << qint64{-1000} << "0" << "5000"
                                            << none;
        // 4500 + 1000 gives 5500, past the end at 5000, so the start stops on the end. Equal
        // markers are allowed.
        QTest::newRow("start stepped onto the end") << "4500" << "5000" << "step start" << qint64{1000} << "5000"
                                                    << "5000" << none;
        QTest::newRow("start +10") << "4500" << "5000" << "step start" << qint64{10} << "4510" << "5000" << none;
        QTest::newRow("end clamped at the length") << "0" << "9500" << "step end" << qint64{1000} << "0" << "10000"
                                                   << none;
        QTest::newRow("end stepped onto the start") << "3000" << "3500" << "step end" << qint64{-1000} << "3000"
                                                    << "3000" << none;
        QTest::newRow("end -10") << "3000" << "3500" << "step end" << qint64{-10} << "3000" << "3490" << none;
        // The 7000 is a position, not a distance from the old start at 0; it is cut back to the
        // end at 5000.
        QTest::newRow("start dropped past the end") << "0" << "5000" << "drop start" << qint64{7000} << "5000"
                                                    << "5000" << none;
        // The lower bound of the end is the start, not 0: a drop at -20 lands on 1000.
        QTest::newRow("end dropped before 0") << "1000" << "5000" << "drop end" << qint64{-20} << "1000" << "1000"
                                              << none;
        QTest::newRow("end dropped past the length") << "1000" << "5000" << "drop end" << qint64{10020} << "1000"
                                                     << "10000" << none;
        QTest::newRow("typed start past the end") << "6000" << "5000" << "leave start" << qint64{0} << "5000" << "5000"
                                                  << QStringList{QStringLiteral("start after end")};
        // The marker being left is the one that gives way. The end at 5000 moves up to the start
        // at 6000, while in the row before the start moved down to the end.
        QTest::newRow("typed end before the start") << "6000" << "5000" << "leave end" << qint64{0} << "6000" << "6000"
                                                    << QStringList{QStringLiteral("end before start")};
        QTest::newRow("typed end past the length, quietly") << "0" << "12000" << "leave end" << qint64{0} << "0"
                                                            << "10000" << none;
        // Refused, it takes the start, which is itself past the length.
        QTest::newRow("both past the length") << "12000" << "11000" << "leave end" << qint64{0} << "12000" << "10000"
                                              << QStringList{QStringLiteral("end before start")};
        QTest::newRow("a good start left alone") << "100" << "5000" << "leave start" << qint64{0} << "100" << "5000"
                                                 << none;
        // A value holding no number: the step reads its own marker as 0;
        // every strict reading stops the rule, after what came before it.
        QTest::newRow("emptied start, stepped") << "" << "5000" << "step start" << qint64{10} << "10" << "5000" << none;
        // The step is stored before the end is read: 100 + 10 leaves 110 in the start even though
        // the missing end then stops the rule. There is no rollback.
        QTest::newRow("emptied end, start stepped") << "100" << "" << "step start" << qint64{10} << "110" << "-"
                                                    << QStringList{QStringLiteral("no number: End")};
        QTest::newRow("emptied end, stepped") << "100" << "" << "step end" << qint64{1000} << "100" << "1000" << none;
        QTest::newRow("junk start, left") << "12ab" << "5000" << "leave start" << qint64{0} << "-" << "5000"
                                          << QStringList{QStringLiteral("no number: Start")};
        // The number is refused as a whole rather than wrapped or capped, so the start ends up
        // holding no value, just as with junk text.
        QTest::newRow("more than 32 bits, left") << "9999999999" << "5000" << "leave start" << qint64{0} << "-"
                                                 << "5000" << QStringList{QStringLiteral("no number: Start")};
    }

    void markerRules()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, action);
        QFETCH(qint64, amount);
        QFETCH(QString, newStart);
        QFETCH(QString, newEnd);
        QFETCH(QStringList, reports);
        Range r(QStringLiteral("10000"), start, end);
        TrimRange& range = r.range;
        // The last branch takes whatever matched nothing above, so "leave end" is never compared.
        // A misspelt action in a new row would run LeaveEndMarker.
        const bool ran = action == QLatin1String("step start") ? range.MoveStartMarker(amount)
                         : action == QLatin1String("step end") ? range.MoveEndMarker(amount)
                         : action == QLatin1String("drop start") ? range.DropStartMarker(amount)
                         : action == QLatin1String("drop end") ? range.DropEndMarker(amount)
                         : action == QLatin1String("leave start") ? range.LeaveStartMarker()
                                                                  : range.LeaveEndMarker();
        QCOMPARE(Shown(range.Get(Field::Start)), newStart);
        QCOMPARE(Shown(range.Get(Field::End)), newEnd);
        // The whole list is compared, so an extra, repeated or reordered report fails the row as
        // well as a missing one.
        QCOMPARE(r.reports, reports);
        // A rule returns false only when a number it needed was missing. A marker that was
        // clamped, or refused with a report, still counts as a rule that ran to its end.
        QCOMPARE(ran, !reports.join(QString()).contains(QLatin1String("no number")));
        QCOMPARE(Shown(range.Get(Field::Length)), QStringLiteral("10000"));
    }

    // The page shows what a rule set, also when it equals what was there.
    void rulesAnnounceWhatTheySet()
    {
        Range r(QStringLiteral("10000"), QStringLiteral("0"), QStringLiteral("5000"));
        QSignalSpy changed(&r.range, &TrimRange::changed);
        QVERIFY(r.range.MoveStartMarker(-10));
        QCOMPARE(changed.size(), 2); // -10, then 0
        QCOMPARE(changed.at(1).at(0).value<Field>(), Field::Start);
        changed.clear();
        // Set with the value already held stays silent, unlike the rules.
        r.range.Set(Field::End, 5000);
        QCOMPARE(changed.size(), 0);
        // Reset takes the length and the sample rate, here both 8000. It puts the start at 0 and
        // the end at the length, and three signals come although the start was already 0.
        r.range.Reset(8000, 8000);
        QCOMPARE(changed.size(), 3);
        QCOMPARE(Shown(r.range.Get(Field::Length)) + Shown(r.range.Get(Field::Start)) + Shown(r.range.Get(Field::End)),
                 QStringLiteral("800008000"));
    }

    void playSpan_data()
    {
        QTest::addColumn<bool>("lastPart");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("span");
        QTest::newRow("whole") << false << "1000" << "12000" << "1000-12000";
        QTest::newRow("last 5 s of 3 s") << true << "0" << "3000" << "0-3000";
        // The last part begins 5000 ms before the end, but not before the start marker: 12000 -
        // 5000 = 7000 lies after 1000 and wins. In the 3 s row the difference is -2000, so the
        // start at 0 stays.
        QTest::newRow("last 5 s of 11 s") << true << "1000" << "12000" << "7000-12000";
        QTest::newRow("last 5 s, exactly 5 s") << true << "2000" << "7000" << "2000-7000";
        QTest::newRow("empty") << false << "3000" << "3000" << "empty";
        // Crossed markers give an empty span, not a missing one, and the last-part rule does not
        // turn them into something playable.
        QTest::newRow("start past the end") << true << "4000" << "3000" << "empty";
        QTest::newRow("no end") << false << "0" << "" << "none";
    }

    void playSpan()
    {
        QFETCH(bool, lastPart);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, span);
        Range r(QStringLiteral("20000"), start, end);
        const std::optional<TrimRange::Span> got = r.range.PlaySpan(lastPart);
        const QString shown = !got           ? QStringLiteral("none")
                              : got->Empty() ? QStringLiteral("empty")
                                             : QStringLiteral("%1-%2").arg(got->from).arg(got->to);
        QCOMPARE(shown, span);
        // Only a missing number is reported. An empty span comes back without a report, so the
        // caller has to check Empty() itself.
        QCOMPARE(r.reports.isEmpty(), span != QLatin1String("none"));
    }

    // Next on the page asks only when the markers were moved; the end and
    // the length are read only for a start at 0.
    void markersMoved_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("moved");
        QTest::addColumn<int>("reports");
        QTest::newRow("untouched") << "0" << "10000" << "no" << 0;
        // A start other than 0 already settles the answer, so the "x" in the end is neither read
        // nor reported.
        QTest::newRow("start moved, end junk unread") << "1000" << "x" << "yes" << 0;
        QTest::newRow("end moved") << "0" << "9000" << "yes" << 0;
        QTest::newRow("end emptied") << "0" << "" << "none" << 1;
    }

    void markersMoved()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, moved);
        QFETCH(int, reports);
        Range r(QStringLiteral("10000"), start, end);
        // Three outcomes: moved, not moved, or no answer because a number was missing. Testing the
        // optional alone would take "not moved" for "moved".
        const std::optional<bool> got = r.range.MarkersMoved();
        QCOMPARE(!got ? QStringLiteral("none") : *got ? QStringLiteral("yes") : QStringLiteral("no"), moved);
        QCOMPARE(r.reports.size(), reports);
    }

    // Rounded down both ways, and the frame a mark falls on is the one the
    // device cuts at.
    void samples_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<qint64>("frame");
        QTest::addColumn<qint64>("msOfFrame");
        QTest::newRow("8000, 1 ms") << 8000 << qint64{1} << qint64{8} << qint64{1};
        QTest::newRow("8000, 4321 ms") << 8000 << qint64{4321} << qint64{34568} << qint64{4321};
        // One millisecond is 44.1 frames, cut to 44; 44 frames are 0.99 ms, cut to 0. At 44100 Hz
        // a trip to frames and back can therefore lose a millisecond, while at 8000 Hz, with 8
        // whole frames to each, it cannot.
        QTest::newRow("44100, 1 ms") << 44100 << qint64{1} << qint64{44} << qint64{0};
        QTest::newRow("44100, 10 ms") << 44100 << qint64{10} << qint64{441} << qint64{10};
        QTest::newRow("44100, 999 ms") << 44100 << qint64{999} << qint64{44055} << qint64{998};
        QTest::newRow("44100, 7777 ms") << 44100 << qint64{7777} << qint64{342965} << qint64{7776};
    }

    void samples()
    {
        QFETCH(int, rate);
        QFETCH(qint64, ms);
        QFETCH(qint64, frame);
        QFETCH(qint64, msOfFrame);
        TrimRange range;
        range.Reset(10000, rate);
        QCOMPARE(range.FrameAt(ms), frame);
        QCOMPARE(range.MsAt(frame), msOfFrame);
        Waveform wave;
        wave.format.sampleRate = rate;
        // Ten seconds of data match the 10000 ms given to Reset, so every mark in the table, up to
        // 7777 ms, lies inside the waveform.
        wave.data.resize(qsizetype(rate) * 10 * wave.format.BytesPerFrame());
        // The model and the waveform each do this conversion, and both must round alike, or the
        // cut would fall on a different frame from the one the model names.
        QCOMPARE(wave.FrameAt(std::uint32_t(ms)), frame);
    }

    void noRateNoSamples()
    {
        // Without Reset there is no sample rate. Both conversions must still return: frame 0 in
        // one direction, and -1 in the other, which cannot be mistaken for a real time.
        TrimRange range;
        QCOMPARE(range.FrameAt(1000), qint64{0});
        QCOMPARE(range.MsAt(1000), qint64{-1});
    }
};

// The model needs only a core application, so the tests run without a display.
QTEST_GUILESS_MAIN(TestTrimRange)
#include "test_trim_range.moc"
