/*
 * Opens small chapters written as JSON text in a simulated scene, advances time and compares
 * positions, texts and alphas with what the story's interface should show. A test reaches the
 * widgets through the controller's UI object and presses their buttons directly. The stage, the
 * diamond value, the store and the completion list belong to the fixture, so they outlive a
 * chapter that is closed. A change becomes visible after time has advanced, so the checks made
 * right after a call concern what must happen at once.
 */
#include <string>

#include <gtest/gtest.h>

#include "game/narrative/dialogs/SimpleMessageDialog.h"
#include "tests/game/story/controller/StorySceneFixture.h"

namespace story_test {
namespace {

// The chapter has no dialogue or message after loading, so nothing in it covers or moves the
// interface while a test works on it.
constexpr const char* QuietChapter = R"({
  "format": 1, "name": "quiet", "startBlock": "Start",
  "characters": [{"id": "heroine", "name": "Mira"}],
  "blocks": [{"name": "Start", "commands": [{"type": "WaitForLoadedCommand"},
                                            {"type": "StoryLoadedCommand"}]}]})";

class StoryInterface : public StorySceneTest {
protected:
    // Opens the chapter and advances until the controller reports it loaded. The check is an
    // EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
    StoryController& OpenQuiet() {
        StoryController& story = Open(QuietChapter);
        EXPECT_TRUE(harness.AdvanceUntil([] { return StoryController::IsLoaded(); }));
        return story;
    }
};

TEST_F(StoryInterface, SlideInMenuStaysWhileTappedAndSlidesBackAfterTheLastTap) {
    StoryController& story = OpenQuiet();
    StoryMenuController& menu = *Ui(story).storyMenu;
    engine::Node& moving = *menu.baseMenu;
    engine::Vec2 hidden = menu.hidePosition->WorldPosition();
    engine::Vec2 shown = menu.showPosition->WorldPosition();
    // If the two places were the same or nearly so, the position checks below would pass without
    // the menu moving.
    ASSERT_GT(shown.x - hidden.x, 100);
    EXPECT_FLOAT_EQ(moving.WorldPosition().x, hidden.x) << "the menu starts hidden";

    menu.Tap();
    // 0.4 s is enough for the slide in, so the menu stands exactly at its shown place.
    Advance(0.4);
    EXPECT_FLOAT_EQ(moving.WorldPosition().x, shown.x);
    // Taps every 1.5 s keep it in; 2 s after the last one it goes.
    for (int i = 0; i < 3; ++i) {
        // The first repeat comes 0.4 + 1.5 = 1.9 s after the opening tap, just inside the 2 s. The
        // three repeats cover 4.5 s, which the menu survives if a tap restarts the wait.
        Advance(1.5);
        menu.Tap();
        EXPECT_FLOAT_EQ(moving.WorldPosition().x, shown.x) << "tap " << i;
    }
    // At 1.9 s after the last tap the menu is still in. At 1.9 + 0.5 = 2.4 s the 2 s wait is over
    // and the slide back has had 0.4 s to finish.
    Advance(1.9);
    EXPECT_FLOAT_EQ(moving.WorldPosition().x, shown.x);
    Advance(0.5);
    EXPECT_FLOAT_EQ(moving.WorldPosition().x, hidden.x);

    // Its buttons: the stats screen opens, the way back leaves the story.
    menu.statsButton->Press();
    EXPECT_TRUE(Ui(story).StatsScreen()->IsShown());
    menu.backButton->Press();
    // Leaving by the back button reports completion once, with false for a story that was not
    // finished.
    EXPECT_EQ(completions, (std::vector<bool>{false}));
}

