/*
 * Ties the component names used in prefabs to their C++ types and says how the configured fields
 * of each are read. Every registration pairs a name with a function that gets the component and a
 * field reader and fills public members one by one. The reader's method follows the member's type:
 * Ref for a handle to another object, RefList for several, and Bool, Int, Float or Double for
 * plain values. A member not listed here is not filled by these functions.
 */
#include "game/narrative/dialogs/DialogComponents.h"

#include "engine/flow/Flowchart.h"
#include "engine/flow/MenuDialog.h"
#include "engine/flow/widgets/SayDialogWidgets.h"
#include "engine/ui/PrefabLoader.h"
#include "game/narrative/dialogs/DropdownSayDialog.h"
#include "game/narrative/dialogs/InputNameWindow.h"
#include "game/narrative/dialogs/SimpleMessageDialog.h"
#include "game/narrative/dialogs/TapPunch.h"

namespace talebound {

using engine::ui::FieldReader;
using engine::ui::PrefabLoader;

// Has to run before a prefab that uses one of these names is loaded. The strings are the prefabs'
// side of the bargain: renaming a C++ member is harmless, changing its string is not.
void RegisterDialogComponents(PrefabLoader& loader) {
    loader.Register<engine::flow::Flowchart>(
        "Flowchart",
        [](engine::flow::Flowchart& c, FieldReader& f) { f.Bool("autoStart", c.autoStart); });
    loader.Register<engine::flow::SayDialogWidgets>(
        "SayDialogWidgets", [](engine::flow::SayDialogWidgets& c, FieldReader& f) {
            f.Ref("nameText", c.nameText);
            f.Ref("storyText", c.storyText);
            // DropdownSayDialog looks for this component on its own node and sets the alpha of
            // this group to stay visible under a menu, so a prefab for that dialog needs both
            // components on one node.
            f.Ref("canvasGroup", c.canvasGroup);
            f.Ref("clickArea", c.clickArea);
        });
    loader.Register<engine::flow::MenuDialog>("MenuDialog",
                                              [](engine::flow::MenuDialog& c, FieldReader& f) {
                                                  f.Int("optionButtonCount", c.optionButtonCount);
                                              });
    loader.Register<engine::flow::MenuDialogWidgets>(
        "MenuDialogWidgets", [](engine::flow::MenuDialogWidgets& c, FieldReader& f) {
            f.RefList("optionButtons", c.optionButtons);
            f.Float("smallestLabelSize", c.smallestLabelSize);
        });

    // Init reads baseDialog and showTime once to build the height animation, so they must be
    // filled before it runs; a later change does not reach the animation.
    loader.Register<DropdownSayDialog>("DropdownSayDialog",
                                       [](DropdownSayDialog& c, FieldReader& f) {
                                           f.Ref("clickArea", c.clickArea);
                                           f.Ref("baseDialog", c.baseDialog);
                                           f.Float("minSize", c.minSize);
                                           f.Float("showTime", c.showTime);
                                           f.Float("printDelay", c.printDelay);
                                           f.Ref("storyInputText", c.storyInputText);
                                           // SetMode shows one of these two nodes and hides the
                                           // other; either may be left unset.
                                           f.Ref("sayMode", c.sayMode);
                                           f.Ref("thinkMode", c.thinkMode);
                                           f.Ref("downPoint", c.downPoint);
                                           f.Ref("diamondCountPosition", c.diamondCountPosition);
                                           f.Ref("nameTab", c.nameTab);
                                           f.Ref("nameText", c.nameText);
                                           f.Float("nameTabPadding", c.nameTabPadding);
                                           f.Float("nameTabMinWidth", c.nameTabMinWidth);
                                           // A maximum below the minimum is raised to the minimum
                                           // when the tab is fitted.
                                           f.Float("nameTabMaxWidth", c.nameTabMaxWidth);
                                           // These last two members are inherited from the
                                           // runtime's say dialog and are read as doubles, unlike
                                           // the float timings above.
                                           f.Double("writingSpeed", c.writingSpeed);
                                           f.Double("fadeDuration", c.fadeDuration);
                                       });
    loader.Register<SimpleMessageDialog>("SimpleMessageDialog",
                                         [](SimpleMessageDialog& c, FieldReader& f) {
                                             f.Ref("canvasGroup", c.canvasGroup);
                                             f.Ref("messageText", c.messageText);
                                             f.Ref("clickArea", c.clickArea);
                                             f.Float("fadeTime", c.fadeTime);
                                         });
    // As with the speech box, the window's Init subscribes to the button and field and builds the
    // fade from these values once, so they have to be in place by then.
    loader.Register<InputNameWindow>("InputNameWindow", [](InputNameWindow& c, FieldReader& f) {
        f.Ref("continueButton", c.continueButton);
        f.Ref("inputField", c.inputField);
        f.Ref("canvasGroup", c.canvasGroup);
        f.Float("fadeTime", c.fadeTime);
    });
    loader.Register<TapPunch>("TapPunch", [](TapPunch& c, FieldReader& f) {
        f.Float("strength", c.strength);
        f.Float("seconds", c.seconds);
    });
}

}  // namespace talebound
