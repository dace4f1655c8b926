/*
 * Keeps the heroine's current skin and emotion, and looks the picture up again only when one of
 * them changes. The setters record the new state first, then ShowCurrent reads it, stores the
 * picture and its hide flags, and updates the image.
 */
#include "game/character/presenter/CharacterSkin.h"

namespace talebound {

void CharacterSkin::Init() {
    _lastEmotionType = EmotionType::Normal;
    _lastEmotionID.clear();
}

std::string CharacterSkin::Picture() const {
    return _picture;
}

std::string CharacterSkin::SetSkin(const CharacterSkinSetting* skin) {
    // Skins are compared by identifier, so another object with the same SkinID changes nothing,
    // and the pointer held stays the old one.
    if (skin == nullptr || (_skin != nullptr && _skin->SkinID() == skin->SkinID())) {
        return _picture;
    }
    _skin = skin;
    ShowCurrent();
    return _picture;
}

std::string CharacterSkin::SetEmotion(EmotionType emotion) {
    if (emotion == _lastEmotionType) {
        return _picture;
    }
    _lastEmotionType = emotion;
    // Clearing the identifier lets the same custom emotion be set again after a built-in one.
    _lastEmotionID.clear();
    ShowCurrent();
    return _picture;
}

std::string CharacterSkin::SetEmotion(const std::string& emotionID) {
    if (emotionID == _lastEmotionID) {
        return _picture;
    }
    _lastEmotionID = emotionID;
    _lastEmotionType = EmotionType::Custom;
    ShowCurrent();
    return _picture;
}

void CharacterSkin::ShowCurrent() {
    // An emotion set before the first skin is still remembered and is used once SetSkin runs.
    if (_skin == nullptr) {
        return;
    }
    bool hideItems = false;
    bool hideHair = false;
    _picture = _lastEmotionType == EmotionType::Custom
                   ? _skin->GetSkin(std::string_view(_lastEmotionID), hideItems, hideHair)
                   : _skin->GetSkin(_lastEmotionType, hideItems, hideHair);
    ++_pictureLoads;
    HideItems = hideItems;
    HideHair = hideHair;
    if (auto* picture = image.Get()) {
        picture->sprite = _picture;
        picture->color.a = _picture.empty() ? 0.0f : 1.0f;
    }
}

}  // namespace talebound