TEST_F(StoryInterface, DiamondCounterCountsToTheResourceWithOnePunch) {
    StoryController& story = OpenQuiet();
    StoryDiamondCountUI& counter = *Ui(story).DiamondCountUI();
    // The fixture loads 100 diamonds, so this first change counts from 100 to 35 and is left to
    // finish before the measured one.
    diamonds.SetValue(35);
    Advance(0.6);
    EXPECT_EQ(counter.diamondsCount->GetText(), "35");

    engine::Node& number = counter.diamondsCount->GetNode();
    int punchedFrames = 0;
    diamonds.SetValue(diamonds.Value() - 20);
    // The counter's own number is the new one at once, 35 - 20 = 15, while the label is still
    // counting towards it.
    EXPECT_EQ(counter.GetDiamondCount(), 15);
    std::vector<int> shown;
    for (int frame = 0; frame < 15; ++frame) {  // 0.5 s
        harness.Frames(1);
        // The label is read after each single frame, so a jump or a step in the wrong direction
        // would show in the list.
        shown.push_back(std::stoi(counter.diamondsCount->GetText()));
        if (number.Rect().localScale.x != 1.0f) {
            ++punchedFrames;
        }
    }
    EXPECT_EQ(shown.back(), 15);
    EXPECT_GT(shown.front(), 15) << "it counts, it does not jump";
    // Read from back to front the values must ascend, which means they never rise in the order
    // shown. Equal neighbours are allowed, as when two frames show the same number.
    EXPECT_TRUE(std::is_sorted(shown.rbegin(), shown.rend())) << "down, never up";
    EXPECT_GT(punchedFrames, 0);
    Advance(0.5);
    EXPECT_FLOAT_EQ(number.Rect().localScale.x, 1.0f) << "the punch comes back";

    // Shown under one anchor and then another, it fades in again at the new place.
    DropdownSayDialog& say = *Ui(story).CenterDialog();
    engine::Node& anchor = *say.DiamondCountPosition();
    // The first Show is given 0.6 s to fade in. Repeating it with the same anchor must leave alpha
    // at 1, or the counter would blink whenever a dialog asks for it again.
    counter.Show(anchor);
    Advance(0.6);
    EXPECT_FLOAT_EQ(counter.canvasGroup->alpha, 1);
    counter.Show(anchor);
    EXPECT_FLOAT_EQ(counter.canvasGroup->alpha, 1) << "already shown there";
    engine::Node& other = *Ui(story).LeftDialog()->DiamondCountPosition();
    // A different anchor moves the node at once and restarts the fade from 0, so the counter is
    // not seen jumping across the screen at full strength.
    counter.Show(other);
    EXPECT_EQ(counter.GetNode().Parent(), &other);
    EXPECT_FLOAT_EQ(counter.canvasGroup->alpha, 0);
    Advance(0.6);
    EXPECT_FLOAT_EQ(counter.canvasGroup->alpha, 1);
    // After both calls and the fade, the counter is invisible and back under its starting parent.
    // It no longer hangs under a dialog's anchor.
    counter.Hide();
    counter.Stash();
    Advance(0.6);
    EXPECT_FLOAT_EQ(counter.canvasGroup->alpha, 0);
    EXPECT_EQ(counter.GetNode().Parent(), counter._startTransform.Get());

    // The subscription goes with the chapter.
    Close(story);
    diamonds.SetValue(50);
    Advance(0.1);
}

// The height is written to the session, not passed to the UI, so the content has to pick it up as
// frames run. Going back to 0 shows that the offset is set from the height and not added up.
TEST_F(StoryInterface, BannerHeightMovesTheContentUp) {
    StoryController& story = OpenQuiet();
    engine::Node& content = *Ui(story).baseContent;
    StorySession::Of(engine()).bannerHeight = 150;
    Advance(0.04);
    EXPECT_FLOAT_EQ(content.Rect().OffsetMin().y, 150);
    StorySession::Of(engine()).bannerHeight = 0;
    Advance(0.04);
    EXPECT_FLOAT_EQ(content.Rect().OffsetMin().y, 0);
}

TEST_F(StoryInterface, TheHeroineStartsInvisibleAtTheStagesPositionAndFadesWithPortraits) {
    StoryController& story = Open(R"({
      "format": 1, "name": "portrait", "startBlock": "Start",
      "characters": [{"id": "heroine", "name": "Mira"},
                     {"id": "tom", "name": "Tom", "portraits": {"calm": "art/tom_calm.svg"}}],
      "blocks": [{"name": "Start", "commands": [
        {"type": "WaitForLoadedCommand"},
        {"type": "Portrait", "character": "heroine", "display": "show", "fadeDuration": 0.5},
        {"type": "Portrait", "character": "tom", "display": "show", "portrait": "calm",
         "toPosition": "right", "fadeDuration": 0},
        {"type": "Wait", "duration": 2},
        {"type": "Portrait", "character": "heroine", "display": "hide", "fadeDuration": 0.5}]}]})");
    MainCharacterController& heroine = Heroine(story);
    // Read before time advances, so this is her state before her show command has run.
    EXPECT_FLOAT_EQ(heroine.PortraitAlpha(), 0);
    EXPECT_EQ(story.GetStoryStage()->mainCharacter, story.Flowchart()->FindCharacter("heroine"));
    ASSERT_TRUE(harness.AdvanceUntil([&] { return heroine.PortraitAlpha() == 1.0f; }, 2));
    // The mask is compared after a further short step, not in the same frame in which the alpha
    // reached 1.
    Advance(0.04);
    EXPECT_FLOAT_EQ(heroine.mainMask->alpha, 1);
    EXPECT_EQ(heroine.GetNode().Parent(), story.GetStoryStage()->portraitCanvas.Get());
    // Only the other character gets a portrait of the runtime's, drawn standing at its place.
    auto portraits =
        story.GetStoryStage()->GetNode().GetComponentsInChildren<engine::flow::PortraitObject>();
    // Both characters were shown by Portrait commands, yet one portrait object exists. The heroine
    // is drawn by her own controller, and a second object would draw her twice.
    ASSERT_EQ(portraits.size(), 1u) << "no second portrait is made for her";
    engine::Node& tom = portraits.front()->GetNode();
    auto* picture = tom.GetComponent<engine::ui::Image>();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->sprite, "art/tom_calm.svg");
    EXPECT_FLOAT_EQ(picture->color.a, 1);
    EXPECT_FLOAT_EQ(tom.WorldRect().y, 0) << "on the bottom of the stage";
    EXPECT_GT(tom.WorldRect().x, heroine.GetNode().WorldRect().x) << "to her right";
    // The chapter waits 2 s and then fades her for 0.5 s, so a limit of 4 leaves room for both.
    ASSERT_TRUE(harness.AdvanceUntil([&] { return heroine.PortraitAlpha() == 0.0f; }, 4));
}

