/*
 * Plays a one-option chapter as a signed-in player and checks that a diamond purchase reaches the
 * embedded cloud once and is remembered there. SetUp signs up, waits for the account's data and
 * hands its diamond handler to the story session, so a tap on the option spends the account's
 * balance. OpenAtMenu, Option and Close then cover one visit to the chapter. The tests compare
 * three places that must agree: the local handler, the stored list of bought options and the raw
 * values in the cloud.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/flow/CommandRegistry.h"
#include "engine/ui/PrefabLoader.h"
#include "engine/ui/UiSystem.h"
#include "game/data/DBController.h"
#include "game/narrative/choices/AdaptiveMenuDialog.h"
#include "game/narrative/commands/StoryCommands.h"
#include "game/story/controller/StoryComponents.h"
#include "game/story/controller/StoryController.h"
#include "game/story/controller/StorySession.h"
#include "game/story/controller/StoryUIController.h"
#include "tests/game/data/progress/ProgressFixture.h"
#include "tests/game/story/controller/StorySceneFixture.h"

namespace story_test {
namespace {

constexpr const char* Chapter = R"({"format": 1, "name": "ballroom", "startBlock": "Start",
  "characters": [{"id": "heroine", "name": "Mira"}],
  "blocks": [
    {"name": "Start", "commands": [
      {"type": "WaitForLoadedCommand"}, {"type": "StoryLoadedCommand"},
      {"type": "Say", "text": "Shall we dance?"},
      {"type": "MenuDiamondCommand", "cristallCount": 20, "text": "I will dance with you",
       "targetBlock": "Dance"}]},
    {"name": "Dance", "commands": [{"type": "Say", "text": "We dance."}]}]})";

// A paid choice bought by a signed-in player, against the embedded cloud.
class PaidChoiceCloud : public progress_test::ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        BootWithStory();
        uid = SignUp("dancer@example.com");
        ASSERT_TRUE(FramesUntil([&] { return Db().IsLoaded(); }));
        engine::ui::UiSystem::Install(Engine());
        RegisterStoryComponents(engine::ui::PrefabLoader::Of(Engine()));
        RegisterStoryCommands(engine::flow::CommandRegistry::For(Engine()));
        // The handler is passed on only after the account has loaded, so the story starts from the
        // loaded balance.
        StorySession::Of(Engine()).diamondHandler = &Db().DiamondHandler();
        scene = &Engine().CreateRoot("StoryScene");
        scene->Rect().Stretch();
    }
    void TearDown() override {
        // The scene is still null if SetUp stopped at its assertion, so it is checked first. It is
        // destroyed before the base class takes down what the story uses.
        if (scene != nullptr) {
            Engine().Destroy(*scene);
        }
        ProgressTest::TearDown();
    }
    // Opens the chapter and taps through to its menu.
    StoryController& OpenAtMenu() {
        auto made = CreateStoryObject(*scene, Chapter, "chapters/ballroom.json");
        EXPECT_TRUE(made.Ok()) << made.Message();
        StoryController& story = **made;
        story.Init(
            *store, TestCollection(), [] {}, "art/end.svg");
        DropdownSayDialog& dialog = *story.UIController()->CenterDialog();
        // The tap has to wait until the line is fully out and the dialog asks for input; two
        // frames later the menu is there.
        EXPECT_TRUE(FramesUntil([&] { return dialog.IsWaitingForInput(); }));
        dialog.Tap();
        harness.Frames(2);
        return story;
    }
    // Valid only while the menu is open, since it takes the first of the menu's buttons.
    MenuButton_custom& Option(StoryController& story) {
        return *dynamic_cast<AdaptiveMenuDialog*>(story.UIController()->MenuDialog())
                    ->MenuButtons()[0];
    }
    void Close(StoryController& story) {
        Engine().Destroy(story.GetNode());
        harness.Frames(1);
    }
    // Returns the raw JSON, so a number reads as 80 without quotes, while a stored string keeps
    // its quotes.
    std::string CloudDiamonds() {
        return CloudRead("users/" + uid + "/data/diamonds").Snapshot.GetRawJsonValue();
    }

    std::string uid;
    engine::Node* scene = nullptr;
};

TEST_F(PaidChoiceCloud, APurchaseWhileTheCloudIsUnreachableIsSpentOnceAndDeliveredOnce) {
    ASSERT_EQ(Db().DiamondHandler().Value(), 100);
    StoryController& story = OpenAtMenu();
    // Writes are cut off before the press, so the whole purchase has to wait in the queue.
    cloud->network->writesFail = true;
    auto* press = Option(story).GetNode().GetComponent<engine::ui::Button>();
    press->Press();
    // The second press must not charge again: 100 - 20 leaves 80, and a second charge would leave
    // 60.
    press->Press();
    EXPECT_EQ(Db().DiamondHandler().Value(), 80);
    harness.Frames(10);
    EXPECT_GT(cloud->database->PendingCount(uid), 0)
        << "the writes wait while the cloud is cut off";

    cloud->network->writesFail = false;
    // Both conditions are needed: the new balance may arrive while other writes of the purchase
    // are still pending.
    ASSERT_TRUE(FramesUntil(
        [&] { return CloudDiamonds() == "80" && cloud->database->PendingCount(uid) == 0; }));
    EXPECT_EQ(Cloud(uid, "s0/const/selected_menus"), "\"Dance20Iwdwy\"");
    // Extra frames give a repeated delivery time to show itself.
    harness.Frames(30);
    EXPECT_EQ(CloudDiamonds(), "80") << "delivered once";
    EXPECT_EQ(Db().DiamondHandler().Value(), 80);
    Close(story);
}

TEST_F(PaidChoiceCloud, ABoughtOptionStaysFreeOnAnotherDeviceAndAfterASeriesReset) {
    StoryController& story = OpenAtMenu();
    Option(story).GetNode().GetComponent<engine::ui::Button>()->Press();
    ASSERT_EQ(Db().DiamondHandler().Value(), 80);
    ASSERT_TRUE(FramesUntil([&] { return cloud->database->PendingCount(uid) == 0; }));
    Close(story);

    // Another device of the same account: nothing local, everything read from the cloud.
    ASSERT_TRUE(preferences->DeleteAll().Ok());
    store->SelectedMenus().clear();
    Reload();
    ASSERT_EQ(store->SelectedMenus(), (std::vector<std::string>{"Dance20Iwdwy"}));
    StoryController& elsewhere = OpenAtMenu();
    // A count of -1 marks an option that no longer carries a price.
    EXPECT_EQ(Option(elsewhere).DiamondsCount(), -1);
    Close(elsewhere);

    bool reset = false;
    store->ResetSeriesData([&] { reset = true; });
    ASSERT_TRUE(FramesUntil([&] { return reset; }));
    StoryController& again = OpenAtMenu();
    EXPECT_EQ(Option(again).DiamondsCount(), -1) << "paid choices survive resets";
    // Buying again after the reset leaves the balance at 80, so the free option is free in effect
    // and not only in looks.
    Option(again).GetNode().GetComponent<engine::ui::Button>()->Press();
    EXPECT_EQ(Db().DiamondHandler().Value(), 80);
    Close(again);
}

}  // namespace
}  // namespace story_test
