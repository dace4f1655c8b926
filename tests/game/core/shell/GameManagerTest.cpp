/*
 * Runs the game shell from boot to an open story and back, on simulated time and with a loader
 * that can be told to fail chosen addresses. The first tests cover GameManager itself: the
 * catalogue retry, the first-start flag, the language choice and the loading text. The later ones
 * write chapter content, boot to the menu and open a story, either through LoadStoryDataCoroutine
 * or through the preview page as a player would. The manager and the open story are reached
 * through static accessors, so a manager made by hand is destroyed, or removes itself, within its
 * test.
 */
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/SceneTransition.h"
#include "engine/ui/Text.h"
#include "game/core/shell/GameManager.h"
#include "game/core/shell/LogoLoad.h"
#include "game/core/shell/UIController.h"
#include "game/data/FirebaseController.h"
#include "game/data/progress/StoryDataHandler.h"
#include "game/menu/MainMenu.h"
#include "game/menu/StoryPreViewPage.h"
#include "game/story/catalogue/StoriesCollectList.h"
#include "game/story/catalogue/StoryDataInfo.h"
#include "game/story/controller/StoryController.h"
#include "tests/game/core/shell/ShellFixture.h"

namespace shell_test {
namespace {

using talebound::GameManager;

// The seconds of game time at which each distinct logo text first showed.
struct TextTimeline {
    std::vector<std::pair<std::string, double>> entries;
    // Meant to be called every frame: only a change of text adds an entry, so a line that stays up
    // keeps the time of its first frame. A text that comes back after another one gets a second
    // entry.
    void Note(const std::string& text, double now) {
        if (entries.empty() || entries.back().first != text) {
            entries.emplace_back(text, now);
        }
    }
    // Entries are in time order, so the first match is the earliest. The result is -1 for a text
    // that never showed, which lies below any real time and lets callers test for zero or more.
    double FirstTime(const std::string& text) const {
        for (const auto& [t, at] : entries) {
            if (t == text) {
                return at;
            }
        }
        return -1;
    }
};

TEST_F(ShellTest, ACatalogueEntryThatFailsOnceCountsDownAndLoadsOnTheRetry) {
    // The count of 1 makes a single request fail, so the retry can succeed. It has to be set
    // before Boot, which starts the loading.
    Loader().FailAddress(OrchardInfo, 1);
    Boot();
    TextTimeline timeline;
    bool loadedRaised = false;
    auto sub = Manager().OnLoaded.Subscribe([&] { loadedRaised = true; });
    ASSERT_TRUE(FramesUntil(
        [&] {
            // The text is noted before the loaded check, so the frame that ends the wait is
            // recorded as well.
            timeline.Note(LogoText(), engine::MicrosToSeconds(Engine().Time().gameTime));
            return Manager().IsLoaded();
        },
        40));
    EXPECT_TRUE(loadedRaised);
    EXPECT_NE(LogText().find("Error loading history data 1"), std::string::npos);

    // One step a second from 5 down to 0, then the catalogue is requested again.
    double five = timeline.FirstTime("Error connecting to server!\nReconnect in 5");
    ASSERT_GE(five, 0) << "the countdown never showed";
    for (int i = 4; i >= 0; --i) {
        double at =
            timeline.FirstTime("Error connecting to server!\nReconnect in " + std::to_string(i));
        // The label i is due 5 - i seconds after the first one, so "3" is expected at 2 s. The
        // margin of 0.05 s leaves room for one frame of about 0.033 s.
        EXPECT_NEAR(at - five, 5 - i, 0.05) << i;
    }
    // The "0" also stays up for its full second before loading goes on. If "Completion..." never
    // showed, the -1 from FirstTime would fail this check too.
    EXPECT_GE(timeline.FirstTime("Completion..."),
              timeline.FirstTime("Error connecting to server!\nReconnect in 0") + 1.0 - 0.05);
    EXPECT_EQ(LogoText(), "") << "the logo screen is hidden once loaded";
    // The entry that failed at first is neither lost nor added twice, and it keeps its second
    // place in the list.
    ASSERT_EQ(Manager().StoriesList()->StoryInfos().size(), 2u);
    EXPECT_EQ(Manager().StoriesList()->StoryInfos()[1]->StoryID(), "orchard");
}

TEST_F(ShellTest, TheStartUpBindsEveryStoryAndRecordsTheFirstStart) {
    BootToMenu();
    EXPECT_TRUE(GameManager::IsFirstStart());
    // The stored flag is already 0 while IsFirstStart still answers true for the current run; the
    // next start will read the 0. The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(Prefs().GetInt("IsFirstStart", -1), 0);
    EXPECT_EQ(Engine().TargetFrameRate(), 30);
    for (const auto& story : Manager().StoriesList()->StoryInfos()) {
        EXPECT_NE(story->GetStoryDataHandler(), nullptr) << story->StoryID();
    }
    EXPECT_EQ(Manager().StoriesAsset()->Address(), "catalogue/EN.json");
    EXPECT_TRUE(Manager().UIController()->baseUI->ActiveSelf());
}

TEST_F(ShellTest, TheStoredLanguageChoosesTheCatalogue) {
    struct Case {
        std::optional<std::string> stored;
        std::string catalogue;
    };
    // The code is matched with its case: "RU" picks the Russian catalogue, while "ru" falls back
    // to the English one, as a missing value does.
    for (const auto& c : std::vector<Case>{{std::nullopt, "catalogue/EN.json"},
                                           {"EN", "catalogue/EN.json"},
                                           {"ru", "catalogue/EN.json"},
                                           {"RU", "catalogue/RU.json"}}) {
        if (c.stored) {
            ASSERT_TRUE(Prefs().SetString("language_code", *c.stored).Ok());
        } else {
            ASSERT_TRUE(Prefs().DeleteKey("language_code").Ok());
        }
        auto& node = Engine().CreateRoot("Manager");
        auto& manager = node.AddComponent<GameManager>();
        // Compares addresses, so the check tells which of the manager's two fields was chosen. No
        // frame has run yet, so the choice must be made while the component is added.
        EXPECT_EQ(manager.StoriesAsset(),
                  &(c.catalogue == "catalogue/RU.json" ? manager.storiesAssetRU
                                                       : manager.storiesAssetEN));
        // The old manager has to be gone before the next case, because a second manager beside a
        // living one removes itself.
        Engine().Destroy(node);
        Frames(1);
    }
}

TEST_F(ShellTest, ALaterStartIsNotTheFirstAndASecondManagerRemovesItself) {
    // A stored 0 stands for an earlier start and must be in place before the boot reads it.
    ASSERT_TRUE(Prefs().SetInt("IsFirstStart", 0).Ok());
    BootToMenu();
    EXPECT_FALSE(GameManager::IsFirstStart());
    auto* first = GameManager::Inst();
    auto& node = Engine().CreateRoot("SecondManager");
    node.AddComponent<GameManager>();
    // Gives the engine a frame to carry out the second manager's removal before Find looks for its
    // node.
    Frames(1);
    EXPECT_EQ(GameManager::Inst(), first);
    EXPECT_EQ(Engine().Find("SecondManager"), nullptr);
}

TEST_F(ShellTest, TheLoadingLineShowsThePhraseAndTheTruncatedPercent) {
    auto& node = Engine().CreateRoot("Manager");
    // The node is inactive while the component is added and its fields are filled, so start-up on
    // activation sees the test's phrases and interval.
    node.SetActive(false);
    auto& manager = node.AddComponent<GameManager>();
    manager.loadingPhrases = {"Only phrase"};
    manager.phraseChangeTime = 0.5f;
    node.SetActive(true);
    // The percentage is cut off, not rounded: 0.437 gives 43.7 and shows 43. In the same way 0.999
    // shows 99 further down, so a nearly full bar does not claim 100.
    EXPECT_EQ(manager.GetLoadingText(0.437f), "Only phrase\n43%");
    EXPECT_EQ(manager.GetLoadingText(1.0f), "Only phrase\n100%");
    EXPECT_EQ(manager.GetLoadingText(0.0f), "Only phrase\n0%");
    // About one second, twice the change interval, so a change is due; with a single phrase the
    // next one is the same again.
    Frames(30);
    EXPECT_EQ(manager.GetLoadingText(0.999f), "Only phrase\n99%") << "one phrase stays";

    Engine().Destroy(node);
    Frames(1);
}

TEST_F(ShellTest, TheLoadingPhraseMovesOnOnlyWhenItsTimeHasPassed) {
    auto& node = Engine().CreateRoot("Manager");
    node.SetActive(false);
    auto& manager = node.AddComponent<GameManager>();
    manager.loadingPhrases = {"a", "b", "c"};
    manager.phraseChangeTime = 0.5f;
    node.SetActive(true);
    Frames(20);  // 0.67 s: the first call moves on from the start phrase
    std::string first = manager.GetLoadingText(0.5f);
    // The interval counts from the last change, which happened in the call just above. Ten frames
    // are 0.33 s and stay under the 0.5 s limit; the next ten bring it to 0.67 s and over it.
    Frames(10);
    EXPECT_EQ(manager.GetLoadingText(0.5f), first) << "0.33 s later";
    Frames(10);
    std::string second = manager.GetLoadingText(0.5f);
    EXPECT_NE(second, first) << "0.67 s later";
    Frames(60);
    EXPECT_NE(manager.GetLoadingText(0.5f), second) << "it moves at most one phrase per call";
    Engine().Destroy(node);
    Frames(1);
}

}  // namespace
}  // namespace shell_test

