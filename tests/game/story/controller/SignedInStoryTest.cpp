/*
 * Plays one chapter for a signed-in player and checks what reaches the embedded cloud and when.
 * The fixture signs up, waits for the database, installs the interface, components and commands,
 * and opens chapters under a scene node of its own. The test leaves the chapter after its save
 * point, opens it again, finishes it, and compares the cloud with the local store after each exit.
 * Cloud reads follow a wait for pending writes, except the one that expects nothing to have been
 * uploaded yet.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/flow/CommandRegistry.h"
#include "engine/ui/PrefabLoader.h"
#include "engine/ui/UiSystem.h"
#include "game/data/DBController.h"
#include "game/narrative/commands/StoryCommands.h"
#include "game/story/controller/StoryComponents.h"
#include "game/story/controller/StoryController.h"
#include "game/story/controller/StorySession.h"
#include "game/story/controller/StoryUIController.h"
#include "tests/game/data/progress/ProgressFixture.h"
#include "tests/game/story/controller/StorySceneFixture.h"

namespace story_test {
namespace {

// The save point stands between the two spoken lines, so the line shown after opening tells where
// the chapter began: "The pier creaks." for a fresh start, "A boat waits." for a resumed one.
constexpr const char* Chapter = R"({
  "format": 1, "name": "pier", "startBlock": "Start",
  "variables": [{"key": "courage", "type": "integer", "value": 2},
                {"key": "heroName", "type": "text", "value": "Mira"}],
  "characters": [{"id": "heroine", "name": "Mira"}],
  "blocks": [
    {"name": "Start", "commands": [
      {"type": "WaitForLoadedCommand"},
      {"type": "SetStatsCommand", "characterName": {"variable": "heroName"}, "stats": [
        {"name": "Courage", "value": {"variable": "courage"}, "sendToNextStory": true}]},
      {"type": "StoryLoadedCommand"},
      {"type": "Jump", "targetBlock": "Pier"}]},
    {"name": "Pier", "commands": [
      {"type": "SayMiddleDialogCommand", "header": "Narrator", "text": "The pier creaks."},
      {"type": "SavePoint", "key": "pier"},
      {"type": "SayMiddleDialogCommand", "header": "Narrator", "text": "A boat waits."},
      {"type": "CompleteScreenCommand"}]}]})";

// A chapter played by a signed-in player: the store mirrors to the embedded cloud.
class SignedInStory : public progress_test::ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        BootWithStory();
        uid = SignUp("reader@example.com");
        ASSERT_TRUE(FramesUntil([&] { return Db().IsLoaded(); }));
        engine::ui::UiSystem::Install(Engine());
        RegisterStoryComponents(engine::ui::PrefabLoader::Of(Engine()));
        RegisterStoryCommands(engine::flow::CommandRegistry::For(Engine()));
        // This comes after the database has loaded, so the session shares the handler whose value
        // the test reads and compares with the cloud.
        StorySession::Of(Engine()).diamondHandler = &Db().DiamondHandler();
        scene = &Engine().CreateRoot("StoryScene");
        scene->Rect().Stretch();
    }
    void TearDown() override {
        // TearDown runs even when SetUp stopped at its fatal check, and then there is no scene
        // yet. The scene goes before the base fixture is torn down, because a chapter in it still
        // works with the store.
        if (scene != nullptr) {
            Engine().Destroy(*scene);
        }
        ProgressTest::TearDown();
    }
    StoryController& Open() {
        auto made = CreateStoryObject(*scene, Chapter, "chapters/pier.json");
        EXPECT_TRUE(made.Ok()) << made.Message();
        StoryController& story = **made;
        // Each opening starts with an empty list, so a result left by an earlier chapter cannot
        // satisfy a later check.
        completions.clear();
        story.Init(
            *store, TestCollection(), [] {}, "art/end.svg");
        story.OnCompleteStory.AddForever([this](bool finished) {
            completions.push_back(finished);
            // What the game manager does with a finished chapter.
            if (finished) {
                // The series moves on inside the completion event, from 0 to 1 here. The later
                // checks of last_series_num and of the empty s1 history depend on it.
                store->SetSeries(store->Series() + 1);
            }
        });
        return story;
    }
    // Both conditions are needed: the text may be complete before the dialog accepts a tap.
    bool Says(StoryController& story, const std::string& text) {
        DropdownSayDialog& dialog = *story.UIController()->CenterDialog();
        return FramesUntil(
            [&] { return dialog.VisibleText() == text && dialog.IsWaitingForInput(); });
    }
    // Uploads finish over several frames, so cloud values are compared once no write is pending
    // for this player.
    bool CloudSettled() {
        return FramesUntil([&] { return cloud->database->PendingCount(uid) == 0; });
    }

    std::string uid;
    engine::Node* scene = nullptr;
    std::vector<bool> completions;
};

TEST_F(SignedInStory, LeavingUploadsTheSeriesHistoryAndFinishingCarriesTheVariablesUp) {
    EXPECT_EQ(store->SaveHistoryKey(), "rems1_0");
    StoryController& story = Open();
    ASSERT_TRUE(Says(story, "The pier creaks."));
    story.UIController()->CenterDialog()->Tap();
    ASSERT_TRUE(Says(story, "A boat waits."));
    // The save point has already been passed, so the local history has it while the cloud still
    // reads as JSON null.
    EXPECT_EQ(Cloud(uid, "s0/data/json_data"), "null") << "uploads wait for the stash";

    story.UIController()->storyMenu->backButton->Press();
    EXPECT_EQ(completions, (std::vector<bool>{false}));
    ASSERT_TRUE(CloudSettled());
    EXPECT_NE(Cloud(uid, "s0/data/json_data").find("pier"), std::string::npos);
    EXPECT_EQ(store->Series(), 0) << "leaving does not advance";
    // The chapter's node is gone after this, so the story reference must not be used again.
    Engine().Destroy(story.GetNode());
    harness.Frames(1);

    // Opened again, it resumes at the save point and, finished, takes the variables up.
    StoryController& again = Open();
    ASSERT_TRUE(Says(again, "A boat waits."));
    EXPECT_TRUE(again.IsLoadedFromData);
    // The value 5 is neither the start value 2 nor anything the save point holds, so finding it in
    // the cloud proves that the variables are taken at the finish.
    again.Flowchart()->SetIntegerVariable("courage", 5);
    int diamonds = Db().DiamondHandler().Value();
    again.UIController()->CenterDialog()->Tap();
    EndScreen& end = *again.UIController()->EndScreen();
    ASSERT_TRUE(FramesUntil([&] { return end.IsShown(); }));
    end.closeButton->Press();
    EXPECT_EQ(completions, (std::vector<bool>{true}));
    ASSERT_TRUE(CloudSettled());
    // The raw string is JSON text, so \t stands for one tab between the entries. Each entry is
    // key, value and type number: 0 for the integer, 2 for the text. They are filed under s0, the
    // series just finished, although the current series is now 1.
    EXPECT_EQ(Cloud(uid, "s0/data/variables"), R"("courage:5:0\theroName:Mira:2")");
    EXPECT_EQ(Cloud(uid, "data/last_series_num"), "1");
    EXPECT_EQ(Cloud(uid, "s1/data/json_data"), "null") << "the next series has no history yet";
    EXPECT_EQ(Db().DiamondHandler().Value(), diamonds + 3);
    // The local balance and the cloud must agree on the same reward of 3.
    EXPECT_EQ(CloudRead("users/" + uid + "/data/diamonds").Snapshot.GetRawJsonValue(),
              std::to_string(diamonds + 3));
}

}  // namespace
}  // namespace story_test
