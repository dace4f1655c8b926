#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace talebound {

// Coloured log lines in the game's rich-text markup.
class DebugX {
public:
    static constexpr engine::Color WarningColor{1, 1, 0.3f, 1};
    static constexpr engine::Color ErrorColor{1, 0.4f, 0.4f, 1};
    // The engine's grey, used when no colour is given.
    static constexpr engine::Color DefaultColor{0.5f, 0.5f, 0.5f, 1};

    // "<color=#RRGGBB>message</color>": each channel times 255, truncated to a byte; alpha ignored.
    static std::string ColorPart(std::string_view message,
                                 std::optional<engine::Color> color = std::nullopt);
    // Writes ColorPart(message, color) as one line to the log.
    static void ColorMessage(std::string_view message,
                             std::optional<engine::Color> color = std::nullopt);
};

}  // namespace talebound