namespace shell_test {
namespace {

TEST_F(ShellTest, AStoryLoadedOnceOpensAgainWithoutRequests) {
    WriteContent(LighthouseItems,
                 R"({"format": 1, "characterSkins": [{"skinName": "Mira", "skinID": "mira",
                     "emotions": [{"emotion": "Normal", "sprite": "art/mira.svg"}]}],
                     "items": []})");
    WriteContent("stories/lighthouse/s1e1.json",
                 R"({"format": 1, "blocks": [{"name": "Start", "commands": []}]})");
    BootToMenu();
    auto story = Manager().StoriesList()->StoryInfos()[0];
    auto& textNode = Engine().CreateRoot("LoadingText");
    engine::Handle<engine::ui::Text> text = &textNode.AddComponent<engine::ui::Text>();

    struct Run {
        // Empty until the callback has run, so a load still under way differs from one that
        // reported false.
        std::optional<bool> result;
        double startedAt = 0;
        double textAt = -1;
        double doneAt = -1;
    };
    auto open = [&](Run& run) {
        run.startedAt = engine::MicrosToSeconds(Engine().Time().gameTime);
        // Without this the line left by the first opening would match at once in the second, and
        // textAt would be too early.
        text->SetText("");
        // The callback writes to run through a reference, so run must live until the routine has
        // reported. The wait below normally sees to that.
        Manager().StartRoutine(Manager().LoadStoryDataCoroutine(story, text, [&](bool ok) {
            run.result = ok;
            run.doneAt = engine::MicrosToSeconds(Engine().Time().gameTime);
        }));
        EXPECT_TRUE(FramesUntil(
            [&] {
                // The guard on textAt keeps the first frame that shows the line; later frames with
                // the same text must not overwrite it.
                if (run.textAt < 0 && text->GetText() == "Creating an Environment...") {
                    run.textAt = engine::MicrosToSeconds(Engine().Time().gameTime);
                }
                return run.result.has_value();
            },
            10));
    };

    Run first;
    open(first);
    // Comparing the optional with true fails both for a reported false and for a callback that
    // never came.
    ASSERT_EQ(first.result, true) << LogText();
    ASSERT_NE(story->Items(), nullptr);
    ASSERT_NE(story->CurrentSeriesInfo().StoryGO(), nullptr);

    // Any new request of these now fails, so a second opening that asked for them would fail.
    Loader().FailAddress(LighthouseItems);
    Loader().FailAddress("stories/lighthouse/s1e1.json");
    Run second;
    open(second);
    EXPECT_EQ(second.result, true);
    // The pauses are kept even when nothing has to be requested: 0.5 s until the line shows and
    // 1.0 s after it, so about 1.5 s in all. The first opening is not timed, as it includes real
    // loading.
    EXPECT_NEAR(second.textAt - second.startedAt, 0.5, 0.05);
    EXPECT_NEAR(second.doneAt - second.textAt, 1.0, 0.05);
}

}  // namespace
}  // namespace shell_test

