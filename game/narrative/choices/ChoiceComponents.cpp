/*
 * Teaches the prefab loader to fill the choice menu and its option buttons. Each registration
 * pairs a type name with a function that copies named prefab fields into the component's public
 * members. The strings are what prefabs are matched by, so renaming one means changing the prefabs
 * that use it.
 */
#include "game/narrative/choices/ChoiceComponents.h"

#include "engine/ui/PrefabLoader.h"
#include "game/narrative/choices/AdaptiveMenuDialog.h"
#include "game/narrative/choices/MenuButton_custom.h"

namespace talebound {

using engine::ui::FieldReader;

void RegisterChoiceComponents(engine::ui::PrefabLoader& loader) {
    loader.Register<AdaptiveMenuDialog>(
        "AdaptiveMenuDialog", [](AdaptiveMenuDialog& c, FieldReader& f) {
            // This count belongs to the MenuDialog base class; the two references below are the
            // nodes that SetPosition and Clear move between.
            f.Int("optionButtonCount", c.optionButtonCount);
            f.Ref("baseButtonGroupIdlePosition", c.baseButtonGroupIdlePosition);
            f.Ref("baseButtonGroup", c.baseButtonGroup);
        });
    // These members are handles, apart from fadeTime, and the button's code tests each handle
    // before using it, so a partly configured button still works.
    loader.Register<MenuButton_custom>("MenuButton_custom",
                                       [](MenuButton_custom& c, FieldReader& f) {
                                           f.Ref("textTransform", c.textTransform);
                                           f.Ref("idleTextPosition", c.idleTextPosition);
                                           f.Ref("diamondTextPosition", c.diamondTextPosition);
                                           f.Ref("cristalModeGO", c.cristalModeGO);
                                           f.Ref("cristallsCountText", c.cristallsCountText);
                                           f.Ref("canvasGroup", c.canvasGroup);
                                           f.Float("fadeTime", c.fadeTime);
                                           f.Ref("noManeyBlockGO", c.noManeyBlockGO);
                                       });
}

}  // namespace talebound
