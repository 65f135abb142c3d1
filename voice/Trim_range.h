#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <initializer_list>
#include <optional>
#include <utility>

// The trimming page's model: the message's length and its start and end
// markers in milliseconds, as the page's three boxes show them, and the
// rules that keep 0 <= start <= end <= length when a marker is stepped,
// dropped or left. The start marker is the first millisecond kept, the end
// marker the one where the kept part ends.
//
// A value may hold no number (its box was emptied or holds junk). A rule
// reads each value it needs in turn, strictly; at the first one missing it
// reports noNumber and stops there, having done what came before. Only a
// step reads its own marker leniently, as 0.
class TrimRange final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrimRange)

public:
    enum class Field { Length, Start, End };
    Q_ENUM(Field)

    using Value = std::optional<qint64>;

    // The marker buttons' steps.
    static constexpr int kSmallStepMs = 10;
    static constexpr int kLargeStepMs = 1000;
    // "odsłuchaj tylko ostatnie 5 sek"
    static constexpr qint64 kLastPartMs = 5000;

    explicit TrimRange(QObject* parent = nullptr);

    // A box's text as a value: a decimal integer that fits in 32 bits.
    static Value Parse(const QString& text);

    Value Get(Field field) const;
    // As typed into a box: no rule runs; changed only when the value differs.
    void Set(Field field, Value value);
    // A new or cut message: the length, start 0 and end at the length.
    void Reset(qint64 lengthMs, int sampleRate);

    // The value, or none after noNumber.
    Value Read(Field field);

    // The marker rules; false when one stopped at a value holding no number.
    bool MoveStartMarker(qint64 step);  // start := (start or 0) + step, then bound
    bool ClampStartMarker();            // start := max(0, min(start, end))
    bool MoveEndMarker(qint64 step);    // end := (end or 0) + step, then bound
    bool ClampEndMarker();              // end := min(length, max(start, end))
    bool DropStartMarker(qint64 ms);    // placed where dropped, then bound
    bool DropEndMarker(qint64 ms);
    // Leaving a box after typing: a start after the end is refused
    // (startAfterEnd) and becomes the end; an end before the start likewise
    // (endBeforeStart), and an end past the length becomes the length.
    bool LeaveStartMarker();
    bool LeaveEndMarker();

    // Whether the markers stand elsewhere than where Reset put them: the
    // start is read first, the end and the length only when it is 0.
    std::optional<bool> MarkersMoved();

    // A part of the message to play, [from, to) in milliseconds.
    struct Span
    {
        qint64 from = 0;
        qint64 to = 0;
        // Nothing to hear, once or in a loop.
        bool Empty() const { return from >= to; }
    };
    // The marked range, or only its last five seconds but never from before
    // the start marker.
    std::optional<Span> PlaySpan(bool lastPartOnly);

    // Samples of the message: the frame a millisecond mark falls on and the
    // millisecond a frame lies in, both rounded down; 0 and -1 without a
    // rate.
    int SampleRate() const { return sampleRate_; }
    qint64 FrameAt(qint64 ms) const;
    qint64 MsAt(qint64 frame) const;

Q_SIGNALS:
    // A value set by a rule (then also when it stays the same: the box shows
    // it anew) or by Set.
    void changed(TrimRange::Field field);
    // A rule needed this value and it holds no number.
    void noNumber(TrimRange::Field field);
    // Emitted before the marker is moved back.
    void startAfterEnd();
    void endBeforeStart();

private:
    void Put(Field field, qint64 value);
    // Reads the fields in the order given into the numbers beside them;
    // false at the first one holding no number (after its noNumber).
    bool ReadInOrder(std::initializer_list<std::pair<Field, qint64*>> fields);

    // By Field: length, start, end; "0" in every box at first.
    std::array<Value, 3> values_{Value(0), Value(0), Value(0)};
    int sampleRate_ = 0;
};
