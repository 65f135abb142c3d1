#pragma once

#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <deque>

// Live figures of a transfer for people: bytes done of the total, the rate
// over the last few seconds, the time left at that rate and the chunks sent
// again. Fed on every acknowledgement; Due() says when a display should be
// refreshed, at most a few times a second rather than per chunk.
class TransferFigures final
{
    Q_DECLARE_TR_FUNCTIONS(TransferFigures)

public:
    static constexpr std::uint32_t kWindowMs = 3000;   // the rate is measured over this much
    static constexpr std::uint32_t kRefreshMs = 250;   // displays refresh at most this often

    void Start(std::uint32_t now, std::int64_t total);
    void Update(std::uint32_t now, std::int64_t done, int resent);

    // True when the display should show new figures: the first update, every
    // kRefreshMs after, and the last byte.
    bool Due(std::uint32_t now);

    std::int64_t Done() const { return done_; }
    std::int64_t Total() const { return total_; }
    int Resent() const { return resent_; }
    // Bytes per second over the window; 0 until a rate can be told.
    double BytesPerSecond() const;
    // Milliseconds left at the current rate; -1 when unknown.
    std::int64_t MsLeft() const;

    // "1234 / 4805 B, 3.2 KiB/s, 0:02 left, 1 resent" in the CLI's words,
    // and the window's line (Polish in its source); each in the language of
    // the installed translation.
    QString Text() const;
    QString TextPolish() const;

private:
    struct Sample
    {
        std::uint32_t tick;
        std::int64_t done;
    };
    std::deque<Sample> samples_;
    std::int64_t total_ = 0;
    std::int64_t done_ = 0;
    int resent_ = 0;
    std::uint32_t lastShown_ = 0;
    bool shown_ = false;
    bool finalShown_ = false;
};
