/*
 * Converts emotion kinds to their names and back through one table indexed by enumerator value, so
 * its order must follow the enum.
 */
#include "game/character/model/EmotionType.h"

#include <array>

namespace talebound {

namespace {
constexpr std::array<std::string_view, 9> Names{
    "Normal", "Sad", "Smile", "Confused", "Disgruntled", "Eyes", "Surprised", "Young", "Custom"};
}

std::string_view EmotionTypeName(EmotionType type) {
    // A value outside the table throws std::out_of_range.
    return Names.at(static_cast<size_t>(type));
}

std::optional<EmotionType> EmotionTypeFromName(std::string_view name) {
    for (size_t i = 0; i < Names.size(); ++i) {
        if (Names[i] == name) {
            return static_cast<EmotionType>(i);
        }
    }
    return std::nullopt;
}

}  // namespace talebound
