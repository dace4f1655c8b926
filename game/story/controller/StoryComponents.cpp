/*
 * Tells the prefab loader how to build the components of a story scene. Each registration pairs a
 * type name with a function that copies named prefab fields into a component's members.
 * RegisterStoryComponents is the entry point: it calls the registration functions of the other
 * modules and then adds the types of this folder. It has to run before a prefab that uses these
 * types is instantiated, as CreateStoryObject does with the story object.
 */
#include "game/story/controller/StoryComponents.h"

#include "engine/ui/PrefabLoader.h"
#include "game/character/presenter/PresenterComponents.h"
#include "game/character/screens/ItemScreenComponents.h"
#include "game/narrative/choices/ChoiceComponents.h"
#include "game/narrative/dialogs/DialogComponents.h"
#include "game/narrative/screens/ScreenComponents.h"
#include "game/story/controller/StoryController.h"
#include "game/story/controller/StoryDiamondCountUI.h"
#include "game/story/controller/StoryMenuController.h"
#include "game/story/controller/StoryStage.h"
#include "game/story/controller/StoryUIController.h"
#include "game/ui/themes/ThemePrefabTypes.h"

namespace talebound {
namespace {

using engine::ui::FieldReader;
using engine::ui::PrefabLoader;

// The quoted type and field names are the contract with the prefab files. Renaming a C++ member is
// free, but changing a string here means changing the prefabs that use it. The lambdas capture
// nothing, so the loader can keep them after this function has returned.
void RegisterStoryPieces(PrefabLoader& loader) {
    loader.Register<StoryDiamondCountUI>("StoryDiamondCountUI",
                                         [](StoryDiamondCountUI& c, FieldReader& f) {
                                             f.Ref("diamondsCount", c.diamondsCount);
                                             f.Ref("canvasGroup", c.canvasGroup);
                                             // The field name has no underscore although the
                                             // member does; the two need not match.
                                             f.Ref("startTransform", c._startTransform);
                                         });
    loader.Register<StoryMenuController>("StoryMenuController",
                                         [](StoryMenuController& c, FieldReader& f) {
                                             f.Ref("baseMenu", c.baseMenu);
                                             f.Ref("showPosition", c.showPosition);
                                             f.Ref("hidePosition", c.hidePosition);
                                             // The reader call has to fit the member's type: a
                                             // Float here, while the stage's durations below are
                                             // read as Double.
                                             f.Float("hideDelay", c.hideDelay);
                                             f.Ref("backButton", c.backButton);
                                             f.Ref("statsButton", c.statsButton);
                                             f.Ref("itemsButton", c.itemsButton);
                                         });
    loader.Register<StoryStage>("StoryStage", [](StoryStage& c, FieldReader& f) {
        f.Ref("mainCharacterVisual", c.mainCharacterVisual);
        f.Ref("portraitCanvas", c.portraitCanvas);
        f.Ref("backgroundImage", c.backgroundImage);
        f.Double("fadeDuration", c.fadeDuration);
        f.Double("moveDuration", c.moveDuration);
        // Read as plain text, not as a reference to a node like the three fields at the top of
        // this block.
        f.String("defaultPosition", c.defaultPosition);
    });
    loader.Register<StoryUIController>("StoryUIController",
                                       [](StoryUIController& c, FieldReader& f) {
                                           f.Ref("baseContent", c.baseContent);
                                           f.Ref("menuDialog", c.menuDialog);
                                           f.Ref("leftDialog", c.leftDialog);
                                           f.Ref("rightDialog", c.rightDialog);
                                           f.Ref("centerDialog", c.centerDialog);
                                           f.Ref("parameterDialog", c.parameterDialog);
                                           f.Ref("upperDialog", c.upperDialog);
                                           f.Ref("inputNameWindow", c.inputNameWindow);
                                           f.Ref("changeItemScreen", c.changeItemScreen);
                                           f.Ref("selectItemScreen", c.selectItemScreen);
                                           f.Ref("diamondCountUI", c.diamondCountUI);
                                           f.Ref("storyMenu", c.storyMenu);
                                           f.Ref("statsScreen", c.statsScreen);
                                           f.Ref("endScreen", c.endScreen);
                                       });
    // StoryController checks these three for null before using them. The flowchart is the one it
    // cannot do without, as CreateStoryObject refuses a prefab whose controller has none; a
    // missing stage or interface is merely skipped during Init.
    loader.Register<StoryController>("StoryController", [](StoryController& c, FieldReader& f) {
        f.Ref("storyStage", c.storyStage);
        f.Ref("flowchart", c.flowchart);
        f.Ref("uIController", c.uIController);
    });
}

}  // namespace

// Registers everything in one call, so that a scene mixing dialogs, screens and story pieces does
// not depend on its caller knowing each module.
void RegisterStoryComponents(PrefabLoader& loader) {
    RegisterDialogComponents(loader);
    RegisterScreenComponents(loader);
    RegisterPresenterComponents(loader);
    RegisterChoiceComponents(loader);
    RegisterItemScreenComponents(loader);
    RegisterThemePrefabTypes(loader);
    RegisterStoryPieces(loader);
}

}  // namespace talebound
