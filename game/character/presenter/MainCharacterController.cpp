/*
 * Dresses and fades the heroine by passing items to the slot of their type and skins to the skin
 * layer. Each skin or emotion change goes through ShowSkinPicture, which also applies the hide
 * flags of the new picture to the slots. Two separate tweens run here: one fades the whole
 * portrait, the other fades a new emotion in over the old picture. LateUpdate copies the
 * portrait's alpha to the mask, so the layers fade together with it.
 */
#include "game/character/presenter/MainCharacterController.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/tween/EngineTweens.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "game/character/model/CharacterSkinSetting.h"

namespace talebound {

const CharacterSkinSetting* MainCharacterController::Skin() const {
    return skinController ? skinController->Skin() : nullptr;
}

void MainCharacterController::Init(engine::flow::Character& characterSettings,
                                   const std::vector<const ISelectableInfo*>& selectedItems) {
    _characterSettings = &characterSettings;
    // The character's state gets handles to this node and to the portrait's node, which is how the
    // flow runtime finds what to fade.
    characterSettings.state.holder = engine::Handle<engine::Node>(GetNode());
    if (auto* portrait = portraitImage.Get()) {
        characterSettings.state.portraitImage = engine::Handle<engine::Node>(portrait->GetNode());
    }
    // Items go on before Init(), whose slot Init calls then refresh each slot's image with the
    // item already held.
    SetItems(selectedItems);
    Init();
}

void MainCharacterController::Init() {
    if (auto* skin = skinController.Get()) {
        skin->Init();
    }
    for (auto& slot : itemSlots) {
        if (slot) {
            slot->Init(emptySprite);
        }
    }
}

void MainCharacterController::ShowSkinPicture(const std::string& picture) {
    if (auto* background = backgroundImage.Get()) {
        background->sprite = picture;
        background->color.a = picture.empty() ? 0.0f : background->color.a;
    }
    CharacterSkin* skin = skinController.Get();
    if (skin != nullptr) {
        // The flags belong to the picture just looked up, so this must follow the skin layer's own
        // change. A picture that hides only hair leaves makeup and dress showing.
        SetItemsVisible(!skin->HideItems, !skin->HideHair);
    }
}

void MainCharacterController::SetSkin(const CharacterSkinSetting* skin) {
    if (auto* layer = skinController.Get()) {
        // A skin change shows at once; only the emotion setters go on to CrossFadeSkin.
        ShowSkinPicture(layer->SetSkin(skin));
    }
}

void MainCharacterController::SetEmotion(EmotionType emotion) {
    if (auto* layer = skinController.Get()) {
        // Copied first, because SetEmotion replaces the stored picture and the fade needs the old
        // one to put underneath.
        std::string before = layer->Picture();
        ShowSkinPicture(layer->SetEmotion(emotion));
        CrossFadeSkin(before);
    }
}

void MainCharacterController::SetEmotion(const std::string& emotionID) {
    if (auto* layer = skinController.Get()) {
        std::string before = layer->Picture();
        ShowSkinPicture(layer->SetEmotion(emotionID));
        CrossFadeSkin(before);
    }
}

void MainCharacterController::CrossFadeSkin(const std::string& before) {
    CharacterSkin* layer = skinController.Get();
    engine::ui::Image* under = previousSkinImage.Get();
    engine::ui::Image* over = layer != nullptr ? layer->image.Get() : nullptr;
    if (under == nullptr || over == nullptr) {
        return;
    }
    // Both pictures at part alpha would let the scene behind show through the heroine: the old
    // one stays opaque while the new one comes in over it.
    EndCrossFade();
    // The running fade has already been ended, so leaving here still shows the current picture in
    // full with nothing under it. An unchanged picture needs no fade.
    if (before.empty() || before == layer->Picture() || emotionFadeSeconds <= 0) {
        return;
    }
    under->sprite = before;
    under->color.a = 1.0f;
    // The new picture starts clear and rises to 1 over emotionFadeSeconds, 0.25 by default, while
    // the old one stays at 1 beneath it.
    over->color.a = 0.0f;
    // The callbacks hold handles and test them on each use, since either image may be destroyed
    // while the tween still runs.
    engine::Handle<engine::ui::Image> target(over);
    engine::Handle<engine::ui::Image> old(under);
    _emotionTween =
        engine::Tweens::Fade(
            engine::TweensOf(GetEngine()), [target] { return target ? target->color.a : 1.0f; },
            [target](float a) {
                if (target) {
                    target->color.a = a;
                }
            },
            1.0f, emotionFadeSeconds, over)
            .SetEase(engine::Ease::Linear)
            .OnComplete([old] {
                // The old picture is hidden only now that the new one covers it.
                if (old) {
                    old->color.a = 0.0f;
                }
            });
}

// Puts both images by hand into the state a finished fade leaves: the old picture clear, the new
// one opaque, or clear if there is no picture. The tween is killed first so that it can't write
// the alpha again.
void MainCharacterController::EndCrossFade() {
    _emotionTween.Kill();
    if (auto* under = previousSkinImage.Get()) {
        under->color.a = 0.0f;
    }
    CharacterSkin* layer = skinController.Get();
    if (engine::ui::Image* over = layer != nullptr ? layer->image.Get() : nullptr) {
        over->color.a = layer->Picture().empty() ? 0.0f : 1.0f;
    }
}

void MainCharacterController::SetItem(const ItemInfo& item) {
    // An item without a sprite or identifier is ignored, so a slot can't be emptied through this
    // method.
    if (!item.GetIsCreated()) {
        return;
    }
    for (auto& slot : itemSlots) {
        // Only the first slot of the item's type takes it. With no such slot the item is dropped
        // silently.
        if (slot && slot->SlotType() == item.Type()) {
            slot->SetItem(item);
            return;
        }
    }
}

void MainCharacterController::SetItems(const std::vector<ItemInfo>& items) {
    for (const auto& item : items) {
        SetItem(item);
    }
}

// Sorts a mixed list by each entry's real type: items go to slots, skins to the skin layer.
// Entries are applied in order, so of two dresses in the list the last one stays on.
void MainCharacterController::SetItems(const std::vector<const ISelectableInfo*>& items) {
    for (const ISelectableInfo* entry : items) {
        if (entry == nullptr) {
            continue;
        }
        if (const auto* item = dynamic_cast<const ItemInfo*>(entry)) {
            SetItem(*item);
        } else if (const auto* skin = dynamic_cast<const CharacterSkinSetting*>(entry)) {
            SetSkin(skin);
        }
    }
}

void MainCharacterController::SetDefaultItems(const std::vector<ItemInfo>& items) {
    for (const auto& item : items) {
        // Checked anew for each item, so the first of a type wins: with no dress worn, a list of
        // dress 1 and dress 2 leaves dress 1 on.
        if (!HasItemOfType(item.Type())) {
            SetItem(item);
        }
    }
}

bool MainCharacterController::HasItemOfType(ItemType type) const {
    for (const auto& slot : itemSlots) {
        if (slot && slot->GetItemInfo().GetIsCreated() && slot->GetItemInfo().Type() == type) {
            return true;
        }
    }
    return false;
}

std::vector<ItemInfo> MainCharacterController::GetSelectedItems() const {
    std::vector<ItemInfo> worn;
    for (const auto& slot : itemSlots) {
        if (slot && slot->GetItemInfo().GetIsCreated()) {
            worn.push_back(slot->GetItemInfo());
        }
    }
    return worn;
}

// The item pointers refer to the slots' own storage. A later SetItem changes what they show, and
// they must not outlive the slots.
std::vector<const ISelectableInfo*> MainCharacterController::GetAllSelectedItems() const {
    std::vector<const ISelectableInfo*> all;
    for (const auto& slot : itemSlots) {
        if (slot && slot->GetItemInfo().GetIsCreated()) {
            all.push_back(&slot->GetItemInfo());
        }
    }
    if (const CharacterSkinSetting* skin = Skin()) {
        all.push_back(skin);
    }
    return all;
}

void MainCharacterController::SetStats(std::vector<Stat> stats,
                                       engine::flow::TextOperand characterName) {
    Stats = std::move(stats);
    CharacterName = std::move(characterName);
}

float MainCharacterController::PortraitAlpha() const {
    // Without a portrait the answer is 1, which leaves the mask off in LateUpdate.
    return portraitImage ? portraitImage->color.a : 1.0f;
}

void MainCharacterController::Fade(float fade, float duration) {
    // The previous fade is stopped first, so that two tweens don't write the same alpha.
    _fadeTween.Kill();
    engine::ui::Image* portrait = portraitImage.Get();
    if (portrait == nullptr) {
        return;
    }
    engine::Handle<engine::ui::Image> target(portrait);
    _fadeTween =
        engine::Tweens::Fade(
            engine::TweensOf(GetEngine()), [target] { return target ? target->color.a : 0.0f; },
            [target](float a) {
                if (target) {
                    target->color.a = a;
                }
            },
            fade, duration, portrait)
            .SetEase(engine::Ease::Linear);
}

void MainCharacterController::ForceFade(float fade) {
    _fadeTween.Kill();
    if (auto* portrait = portraitImage.Get()) {
        // Sets the tint to white as well as the alpha, so any earlier colour on the portrait is
        // lost.
        portrait->color = {1, 1, 1, fade};
    }
}

void MainCharacterController::SetItemsVisible(bool itemVisible, bool hairVisible) {
    for (auto& slot : itemSlots) {
        if (slot) {
            // Hair has its own flag; makeup and dress share the other.
            slot->SetVisible(slot->SlotType() == ItemType::Hair ? hairVisible : itemVisible);
        }
    }
}

void MainCharacterController::LateUpdate() {
    if (auto* mask = mainMask.Get()) {
        float alpha = PortraitAlpha();
        mask->alpha = alpha;
        // Composing the layers offscreen costs a whole layer per frame; it is only needed while
        // they fade. At full alpha they are drawn as they are (an enabled mask at zero draws
        // nothing at no cost).
        if (mask->Enabled() != (alpha < 1.0f)) {
            // Switched only on a change: at alpha 0.4 the mask is turned on once and stays on
            // until alpha is back at 1.
            mask->SetEnabled(alpha < 1.0f);
        }
    }
}

void MainCharacterController::OnDestroy() {
    _fadeTween.Kill();
    _emotionTween.Kill();
}

}  // namespace talebound
