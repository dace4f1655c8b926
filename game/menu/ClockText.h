#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Clock.h"

namespace talebound {

// A countdown as the player reads it: "H:mm:ss", hours without a leading zero (10800 reads
// 3:00:00). Negative seconds read as 0:00:00.
std::string ClockText(long long seconds);

// A stored point in time (decimal ticks); empty when the text is not a whole number.
std::optional<engine::Ticks> ParseTicks(std::string_view text);
std::string TicksText(engine::Ticks ticks);

// Whole seconds from `from` to `to`, truncated toward zero; negative when `to` is earlier.
long long WholeSecondsBetween(engine::Ticks from, engine::Ticks to);

}  // namespace talebound
