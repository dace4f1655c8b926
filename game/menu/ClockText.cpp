/*
 * Converts between tick counts, their stored text and the countdown shown to the player.
 */
#include "game/menu/ClockText.h"

#include <charconv>
#include <cstdint>

#include <fmt/format.h>

namespace talebound {

std::string ClockText(long long seconds) {
    if (seconds < 0) {
        seconds = 0;
    }
    // 3725 gives 1:02:05; hours do not wrap at a day, so 90000 gives 25:00:00.
    return fmt::format("{}:{:02}:{:02}", seconds / 3600, (seconds / 60) % 60, seconds % 60);
}

std::optional<engine::Ticks> ParseTicks(std::string_view text) {
    engine::Ticks value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Parsing stops at the first unusable character, so the end must be reached: "12x" is refused,
    // as is a number too large for Ticks.
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::string TicksText(engine::Ticks ticks) {
    return std::to_string(ticks);
}

long long WholeSecondsBetween(engine::Ticks from, engine::Ticks to) {
    // Stored times come from outside: a difference that overflows saturates instead.
    engine::Ticks difference = 0;
    if (__builtin_sub_overflow(to, from, &difference)) {
        difference = to < from ? INT64_MIN : INT64_MAX;
    }
    return difference / engine::TicksPerSecond;
}

}  // namespace talebound