namespace shell_test {
namespace {

constexpr const char* FixtureItems = R"({"format": 1,
  "characterSkins": [{"skinName": "Mira", "skinID": "mira",
                      "emotions": [{"emotion": "Normal", "sprite": "art/mira.svg"}]}],
  "items": [{"itemName": "Coat", "itemType": "Dress", "itemID": "coat", "itemSprite": "art/coat.svg"},
            {"itemName": "Freckles", "itemType": "Makeup", "itemID": "freckles", "itemSprite": "art/f.svg"},
            {"itemName": "Braid", "itemType": "Hair", "itemID": "braid", "itemSprite": "art/b.svg"}]})";

// The "variable" entries in the commands refer to keys in the "variables" list, so the names must
// match. StoryLoadedCommand stands before the dialogue, so the chapter can report loaded without
// anyone tapping through its text.
constexpr const char* FixtureChapter = R"({
  "format": 1, "name": "s1e1", "startBlock": "Start",
  "variables": [{"key": "courage", "type": "integer", "value": 1},
                {"key": "heroName", "type": "text", "value": "Mira"}],
  "characters": [{"id": "heroine", "name": "Mira"}],
  "blocks": [{"name": "Start", "commands": [
      {"type": "WaitForLoadedCommand"},
      {"type": "SetStatsCommand", "characterName": {"variable": "heroName"}, "stats": [
        {"name": "Courage", "value": {"variable": "courage"}, "sendToNextStory": true}]},
      {"type": "StoryLoadedCommand"},
      {"type": "SayMiddleDialogCommand", "header": "Narrator", "text": "The lamp is lit."}]}]})";

