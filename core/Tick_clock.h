#pragma once

#include <chrono>
#include <cstdint>

// The 32-bit millisecond tick that every time rule of the tool reads. It wraps
// after about 49.7 days; ages and deadlines are therefore always compared as
// unsigned 32-bit differences, never as plain numbers.
class TickClock
{
public:
    virtual ~TickClock() = default;
    virtual std::uint32_t Now() const = 0;
};

// Milliseconds of the monotonic system clock, cut to 32 bits like the
// system tick count the protocol rules were written for.
class SystemTickClock final : public TickClock
{
public:
    std::uint32_t Now() const override
    {
        using namespace std::chrono;
        return static_cast<std::uint32_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
};

// A clock that only moves when told to; tests use it to cross ten-second
// limits and the tick's wrap without waiting.
class ManualTickClock final : public TickClock
{
public:
    explicit ManualTickClock(std::uint32_t start = 0) : now_(start) {}
    std::uint32_t Now() const override { return now_; }
    void Set(std::uint32_t now) { now_ = now; }
    void Advance(std::uint32_t ms) { now_ += ms; }

private:
    std::uint32_t now_;
};

// Unsigned 32-bit age of a tick, correct across the wrap.
inline std::uint32_t TickSince(std::uint32_t now, std::uint32_t then)
{
    return now - then;
}
