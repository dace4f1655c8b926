#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/character/model/CharacterEmotion.h"
#include "game/character/model/ISelectableInfo.h"

namespace talebound {

// One skin of the heroine: her full-body pictures, one per emotion. The first picture is the
// fallback for an emotion the skin lacks.
class CharacterSkinSetting final : public ISelectableInfo {
public:
    std::string skinName;
    std::string skinID;
    std::vector<CharacterEmotion> emotions;

    const std::string& SkinName() const { return skinName; }
    const std::string& SkinID() const { return skinID; }

    std::string GetName() const override { return skinName; }
    // "skin_" + skinID.
    std::string GetID() const override { return "skin_" + skinID; }
    bool GetIsCreated() const override { return !emotions.empty(); }
    SelectableItemType GetItemType() const override { return SelectableItemType::Skin; }

    // The picture of the first entry of that kind. An entry without a picture, or none of that
    // kind, is logged and gives the first picture with nothing hidden; a skin without pictures
    // gives an empty address.
    std::string GetSkin(EmotionType emotionType, bool& hideItems, bool& hideHair) const;
    // The same for the first entry carrying this identifier (exact, case-sensitive).
    std::string GetSkin(std::string_view emotionID, bool& hideItems, bool& hideHair) const;
    // The common tail of both lookups: `emotion` is the entry found (an empty record when none).
    std::string GetSkin(std::string_view emotionName, const CharacterEmotion& emotion,
                        bool& hideItems, bool& hideHair) const;
};

}  // namespace talebound
