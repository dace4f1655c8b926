#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "game/character/model/CharacterSkinSetting.h"

namespace talebound {

// The heroine's skin layer: the picture of the current skin for the current emotion, and the
// hide flags of that picture. The emotion survives skin changes.
class CharacterSkin : public engine::Component {
public:
    // Configured.
    engine::Handle<engine::ui::Image> image;

    bool HideItems = false;
    bool HideHair = false;

    const CharacterSkinSetting* Skin() const { return _skin; }
    EmotionType LastEmotionType() const { return _lastEmotionType; }
    const std::string& LastEmotionID() const { return _lastEmotionID; }
    // How many times the picture was looked up, for telling a change from none.
    int PictureLoads() const { return _pictureLoads; }

    void Init();
    // Each returns the picture shown after the call, changed or not.
    std::string SetSkin(const CharacterSkinSetting* skin);
    std::string SetEmotion(EmotionType emotion);
    std::string SetEmotion(const std::string& emotionID);
    std::string Picture() const;

private:
    void ShowCurrent();

    const CharacterSkinSetting* _skin = nullptr;
    EmotionType _lastEmotionType = EmotionType::Normal;
    std::string _lastEmotionID;
    std::string _picture;
    int _pictureLoads = 0;
};

}  // namespace talebound
