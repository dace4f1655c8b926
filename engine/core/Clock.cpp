/*
 * Reads the steady clock for elapsed time, which changes to the system date cannot move, and the
 * system clock for UTC ticks.
 */
#include "engine/core/Clock.h"

#include <chrono>

namespace engine {
namespace {

std::int64_t MonotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

SystemClock::SystemClock() : _startNs(MonotonicNs()) {}

Micros SystemClock::RealSinceStart() const {
    return (MonotonicNs() - _startNs) / 1000;
}

Ticks SystemClock::UtcNow() const {
    auto sinceUnix = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // Nanoseconds become 100 ns ticks: one second past 1970 adds 10,000,000.
    return UnixEpochTicks + sinceUnix / 100;
}

}  // namespace engine
