/*
 * Registers three component types with the prefab loader, each with a function that binds prefab
 * field names to the component's members. The field names are part of the prefab data, so renaming
 * one here must be matched in the prefabs.
 */
#include "game/character/presenter/PresenterComponents.h"

#include "engine/ui/PrefabLoader.h"
#include "game/character/presenter/CharacterSkin.h"
#include "game/character/presenter/ItemSlot.h"
#include "game/character/presenter/MainCharacterController.h"

namespace talebound {

using engine::ui::FieldReader;

void RegisterPresenterComponents(engine::ui::PrefabLoader& loader) {
    loader.Register<ItemSlot>("ItemSlot", [](ItemSlot& c, FieldReader& f) {
        f.Ref("image", c.image);
        // This type decides which items the slot accepts. Skin is absent because skins go to
        // CharacterSkin.
        f.Enum(
            "itemType", c.type,
            {{"Makeup", ItemType::Makeup}, {"Dress", ItemType::Dress}, {"Hair", ItemType::Hair}});
    });
    loader.Register<CharacterSkin>(
        "CharacterSkin", [](CharacterSkin& c, FieldReader& f) { f.Ref("image", c.image); });
    loader.Register<MainCharacterController>(
        "MainCharacterController", [](MainCharacterController& c, FieldReader& f) {
            f.String("emptySprite", c.emptySprite);
            f.Ref("mainMask", c.mainMask);
            f.Ref("portraitImage", c.portraitImage);
            f.Ref("backgroundImage", c.backgroundImage);
            // The order counts: worn items are listed in it, and the first slot of a type receives
            // the item.
            f.RefList("itemSlots", c.itemSlots);
            f.Ref("skinController", c.skinController);
            f.Ref("previousSkinImage", c.previousSkinImage);
            f.Float("emotionFadeSeconds", c.emotionFadeSeconds);
        });
}

}  // namespace talebound