// The cases sit on both sides of the limit: 0.5 still waits for a tap, 0.51 closes by itself, and
// 0 waits too.
TEST_F(StoryInterface, MessagesUpToHalfASecondWaitForTheTap) {
    struct Case {
        const char* duration;
        bool closesByItself;
    };
    for (Case c : {Case{"0.5", false}, Case{"0.51", true}, Case{"0", false}}) {
        // The duration is spliced into the JSON as a bare number, which is why the cases hold it
        // as text.
        StoryController& story = Open(std::string(R"({
          "format": 1, "name": "timed", "startBlock": "Start",
          "characters": [{"id": "heroine", "name": "Mira"}],
          "blocks": [{"name": "Start", "commands": [
            {"type": "WaitForLoadedCommand"},
            {"type": "UpperMessageCommand", "message": "Dawn", "showDuration": )") +
                                      c.duration + R"(},
            {"type": "SayMiddleDialogCommand", "text": "After."}]}]})");
        SimpleMessageDialog& upper = *Ui(story).UpperDialog();
        ASSERT_TRUE(harness.AdvanceUntil([&] { return upper.IsShown(); }));
        // 2 s is well past the longest duration, 0.51 s, so a message still shown now is waiting
        // for a tap.
        Advance(2);
        EXPECT_EQ(!upper.IsShown(), c.closesByItself) << c.duration;
        // A message that waits holds the chapter back, so it is tapped away. In either case the
        // line that follows must then appear.
        if (upper.IsShown()) {
            upper.clickArea->Press();
        }
        DropdownSayDialog& say = *Ui(story).CenterDialog();
        EXPECT_TRUE(harness.AdvanceUntil([&] { return say.VisibleText() == "After."; }))
            << c.duration;
        Close(story);
    }
}

TEST_F(StoryInterface, UnlockingWhatIsAvailableChangesNothing) {
    StoryController& story = OpenQuiet();
    auto before = store->AwailableStoryItemsID();
    // These ids match skin "a" and dress "1" of the fixture's collection.
    story.SetAwailableItems(std::vector<std::string>{"skin_a", "item_Dress_1"});
    EXPECT_EQ(store->AwailableStoryItemsID(), before);
    // An unchanged list alone could also mean that the call did nothing. The log line, which says
    // that nothing new was added for the series, shows that the ids were examined.
    EXPECT_NE(harness.LogText().find("Ничего нового не добавилось НА СЕРИЮ"), std::string::npos);
}

TEST_F(StoryInterface, TheDebugSwitchOffersToSkipTheSeries) {
    StoryController& story = OpenQuiet();
    (void)story;
    // Collects the labels of the debug entries visible at the moment of the call, so it is called
    // again after each change.
    auto labels = [] {
        std::vector<std::string> shown;
        for (const auto& entry : engine::ui::UiSystem::Find()->Debug().Visible()) {
            shown.push_back(entry.label);
        }
        return shown;
    };
    Advance(0.1);
    EXPECT_TRUE(labels().empty());
    StorySession::Of(engine()).showDebug = true;
    Advance(0.1);
    ASSERT_EQ(labels(), (std::vector<std::string>{"Пропустить серию"}));
    const auto& button = engine::ui::UiSystem::Find()->Debug().Visible().front();
    EXPECT_FLOAT_EQ(button.rect.width, 160);
    EXPECT_FLOAT_EQ(button.rect.height, 40);
    // On a canvas 1080 wide the button starts at 910 and ends at 910 + 160 = 1070, leaving 10
    // units to the right edge.
    EXPECT_FLOAT_EQ(button.rect.x, 1080 - 170);
}

}  // namespace
}  // namespace story_test
