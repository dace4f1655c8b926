#pragma once

#include <string>

#include "game/character/model/EmotionType.h"

namespace talebound {

// One full-body picture of a skin, showing one emotion.
struct CharacterEmotion {
    EmotionType emotion = EmotionType::Normal;
    // The picture's address under the content root; empty for none.
    std::string sprite;
    // Names a Custom emotion.
    std::string emotionID;
    // While this picture shows, the makeup and dress layers are hidden.
    bool hideItems = false;
    // While this picture shows, the hair layer is hidden.
    bool hideHair = false;

    EmotionType Emotion() const { return emotion; }
    const std::string& Sprite() const { return sprite; }
    const std::string& EmotionID() const { return emotionID; }
    bool HideItems() const { return hideItems; }
    bool HideHair() const { return hideHair; }
    bool IsCreated() const { return !sprite.empty(); }
};

}  // namespace talebound
