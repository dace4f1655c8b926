#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace cloud {

// The backend's log: every line starts with its UTC time (2026-12-24T06:20:00.123Z), and a line
// that repeats is written once per window; the next time it is written, it says how many times
// it was left out. Only the kMaxTracked most recent distinct lines are remembered.
class CloudLog {
public:
    static void Info(std::string_view line);
    static void Warning(std::string_view line);
    static void Error(std::string_view line);

    static constexpr std::chrono::seconds kRepeatWindow{10};
    static constexpr std::size_t kMaxTracked = 256;

    // The UTC time as it leads a line.
    static std::string Timestamp(std::chrono::system_clock::time_point at);
};

}  // namespace cloud
