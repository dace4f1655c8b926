#pragma once

#include <cstdint>

namespace engine {

// Microseconds are the engine's unit of time: integers add up without drift.
using Micros = std::int64_t;

constexpr Micros SecondsToMicros(double seconds) {
    return static_cast<Micros>(seconds * 1e6 + (seconds >= 0 ? 0.5 : -0.5));
}
constexpr double MicrosToSeconds(Micros us) {
    return static_cast<double>(us) / 1e6;
}

// UTC wall time as .NET ticks: 100 ns since 0001-01-01T00:00:00.
using Ticks = std::int64_t;
constexpr Ticks TicksPerSecond = 10'000'000;
// Ticks at 1970-01-01T00:00:00Z.
constexpr Ticks UnixEpochTicks = 621'355'968'000'000'000;

// The two readings the frame loop takes from the outside world. Tests replace it with VirtualClock.
class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic real time since the clock was made.
    virtual Micros RealSinceStart() const = 0;
    virtual Ticks UtcNow() const = 0;
};

class SystemClock final : public Clock {
public:
    SystemClock();
    Micros RealSinceStart() const override;
    Ticks UtcNow() const override;

private:
    std::int64_t _startNs;
};

// A clock that only moves when told: real time by Advance, the UTC clock by Advance and Jump.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(Ticks utcStart = UnixEpochTicks + 1'766'000'000LL * TicksPerSecond)
        : _utc(utcStart) {}
    Micros RealSinceStart() const override { return _real; }
    Ticks UtcNow() const override { return _utc; }

    void Advance(Micros us) {
        _real += us;
        _utc += us * 10;
    }
    // Moves only the wall clock, as when the device's date is changed or days pass while closed.
    void JumpUtc(Ticks delta) { _utc += delta; }
    void SetUtc(Ticks utc) { _utc = utc; }

private:
    Micros _real = 0;
    Ticks _utc;
};

}  // namespace engine
