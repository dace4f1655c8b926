/*
 * Colours the tag and the message separately, joins them with a colon and passes the line to
 * DebugX.
 */
#include "game/monetization/AdPlacementLog.h"

#include <string>

#include "game/core/DebugX.h"

namespace talebound {

void LogAdMessage(std::string_view tag, std::string_view message) {
    std::string line = DebugX::ColorPart(tag, engine::Color{0, 1, 1, 1}) + ": " +
                       DebugX::ColorPart(message, engine::Color{1, 0.9215686f, 0.0156863f, 1});
    DebugX::ColorMessage(line);
}

}  // namespace talebound
