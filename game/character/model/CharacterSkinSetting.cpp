/*
 * Finds a skin's picture for an emotion, by kind or by identifier. Both searches take the first
 * match in list order and pass it, or an empty record, to the third overload, which sets both hide
 * flags on every path.
 */
#include "game/character/model/CharacterSkinSetting.h"

#include "engine/core/Log.h"

namespace talebound {

std::string CharacterSkinSetting::GetSkin(EmotionType emotionType, bool& hideItems,
                                          bool& hideHair) const {
    for (const auto& emotion : emotions) {
        if (emotion.emotion == emotionType) {
            return GetSkin(EmotionTypeName(emotionType), emotion, hideItems, hideHair);
        }
    }
    return GetSkin(EmotionTypeName(emotionType), CharacterEmotion{}, hideItems, hideHair);
}

std::string CharacterSkinSetting::GetSkin(std::string_view emotionID, bool& hideItems,
                                          bool& hideHair) const {
    for (const auto& emotion : emotions) {
        // Entries of every kind are compared, so an empty identifier matches the first entry that
        // has none.
        if (emotion.emotionID == emotionID) {
            return GetSkin(emotionID, emotion, hideItems, hideHair);
        }
    }
    return GetSkin(emotionID, CharacterEmotion{}, hideItems, hideHair);
}

std::string CharacterSkinSetting::GetSkin(std::string_view emotionName,
                                          const CharacterEmotion& emotion, bool& hideItems,
                                          bool& hideHair) const {
    if (emotion.IsCreated()) {
        hideItems = emotion.hideItems;
        hideHair = emotion.hideHair;
        return emotion.sprite;
    }
    hideItems = false;
    hideHair = false;
    std::string line = "Не задана эмоция ";
    line += emotionName;
    line += " на ";
    line += skinName;
    engine::Log::Error(line);
    // The first entry may itself lack a picture, and then the result is empty too.
    return emotions.empty() ? std::string() : emotions.front().sprite;
}

}  // namespace talebound
