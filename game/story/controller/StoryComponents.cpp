#include "game/story/controller/StoryComponents.h"

#include "engine/flow/Flowchart.h"
#include "engine/flow/MenuDialog.h"
#include "engine/flow/widgets/SayDialogWidgets.h"
#include "engine/ui/PrefabLoader.h"
#include "game/character/presenter/CharacterSkin.h"
#include "game/character/presenter/ItemSlot.h"
#include "game/character/presenter/MainCharacterController.h"
#include "game/narrative/dialogs/DropdownSayDialog.h"
#include "game/narrative/dialogs/InputNameWindow.h"
#include "game/narrative/dialogs/SimpleMessageDialog.h"
#include "game/narrative/screens/EndScreen.h"
#include "game/narrative/screens/StatHandler.h"
#include "game/narrative/screens/StatsScreen.h"
#include "game/story/controller/StoryController.h"
#include "game/story/controller/StoryDiamondCountUI.h"
#include "game/story/controller/StoryMenuController.h"
#include "game/story/controller/StoryStage.h"
#include "game/story/controller/StoryUIController.h"

namespace talebound {
namespace {

using engine::ui::FieldReader;
using engine::ui::PrefabLoader;

void ReadStatsScreen(StatsScreen& s, FieldReader& f) {
    f.Ref("baseStats", s.baseStats);
    f.String("statHandlerPrefab", s.statHandlerPrefab);
    f.Ref("closeButton", s.closeButton);
    f.Ref("background", s.background);
}

void RegisterRuntimeViews(PrefabLoader& loader) {
    loader.Register<engine::flow::Flowchart>(
        "Flowchart", [](engine::flow::Flowchart& c, FieldReader& f) { f.Bool("autoStart", c.autoStart); });
    loader.Register<engine::flow::SayDialogWidgets>(
        "SayDialogWidgets", [](engine::flow::SayDialogWidgets& c, FieldReader& f) {
            f.Ref("nameText", c.nameText);
            f.Ref("storyText", c.storyText);
            f.Ref("canvasGroup", c.canvasGroup);
            f.Ref("clickArea", c.clickArea);
        });
    loader.Register<engine::flow::MenuDialog>(
        "MenuDialog", [](engine::flow::MenuDialog& c, FieldReader& f) {
            f.Int("optionButtonCount", c.optionButtonCount);
        });
    loader.Register<engine::flow::MenuDialogWidgets>(
        "MenuDialogWidgets", [](engine::flow::MenuDialogWidgets& c, FieldReader& f) {
            f.RefList("optionButtons", c.optionButtons);
        });
}

void RegisterDialogs(PrefabLoader& loader) {
    loader.Register<DropdownSayDialog>("DropdownSayDialog", [](DropdownSayDialog& c,
                                                               FieldReader& f) {
        f.Ref("clickArea", c.clickArea);
        f.Ref("baseDialog", c.baseDialog);
        f.Float("minSize", c.minSize);
        f.Float("showTime", c.showTime);
        f.Float("printDelay", c.printDelay);
        f.Ref("storyInputText", c.storyInputText);
        f.Ref("sayMode", c.sayMode);
        f.Ref("thinkMode", c.thinkMode);
        f.Ref("downPoint", c.downPoint);
        f.Ref("diamondCountPosition", c.diamondCountPosition);
        f.Double("writingSpeed", c.writingSpeed);
        f.Double("fadeDuration", c.fadeDuration);
    });
    loader.Register<SimpleMessageDialog>("SimpleMessageDialog", [](SimpleMessageDialog& c,
                                                                   FieldReader& f) {
        f.Ref("canvasGroup", c.canvasGroup);
        f.Ref("messageText", c.messageText);
        f.Ref("clickArea", c.clickArea);
        f.Float("fadeTime", c.fadeTime);
    });
    loader.Register<InputNameWindow>("InputNameWindow", [](InputNameWindow& c, FieldReader& f) {
        f.Ref("continueButton", c.continueButton);
        f.Ref("inputField", c.inputField);
        f.Ref("canvasGroup", c.canvasGroup);
        f.Float("fadeTime", c.fadeTime);
    });
    loader.Register<StatHandler>("StatHandler", [](StatHandler& c, FieldReader& f) {
        f.Ref("statName", c.statName);
        f.Ref("statValue", c.statValue);
    });
    loader.Register<StatsScreen>("StatsScreen", ReadStatsScreen);
    loader.Register<EndScreen>("EndScreen", [](EndScreen& c, FieldReader& f) {
        ReadStatsScreen(c, f);
        f.Int("diamondsForComplete", c.diamondsForComplete);
        f.Int("diamondsForReward", c.diamondsForReward);
        f.Ref("baseDiamondsInfo", c.baseDiamondsInfo);
        f.Ref("diamondsCount", c.diamondsCount);
        f.Ref("adsButton", c.adsButton);
        f.Ref("backgroundImage", c.backgroundImage);
    });
}

void RegisterPresenter(PrefabLoader& loader) {
    loader.Register<ItemSlot>("ItemSlot", [](ItemSlot& c, FieldReader& f) {
        f.Ref("image", c.image);
        f.Enum("itemType", c.type,
               {{"Makeup", ItemType::Makeup}, {"Dress", ItemType::Dress}, {"Hair", ItemType::Hair}});
    });
    loader.Register<CharacterSkin>("CharacterSkin",
                                   [](CharacterSkin& c, FieldReader& f) { f.Ref("image", c.image); });
    loader.Register<MainCharacterController>(
        "MainCharacterController", [](MainCharacterController& c, FieldReader& f) {
            f.String("emptySprite", c.emptySprite);
            f.Ref("mainMask", c.mainMask);
            f.Ref("portraitImage", c.portraitImage);
            f.Ref("backgroundImage", c.backgroundImage);
            f.RefList("itemSlots", c.itemSlots);
            f.Ref("skinController", c.skinController);
        });
}

void RegisterStoryPieces(PrefabLoader& loader) {
    loader.Register<StoryDiamondCountUI>(
        "StoryDiamondCountUI", [](StoryDiamondCountUI& c, FieldReader& f) {
            f.Ref("diamondsCount", c.diamondsCount);
            f.Ref("canvasGroup", c.canvasGroup);
            f.Ref("startTransform", c._startTransform);
        });
    loader.Register<StoryMenuController>(
        "StoryMenuController", [](StoryMenuController& c, FieldReader& f) {
            f.Ref("baseMenu", c.baseMenu);
            f.Ref("showPosition", c.showPosition);
            f.Ref("hidePosition", c.hidePosition);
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
        f.String("defaultPosition", c.defaultPosition);
    });
    loader.Register<StoryUIController>(
        "StoryUIController", [](StoryUIController& c, FieldReader& f) {
            f.Ref("baseContent", c.baseContent);
            f.Ref("menuDialog", c.menuDialog);
            f.Ref("leftDialog", c.leftDialog);
            f.Ref("rightDialog", c.rightDialog);
            f.Ref("centerDialog", c.centerDialog);
            f.Ref("parameterDialog", c.parameterDialog);
            f.Ref("upperDialog", c.upperDialog);
            f.Ref("inputNameWindow", c.inputNameWindow);
            f.Ref("diamondCountUI", c.diamondCountUI);
            f.Ref("storyMenu", c.storyMenu);
            f.Ref("statsScreen", c.statsScreen);
            f.Ref("endScreen", c.endScreen);
        });
    loader.Register<StoryController>("StoryController", [](StoryController& c, FieldReader& f) {
        f.Ref("storyStage", c.storyStage);
        f.Ref("flowchart", c.flowchart);
        f.Ref("uIController", c.uIController);
    });
}

}  // namespace

void RegisterStoryComponents(PrefabLoader& loader) {
    RegisterRuntimeViews(loader);
    RegisterDialogs(loader);
    RegisterPresenter(loader);
    RegisterStoryPieces(loader);
}

}  // namespace talebound
