/*
 * Runs whole chapters through the story controller and checks what a player keeps between them:
 * the save point, the variables carried on, the worn items, the bought choices and the diamonds.
 * Chapters are JSON texts opened in the scene fixture; the tests drive them by advancing frames
 * until a window or line appears, then tapping or pressing as a player would. Tests that reopen a
 * chapter close the first one beforehand, and some also replace the store so that only persisted
 * progress can be found.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/flow/SaveManager.h"
#include "game/narrative/dialogs/InputNameWindow.h"
#include "game/narrative/dialogs/SimpleMessageDialog.h"
#include "tests/game/story/controller/StorySceneFixture.h"

namespace story_test {
namespace {

// The first chapter: its set-up framed by the loading commands, then the story in a block of its
// own so that a restored save point resumes there and the set-up runs again.
constexpr const char* FirstChapter = R"({
  "format": 1, "name": "harbour", "startBlock": "Start", "fields": {"title": "The Harbour"},
  "variables": [{"key": "courage", "type": "integer", "value": 1},
                {"key": "kindness", "type": "integer", "value": 5},
                {"key": "heroName", "type": "text", "value": "Mira"}],
  "characters": [{"id": "heroine", "name": "Mira"}, {"id": "tom", "name": "Tom"}],
  "blocks": [
    {"name": "Start", "commands": [
      {"type": "WaitForLoadedCommand"},
      {"type": "SetStatsCommand", "characterName": {"variable": "heroName"}, "stats": [
        {"name": "Courage", "value": {"variable": "courage"}, "sendToNextStory": true},
        {"name": "Kindness", "value": {"variable": "kindness"}, "isVisible": false}]},
      {"type": "StoryLoadedCommand"},
      {"type": "Jump", "targetBlock": "Harbour"}]},
    {"name": "Harbour", "commands": [
      {"type": "InputNameCommand", "placeholder": "Mira", "textVariable": {"variable": "heroName"}},
      {"type": "SayMiddleDialogCommand", "header": "Narrator",
       "text": "{$heroName} reaches the harbour with courage {$courage}."},
      {"type": "SavePoint", "key": "harbour", "description": "At the harbour"},
      {"type": "ChangeVariablesCommand", "parameterName": "Courage",
       "variable": {"variable": "courage"}, "addValue": 2},
      {"type": "UpperMessageCommand", "message": "The tide turns", "showDuration": 1.0},
      {"type": "SetEmotionCommand", "emotion": "Smile"},
      {"type": "UnlockAwailableItemsCommand", "awailableItemsId": ["item_Dress_2"]},
      {"type": "Say", "character": "tom", "text": "Welcome back."},
      {"type": "CompleteScreenCommand"}]}]})";

// The next chapter only tells what it carried in.
constexpr const char* SecondChapter = R"({
  "format": 1, "name": "lighthouse", "startBlock": "Start",
  "variables": [{"key": "courage", "type": "integer", "value": 1},
                {"key": "heroName", "type": "text", "value": "Mira"}],
  "characters": [{"id": "heroine", "name": "Mira"}],
  "blocks": [
    {"name": "Start", "commands": [
      {"type": "WaitForLoadedCommand"},
      {"type": "SetStatsCommand", "characterName": {"variable": "heroName"}, "stats": [
        {"name": "Courage", "value": {"variable": "courage"}, "sendToNextStory": true}]},
      {"type": "StoryLoadedCommand"},
      {"type": "SayMiddleDialogCommand", "header": "Narrator",
       "text": "{$heroName} climbs the lighthouse with courage {$courage}."},
      {"type": "SavePoint", "key": "stairs"},
      {"type": "SayMiddleDialogCommand", "header": "Narrator", "text": "The lamp is lit."},
      {"type": "CompleteScreenCommand"}]}]})";

// Adds a shared run through the first chapter's opening and a look into the local history to the
// scene fixture.
class StoryControllerTest : public StorySceneTest {
protected:
    // Plays the first chapter up to its save point with the name typed in.
    StoryController& PlayToHarbour(const std::string& name) {
        // The wait comes before typing because the window opens only after the set-up block has
        // run and jumped to the harbour block.
        StoryController& story = Open(FirstChapter);
        InputNameWindow& window = *Ui(story).InputNameWindow();
        EXPECT_TRUE(harness.AdvanceUntil([&] { return window.IsWaitingForInput(); }));
        window.inputField->SetText(name);
        window.continueButton->Press();
        // The line is built from the variables, so it shows that the typed name replaced "Mira"
        // while courage still has its start value 1. The tap lets the flow pass the save point
        // that follows, which is where callers take over.
        SayAndTap(story, name + " reaches the harbour with courage 1.");
        return story;
    }
    std::string SavedHistory() {
        // The key is asked of the store on each call, so the lookup follows whichever store and
        // series are current.
        return engine::flow::SaveManager::For(engine()).GetSavedHistory(store->SaveHistoryKey());
    }
};

TEST_F(StoryControllerTest, AFreshFirstChapterPlaysThroughAndFinishesOnce) {
    StoryController& story = PlayToHarbour("Ada");
    EXPECT_EQ(loadedCalls, 1);
    EXPECT_TRUE(StoryController::IsLoaded());
    EXPECT_FALSE(story.IsLoadedFromData);
    EXPECT_EQ(StoryController::Current(), &story);
    // No stored appearance: the first skin, dress, makeup and hair, stored.
    EXPECT_EQ(store->SelectedItemsID(),
              (std::vector<std::string>{"skin_a", "item_Dress_1", "item_Makeup_1", "item_Hair_1"}));
    EXPECT_TRUE(story.HasAwailableItem("skin_b")) << "every skin is available";
    // The save point passed is in the local history at once.
    EXPECT_NE(SavedHistory().find("\"harbour\""), std::string::npos);
    EXPECT_EQ(store->SaveHistoryKey(), "locs1_0");

    SimpleMessageDialog& parameter = *Ui(story).ParameterDialog();
    ASSERT_TRUE(harness.AdvanceUntil([&] { return parameter.IsShown(); }));
    EXPECT_EQ(parameter.Message(), "Courage + 2");
    // The start value 1 plus the command's 2.
    EXPECT_EQ(story.Flowchart()->GetIntegerVariable("courage"), 3);
    Advance(3);
    EXPECT_TRUE(parameter.IsShown()) << "a message without a duration waits for the tap";
    parameter.clickArea->Press();

    SimpleMessageDialog& upper = *Ui(story).UpperDialog();
    ASSERT_TRUE(harness.AdvanceUntil([&] { return upper.IsShown(); }));
    EXPECT_EQ(upper.Message(), "The tide turns");
    // The chapter gives this message a duration, so it has to close without a tap, unlike the
    // parameter message before it.
    ASSERT_TRUE(harness.AdvanceUntil([&] { return !upper.IsShown(); }, 3));

    // Emotion and unlock stand before this line in the block, so both have taken effect once it is
    // shown and need no waiting of their own.
    SayAndTap(story, "Welcome back.");
    EXPECT_EQ(Ui(story).CenterDialog()->NameText(), "Tom");
    EXPECT_EQ(Heroine(story).skinController->image->sprite, "skin_a_smile.svg");
    EXPECT_TRUE(story.HasAwailableItem("item_Dress_2"));

    EndScreen& end = *Ui(story).EndScreen();
    ASSERT_TRUE(harness.AdvanceUntil([&] { return end.IsShown(); }));
    EXPECT_EQ(diamonds.Value(), 100) << "shown, paid with the completion";
    // The label already counts the reward, 100 + 3, while the balance stays at 100 until the close
    // button completes the chapter.
    EXPECT_EQ(end.diamondsCount->GetText(), "103 (+3)");
    EXPECT_EQ(end.backgroundImage->sprite, "art/end.svg");
    EXPECT_EQ(end.chapterTitle->GetText(), "The Harbour");
    end.closeButton->Press();
    EXPECT_EQ(completions, (std::vector<bool>{true}));
    EXPECT_EQ(diamonds.Value(), 103);
    end.closeButton->Press();
    EXPECT_EQ(completions, (std::vector<bool>{true})) << "the subscribers went with the stash";
    EXPECT_EQ(diamonds.Value(), 103) << "paid once";

    // What travels on: the carried stat and the name, and what she wears.
    bool loaded = false;
    // Only two variables come back: courage with its changed value 3, and the name. Kindness is
    // missing because its stat is not marked sendToNextStory. The flag proves that the callback
    // ran, since the comparison inside would otherwise be skipped without a failure.
    store->LoadSeriesVariables(0, [&](const std::vector<StoryData>& vars) {
        loaded = true;
        EXPECT_EQ(vars, (std::vector<StoryData>{{"courage", "3", DataType::Int},
                                                {"heroName", "Ada", DataType::String}}));
    });
    EXPECT_TRUE(loaded);
    EXPECT_EQ(loadedCalls, 1) << "the loading routine completes once";
}

TEST_F(StoryControllerTest, QuittingAndOpeningAgainResumesAtTheLastSavePoint) {
    StoryController& first = PlayToHarbour("Ada");
    SimpleMessageDialog& parameter = *Ui(first).ParameterDialog();
    // Once this message shows, the change after the save point has already been made, so the
    // chapter is left with live values that differ from the saved ones.
    ASSERT_TRUE(harness.AdvanceUntil([&] { return parameter.IsShown(); }));
    // The player quits here: the scene goes away without any stash.
    Close(first);
    // A new store has to read everything from what was persisted, so the resume cannot lean on
    // values the old object kept in memory.
    store = MakeStore();
    store->LoadAll();
    EXPECT_FALSE(store->FirstLoad());

    StoryController& again = Open(FirstChapter);
    SimpleMessageDialog& shown = *Ui(again).ParameterDialog();
    ASSERT_TRUE(harness.AdvanceUntil([&] { return shown.IsShown(); }));
    EXPECT_TRUE(again.IsLoadedFromData);
    EXPECT_EQ(loadedCalls, 1);
    EXPECT_EQ(shown.Message(), "Courage + 2");
    // The save point's variables, the change after it made once more.
    EXPECT_EQ(again.Flowchart()->GetStringVariable("heroName"), "Ada");
    // The save point holds courage 1 and the repeated change adds 2. Had the value at the moment
    // of quitting been restored, 3 + 2 would give 5.
    EXPECT_EQ(again.Flowchart()->GetIntegerVariable("courage"), 3);
    // The name is not asked again: the set-up stopped at the loading command.
    EXPECT_FALSE(Ui(again).InputNameWindow()->IsWaitingForInput());
    // The stats are filled by a command of the set-up block, which runs again beside the resumed
    // block, so they may arrive later than the message and need a wait.
    ASSERT_TRUE(harness.AdvanceUntil([&] { return !Heroine(again).Stats.empty(); }));
    // Courage and Kindness: a stat with isVisible false is still in the list.
    EXPECT_EQ(Heroine(again).Stats.size(), 2u);
}

TEST_F(StoryControllerTest, ALaterChapterReceivesTheVariablesCarriedOutOfThePreviousOne) {
    // The variables are filed under the series current at the time of the call. They must be saved
    // while it is still 0; after the next line they would belong to series 1 and not to the one
    // before it.
    store->SaveSeriesVariables(
        {{"courage", "7", DataType::Int}, {"heroName", "Ada", DataType::String}});
    store->SetSeries(1);
    StoryController& story = Open(SecondChapter);
    ASSERT_TRUE(harness.AdvanceUntil([] { return StoryController::IsLoaded(); }));
    // The carried 7 must have replaced the chapter's own start value 1 by the time loading is
    // reported as finished.
    EXPECT_EQ(story.Flowchart()->GetIntegerVariable("courage"), 7);
    DropdownSayDialog& dialog = *Ui(story).CenterDialog();
    ASSERT_TRUE(harness.AdvanceUntil([&] {
        return dialog.VisibleText() == "Ada climbs the lighthouse with courage 7." &&
               dialog.IsWaitingForInput();
    }));
    // Courage grows before the save point: the save point must bring back this value.
    story.Flowchart()->SetIntegerVariable("courage", 12);
    // The tap moves the flow from this line to the save point "stairs", which records courage as
    // 12.
    dialog.Tap();
    EXPECT_FALSE(story.IsLoadedFromData);
    EXPECT_EQ(loadedCalls, 1);

    // Restored from its save point, it takes the save point's values, not the carried ones.
    ASSERT_TRUE(harness.AdvanceUntil([&] { return dialog.VisibleText() == "The lamp is lit."; }));
    // The line stands behind the save point, so seeing it is enough to know that the save point
    // has been recorded, and the chapter can be closed.
    Close(story);
    StoryController& again = Open(SecondChapter);
    SayAndTap(again, "The lamp is lit.");
    EXPECT_TRUE(again.IsLoadedFromData);
    // Three values compete here: 1 from the chapter, 7 carried in and 12 from the save point. The
    // save point wins.
    EXPECT_EQ(again.Flowchart()->GetIntegerVariable("courage"), 12);
    EXPECT_EQ(loadedCalls, 1);
}

TEST_F(StoryControllerTest, TheFirstSeriesCarriesNothingIn) {
    // Variables stored under series 0 are what series 0 carries out, never what it starts with.
    store->SaveSeriesVariables({{"courage", "9", DataType::Int}});
    // With the stored 9 taken in by mistake, the line would read "courage 9". The name is the
    // chapter's own, since none was carried in.
    StoryController& story = Open(SecondChapter);
    SayAndTap(story, "Mira climbs the lighthouse with courage 1.");
}

TEST_F(StoryControllerTest, UnknownStoredItemsFallBackToTheDefaultSet) {
    // Neither identifier is in the collection. The expected result is the complete default set,
    // makeup and hair included, and it also replaces the unknown identifiers in the store.
    store->SetSelectedItems({"skin_gone", "item_Dress_gone"});
    StoryController& story = Open(SecondChapter);
    EXPECT_EQ(store->SelectedItemsID(),
              (std::vector<std::string>{"skin_a", "item_Dress_1", "item_Makeup_1", "item_Hair_1"}));
    // The skin's own identifier is "a", while the item that stands for it in the store is
    // "skin_a".
    EXPECT_EQ(Heroine(story).Skin()->SkinID(), "a");

    // A stored set is worn as it is.
    Close(story);
    store->SetSelectedItems({"skin_b", "item_Dress_2"});
    StoryController& again = Open(SecondChapter);
    EXPECT_EQ(Heroine(again).Skin()->SkinID(), "b");
    auto worn = Heroine(again).GetAllSelectedItems();
    // The stored set has no makeup and no hair, and the defaults must not be added to it, so just
    // two items are worn.
    ASSERT_EQ(worn.size(), 2u);
    EXPECT_EQ(worn[0]->GetID(), "item_Dress_2");
}

TEST_F(StoryControllerTest, LeavingRaisesOnceAndBoughtChoicesOutliveTheChapter) {
    StoryController& story = Open(SecondChapter);
    ASSERT_TRUE(harness.AdvanceUntil([] { return StoryController::IsLoaded(); }));
    // This identifier has to be found again after the chapter is closed and the store replaced;
    // menu_8 is never added and shows that the lookup does not accept everything.
    story.AddMenuID("menu_7");
    EXPECT_TRUE(story.HasMenuID("menu_7"));
    EXPECT_FALSE(story.HasMenuID("menu_8"));

    Ui(story).storyMenu->backButton->Press();
    EXPECT_EQ(completions, (std::vector<bool>{false}));
    // The back button has already raised the completion with false, so a second exit must add
    // nothing to the list.
    story.ExitStory();
    EXPECT_EQ(completions, (std::vector<bool>{false}));
    Close(story);

    // The new store knows only what was persisted, so finding the choice afterwards proves that it
    // was written and did not merely stay in memory.
    store = MakeStore();
    store->LoadAll();
    StoryController& again = Open(SecondChapter);
    EXPECT_TRUE(again.HasMenuID("menu_7"));
}

TEST_F(StoryControllerTest, AvailableItemsComeSkinsFirstThenHairDressMakeup) {
    StoryController& story = Open(SecondChapter);
    // The identifiers are passed in an order that differs from the expected one, so the result
    // shows grouping by kind and not the order of the call. Both skins and item_Dress_1 appear
    // without being passed: skins are available in any case, and that dress belongs to the default
    // set.
    story.SetAwailableItems(
        std::vector<std::string>{"item_Makeup_1", "item_Dress_2", "item_Hair_1"});
    std::vector<std::string> ids;
    for (const auto* item : story.GetAwailableItems()) {
        ids.push_back(item->GetID());
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"skin_a", "skin_b", "item_Hair_1", "item_Dress_1",
                                             "item_Dress_2", "item_Makeup_1"}));
}

}  // namespace
}  // namespace story_test
