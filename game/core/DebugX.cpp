/*
 * Wraps a message in a rich-text colour tag and can write the result to the log.
 */
#include "game/core/DebugX.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace talebound {
namespace {

// The clamp keeps a channel to two hex digits: 1.2 gives 306 and becomes FF, and a negative
// channel becomes 00.
int ChannelByte(float channel) {
    // Truncation, not rounding: 0.5 is 7F.
    return std::clamp(static_cast<int>(channel * 255.0f), 0, 255);
}

}  // namespace

std::string DebugX::ColorPart(std::string_view message, std::optional<engine::Color> color) {
    engine::Color c = color.value_or(DefaultColor);
    return fmt::format("<color=#{:02X}{:02X}{:02X}>{}</color>", ChannelByte(c.r), ChannelByte(c.g),
                       ChannelByte(c.b), message);
}

void DebugX::ColorMessage(std::string_view message, std::optional<engine::Color> color) {
    engine::Log::Info(ColorPart(message, color));
}

}  // namespace talebound
