#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/flow/Character.h"
#include "engine/flow/Operand.h"
#include "engine/tween/ValueTween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Masks.h"
#include "game/character/model/ItemInfo.h"
#include "game/character/presenter/CharacterSkin.h"
#include "game/character/presenter/ItemSlot.h"
#include "game/character/presenter/Stat.h"

namespace talebound {

// Draws the heroine: the skin picture of the current emotion with the makeup, dress and hair
// layers on top, hiding layers when the emotion asks for it. The stage's instance is the portrait
// of the heroine's character, so the runtime's portrait commands fade it; the item screens use
// more instances as dummies. It also carries the heroine's stats and name variable.
class MainCharacterController : public engine::Component {
public:
    // Configured.
    std::string emptySprite;
    engine::Handle<engine::ui::SoftMask> mainMask;
    engine::Handle<engine::ui::Image> portraitImage;
    engine::Handle<engine::ui::Image> backgroundImage;
    std::vector<engine::Handle<ItemSlot>> itemSlots;
    engine::Handle<CharacterSkin> skinController;
    // A change of emotion fades the new picture in over the old one, which stays opaque under it
    // until the fade is over; 0 changes at once.
    engine::Handle<engine::ui::Image> previousSkinImage;
    float emotionFadeSeconds = 0.25f;

    std::vector<Stat> Stats;
    engine::flow::TextOperand CharacterName;

    engine::flow::Character* Character() const { return _characterSettings; }
    const CharacterSkinSetting* Skin() const;

    // The stage's instance: becomes the character's portrait, then wears `selectedItems`.
    void Init(engine::flow::Character& characterSettings,
              const std::vector<const ISelectableInfo*>& selectedItems);
    void Init();

    void SetSkin(const CharacterSkinSetting* skin);
    void SetEmotion(EmotionType emotion);
    void SetEmotion(const std::string& emotionID);
    void SetItem(const ItemInfo& item);
    void SetItems(const std::vector<ItemInfo>& items);
    void SetItems(const std::vector<const ISelectableInfo*>& items);
    // Puts on each item only when nothing of its type is worn yet.
    void SetDefaultItems(const std::vector<ItemInfo>& items);
    bool HasItemOfType(ItemType type) const;
    // The worn items in slot order, empty layers left out.
    std::vector<ItemInfo> GetSelectedItems() const;
    // The worn items, then the skin. The pointers into items point at this presenter's slots.
    std::vector<const ISelectableInfo*> GetAllSelectedItems() const;
    void SetStats(std::vector<Stat> stats, engine::flow::TextOperand characterName);

    void Fade(float fade, float duration);
    void ForceFade(float fade);
    void SetItemsVisible(bool itemVisible, bool hairVisible);
    float PortraitAlpha() const;

protected:
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void ShowSkinPicture(const std::string& picture);
    void CrossFadeSkin(const std::string& before);
    void EndCrossFade();

    engine::flow::Character* _characterSettings = nullptr;
    engine::ValueTween<float> _fadeTween;
    engine::ValueTween<float> _emotionTween;
};

}  // namespace talebound
