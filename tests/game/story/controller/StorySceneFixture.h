#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/flow/CommandRegistry.h"
#include "engine/flow/FlowInstances.h"
#include "engine/ui/PrefabLoader.h"
#include "engine/ui/UiSystem.h"
#include "game/character/model/ItemCollection.h"
#include "game/data/IntegerHandler.h"
#include "game/data/progress/StoryDataHandler.h"
#include "game/narrative/commands/StoryCommands.h"
#include "game/story/controller/StoryComponents.h"
#include "game/story/controller/StoryController.h"
#include "game/story/controller/StorySession.h"
#include "game/story/controller/StoryStage.h"
#include "game/story/controller/StoryUIController.h"
#include "game/ui/themes/ThemeState.h"
#include "tests/support/EngineHarness.h"

namespace story_test {

using namespace talebound;

inline CharacterSkinSetting TestSkin(const std::string& id) {
    CharacterSkinSetting skin;
    skin.skinName = "Skin " + id;
    skin.skinID = id;
    for (auto [type, name] :
         {std::pair{EmotionType::Normal, "normal"}, std::pair{EmotionType::Smile, "smile"}}) {
        CharacterEmotion emotion;
        emotion.emotion = type;
        emotion.sprite = "skin_" + id + "_" + name + ".svg";
        skin.emotions.push_back(emotion);
    }
    return skin;
}

inline std::shared_ptr<const ItemCollection> TestCollection() {
    return std::make_shared<const ItemCollection>(
        std::vector<CharacterSkinSetting>{TestSkin("a"), TestSkin("b")},
        std::vector<ItemInfo>{ItemInfo("Blue dress", ItemType::Dress, "1", 0, "dress1.svg"),
                              ItemInfo("Red dress", ItemType::Dress, "2", 5, "dress2.svg"),
                              ItemInfo("Freckles", ItemType::Makeup, "1", 0, "makeup1.svg"),
                              ItemInfo("Braid", ItemType::Hair, "1", 0, "hair1.svg")});
}

// A story scene as the game builds it: the engine with its standard services and UI, the story
// commands and components registered, a story's progress store without an account, and the
// chapter object made from the story scene's prefab.
class StorySceneTest : public testing_support::EngineTest {
protected:
    StorySceneTest()
        : diamonds(
              "diamonds", 100, [](const std::string&, int) {},
              [](const std::string&, const std::function<void(LoadedValue<int>)>& done, int value) {
                  LoadedValue<int> loaded;
                  loaded.value = value;
                  done(loaded);
              },
              nullptr) {
        harness.InstallStandardServices();
        engine::ui::UiSystem::Install(engine());
        // A first start, as the game begins it: the screens show in the dark theme.
        ThemeState::Reset();
        ThemeState::Begin(ColorTheme::Dark);
        RegisterStoryComponents(engine::ui::PrefabLoader::Of(engine()));
        RegisterStoryCommands(engine::flow::CommandRegistry::For(engine()));
        diamonds.Load();
        StorySession::Of(engine()).diamondHandler = &diamonds;
        scene = &engine().CreateRoot("StoryScene");
        scene->Rect().Stretch();
        store = MakeStore();
        store->LoadAll();
    }

    std::unique_ptr<StoryDataHandler> MakeStore() {
        StoryDataAccess access;
        access.IsLogginMode = [] { return false; };
        access.GetStoryDataReference = [](const std::string&) {
            return services::DatabaseReference();
        };
        access.GetSeriesDataReference = [](const std::string&, int) {
            return services::DatabaseReference();
        };
        return std::make_unique<StoryDataHandler>("s1", access);
    }

    // Builds the chapter's object and starts it as the game manager does.
    StoryController& Open(const std::string& chapter) {
        auto made = CreateStoryObject(*scene, chapter, "chapters/test.json");
        EXPECT_TRUE(made.Ok()) << made.Message();
        StoryController& story = **made;
        loadedCalls = 0;
        story.Init(
            *store, items, [this] { ++loadedCalls; }, "art/end.svg");
        completions.clear();
        story.OnCompleteStory.AddForever(
            [this](bool finished) { completions.push_back(finished); });
        return story;
    }
    // Closes the chapter's object, as the game manager does when it returns to the menu.
    void Close(StoryController& story) {
        engine().Destroy(story.GetNode());
        Advance(0.04);
    }

    StoryUIController& Ui(StoryController& story) { return *story.UIController(); }
    MainCharacterController& Heroine(StoryController& story) {
        return *story.GetStoryStage()->MainCharacter();
    }
    // Taps the centre dialog until it has said `text` and gone on; false when it never does.
    bool SayAndTap(StoryController& story, const std::string& text) {
        DropdownSayDialog& dialog = *Ui(story).CenterDialog();
        bool said = harness.AdvanceUntil(
            [&] { return dialog.VisibleText() == text && dialog.IsWaitingForInput(); }, 20);
        if (!said) {
            ADD_FAILURE() << "the centre dialog shows \"" << dialog.VisibleText() << "\", not \""
                          << text << "\"";
            return false;
        }
        dialog.Tap();
        Advance(0.04);
        return true;
    }

    IntegerHandler diamonds;
    engine::Node* scene = nullptr;
    std::unique_ptr<StoryDataHandler> store;
    std::shared_ptr<const ItemCollection> items = TestCollection();
    int loadedCalls = 0;
    std::vector<bool> completions;
};

}  // namespace story_test
