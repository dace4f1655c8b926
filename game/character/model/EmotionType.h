#pragma once

#include <optional>
#include <string_view>

namespace talebound {

// What a picture of a skin shows. Custom stands for an emotion named by a text identifier.
enum class EmotionType {
    Normal = 0,
    Sad = 1,
    Smile = 2,
    Confused = 3,
    Disgruntled = 4,
    Eyes = 5,
    Surprised = 6,
    Young = 7,
    Custom = 8,
};

// The enumerator's own name: "Normal", "Sad", ... "Custom".
std::string_view EmotionTypeName(EmotionType type);
std::optional<EmotionType> EmotionTypeFromName(std::string_view name);

}  // namespace talebound