// Gives both flow tests the same start: chapter files written first, then a boot to the menu, then
// the first catalogue story picked. A failed ASSERT in one of the helpers leaves only that helper,
// and the calling test carries on.
class StoryFlowTest : public ShellTest {
protected:
    void SetUp() override {
        WriteContent(LighthouseItems, FixtureItems);
        WriteContent("stories/lighthouse/s1e1.json", FixtureChapter);
        BootToMenu();
        story = Manager().StoriesList()->StoryInfos()[0];
    }
    // Opens the lighthouse's first chapter from its preview page and waits until it plays.
    void OpenFirstChapter() {
        auto& page = *Menu().storyPreviewPage;
        page.Show(story);
        page.cardPlayButton->Press();
        auto& ui = *Manager().UIController();
        // The waits follow the order of the opening: the story object appears, the chapter reports
        // loaded, and then the loading screen goes. Between the first two the screen must still
        // cover everything, which the checks below rely on.
        ASSERT_TRUE(FramesUntil([] { return GameManager::Story() != nullptr; }, 15)) << LogText();
        EXPECT_TRUE(ui.storyTransitionScreen->IsShown());
        EXPECT_FALSE(ui.baseUI->ActiveSelf()) << "the menus are hidden while a story is open";
        ASSERT_TRUE(FramesUntil([] { return talebound::StoryController::IsLoaded(); }, 10));
        ASSERT_TRUE(FramesUntil([&] { return !ui.storyTransitionScreen->IsShown(); }, 10))
            << "the loading screen goes 3 s after the chapter reports loaded";
        // A player cannot tap while the transition covers the screen.
        ASSERT_TRUE(
            FramesUntil([] { return !engine::ui::SceneTransition::Instance()->IsRunning(); }, 5));
    }
    // Runs until the menu shows again with the logo gone.
    void BackOnTheMenu() {
        auto& ui = *Manager().UIController();
        ASSERT_TRUE(FramesUntil(
            [&] {
                // All three must hold in the same frame, since an active menu may still be covered
                // by the logo.
                return GameManager::Story() == nullptr && ui.baseUI->ActiveSelf() &&
                       !ui.transitionLogo->IsShown();
            },
            15));
        EXPECT_TRUE(Menu().storyPreviewPage->IsShown()) << "the last story's page is open";
    }
    // Shares the entry held in the manager's list, so progress made by the game can be read here
    // without fetching it again.
    std::shared_ptr<talebound::StoryDataInfo> story;
};

TEST_F(StoryFlowTest, AFinishedChapterAdvancesTheSeriesAndReturnsToTheMenu) {
    OpenFirstChapter();
    EXPECT_EQ(Engine().ActiveSceneIndex(), 1);
    EXPECT_TRUE(story->Unlocked());
    // Ends the chapter directly, without tapping through the dialogue, so the test covers what
    // follows an ending and not the playing.
    GameManager::Story()->CompleteStory();
    BackOnTheMenu();
    // Series counts from zero: 1 is the second chapter, which the page shows as "Chapter 2 of 2".
    EXPECT_EQ(story->GetStoryDataHandler()->Series(), 1);
    // Unlocked answers for the current chapter, so moving on to the next one turns it false.
    EXPECT_FALSE(story->Unlocked()) << "the next chapter is locked again";
    EXPECT_EQ(Menu().storyPreviewPage->seriaNum->GetText(), "· Chapter 2 of 2");
}

TEST_F(StoryFlowTest, LeavingThroughTheStoryMenuDoesNotAdvance) {
    OpenFirstChapter();
    // Takes the other way out of the same open chapter, so the differences from the test above
    // come from ExitStory alone.
    GameManager::Story()->ExitStory();
    BackOnTheMenu();
    EXPECT_EQ(story->GetStoryDataHandler()->Series(), 0);
    EXPECT_TRUE(story->Unlocked()) << "the opened chapter stays opened";
    EXPECT_EQ(Menu().storyPreviewPage->seriaNum->GetText(), "· Chapter 1 of 2");
    // The chapter is still unlocked, so the page offers the free button for playing it again.
    EXPECT_TRUE(Menu().storyPreviewPage->freePlayButton->GetNode().ActiveInHierarchy());
}

}  // namespace
}  // namespace shell_test
