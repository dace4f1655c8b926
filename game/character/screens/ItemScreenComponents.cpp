/*
 * Ties the field names used in prefabs to the members of the item screen components. Each type is
 * registered under a string name with a function that receives a component and a FieldReader and
 * copies the named values into it. The two screens share one helper for the fields of their common
 * base and then read their own. The strings are the contract with the prefab data, so renaming one
 * here needs the same change in the prefabs that use it.
 */
#include "game/character/screens/ItemScreenComponents.h"

#include "engine/ui/PrefabLoader.h"
#include "game/character/screens/ChangeItemScreen.h"
#include "game/character/screens/ItemCardStrip.h"
#include "game/character/screens/ItemGroup.h"
#include "game/character/screens/SelectItemScreen.h"

namespace talebound {
namespace {

using engine::ui::FieldReader;

// Takes the base class by reference, so both screen registrations can pass their own component; a
// base field read here reaches both screens.
void ReadBaseFields(BaseChangeItemScreen& c, FieldReader& f) {
    f.String("dummyPrefab", c.dummyPrefab);
    f.Ref("baseDummy", c.baseDummy);
    f.Int("dummyCount", c.dummyCount);
    f.Float("showDelay", c.showDelay);
    f.Float("showMoveDuration", c.showMoveDuration);
    f.Float("showFadeDuration", c.showFadeDuration);
    f.Float("hideDelay", c.hideDelay);
    f.Float("hideMoveDuration", c.hideMoveDuration);
    f.Float("hideFadeDuration", c.hideFadeDuration);
    f.Ref("showPosition", c.showPosition);
    f.Ref("centerPosition", c.centerPosition);
    f.Ref("hidePosition", c.hidePosition);
    f.Ref("itemNameText", c.itemNameText);
    f.Ref("leftButton", c.leftButton);
    f.Ref("rightButton", c.rightButton);
    f.Ref("baseItemScreen", c.baseItemScreen);
    f.Float("downToHide", c.downToHide);
    f.Ref("showButton", c.showButton);
    f.Ref("hideButton", c.hideButton);
    f.Ref("cardStrip", c.cardStrip);
}

}  // namespace

// The lambdas capture nothing, so they carry no state from one component to the next and can
// outlive this call.
void RegisterItemScreenComponents(engine::ui::PrefabLoader& loader) {
    loader.Register<SelectItemScreen>("SelectItemScreen", [](SelectItemScreen& c, FieldReader& f) {
        ReadBaseFields(c, f);
        f.Ref("diamondCountPosition", c.diamondCountPosition);
        f.Ref("diamondCountHidePosition", c.diamondCountHidePosition);
        f.Ref("diamondCountShowPosition", c.diamondCountShowPosition);
        f.Ref("messageText", c.messageText);
        f.Ref("buyButton", c.buyButton);
        f.Ref("costText", c.costText);
        f.Ref("blockBuy", c.blockBuy);
        f.Ref("selectButton", c.selectButton);
    });
    loader.Register<ChangeItemScreen>("ChangeItemScreen", [](ChangeItemScreen& c, FieldReader& f) {
        ReadBaseFields(c, f);
        f.Ref("baseVisual", c.baseVisual);
        f.Ref("completeButton", c.completeButton);
        f.String("itemGroupPrefab", c.itemGroupPrefab);
        f.Ref("baseItemGroup", c.baseItemGroup);
        // One icon per kind, in the order Makeup, Dress, Hair, Skin.
        std::vector<std::string> icons;
        f.StringList("itemTypeIcons", icons);
        // Emptied first, so that reading into the same component again does not append a second
        // set of icons.
        c.itemTypeIcons.clear();
        // The index becomes the enum value, so the list must follow the order of the enum. Names
        // after the fourth are ignored, and a shorter list leaves the later kinds without an
        // entry: two names fill values 0 and 1 only.
        for (size_t i = 0; i < icons.size() && i < 4; ++i) {
            c.itemTypeIcons.push_back({static_cast<SelectableItemType>(i), icons[i]});
        }
    });
    loader.Register<ItemCardStrip>("ItemCardStrip", [](ItemCardStrip& c, FieldReader& f) {
        f.String("cardPrefab", c.cardPrefab);
        f.Ref("content", c.content);
    });
    loader.Register<ItemCard>("ItemCard", [](ItemCard& c, FieldReader& f) {
        f.Ref("button", c.button);
        f.Ref("frame", c.frame);
        f.Ref("picture", c.picture);
        f.Ref("face", c.face);
        f.Ref("nameText", c.nameText);
        f.Ref("pricePill", c.pricePill);
        f.Ref("priceText", c.priceText);
        f.Ref("ownedMark", c.ownedMark);
        f.ColorValue("selectedColor", c.selectedColor);
        f.ColorValue("idleColor", c.idleColor);
    });
    loader.Register<ItemGroup>("ItemGroup", [](ItemGroup& c, FieldReader& f) {
        f.Ref("tabIcon", c.tabIcon);
        f.Ref("tabButton", c.tabButton);
        f.Ref("selectedPosition", c.selectedPosition);
        f.Ref("unselectedPosition", c.unselectedPosition);
        f.ColorValue("selectedColor", c.selectedColor);
        f.ColorValue("unselectedColor", c.unselectedColor);
    });
}

}  // namespace talebound
