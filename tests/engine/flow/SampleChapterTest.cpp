/*
 * Plays the lighthouse sample chapter without a screen and compares every line it shows with a
 * fixed transcript. The helper loads the chapter into a harness, then alternates between running
 * the player to its next stop and making a choice, with engine frames passing in between. Two
 * tests take different routes to the end, and a third carries a saved history from one engine into
 * another and expects the same ending. The last one plays nothing: it reads the chapter's blocks
 * and checks that each builtin command occurs in them. A change to the sample's wording, prices or
 * menus therefore has to be matched in the transcripts here.
 */
#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/flow/Flowchart.h"
#include "engine/flow/MusicPlayer.h"
#include "engine/flow/SaveManager.h"
#include "engine/flow/ScriptedPlayer.h"
#include "engine/flow/Stage.h"
#include "engine/prefs/PreferenceStore.h"
#include "tests/support/EngineHarness.h"

namespace engine::flow {
namespace {

// Shared by both full routes, up to the first menu. Menu lines count from 1, and a locked option
// still takes a number.
const std::vector<std::string> kOpening = {
    "The harbour lights flicker as Mira steps off the ferry.",
    "Mira: I am finally here. The lighthouse is still lit.",
    "[saved: crossroads — At the harbour crossroads]",
    "Mira has 10 coins. Where to?",
    "  1. Climb to the lighthouse",
    "  2. Eat at the tavern (4 coins)",
    "  3. Take the ferry back (locked)",
};

// Plays the sample chapter in a harness, making the given choices (shown positions from 1).
class SamplePlay {
public:
    // Loads the chapter and lets one frame pass, but does not begin it. That is left to the test,
    // because a restored chapter is started by the load instead of by Begin.
    explicit SamplePlay(testing_support::EngineHarness& harness, double writingSpeed = 30)
        : _harness(harness), player(harness.Engine().CreateRoot("chapter"), writingSpeed) {
        auto report = player.GetFlowchart().LoadFile(testing_support::SourceDir() /
                                                     "assets/samples/lighthouse.json");
        EXPECT_TRUE(report.Clean());
        harness.Frames(1);
    }
    // The player gets a callback that advances the engine one frame, so waits and text writing
    // inside the chapter make progress while Run is still in progress.
    ScriptedPlayer::State Run() {
        return player.Run([this] { _harness.Frames(1); });
    }
    // Runs to the first stop, then makes each choice and runs on to the next one. With {2, 1} it
    // picks index 1 at the first menu and index 0 at the second, and returns the state reached
    // after that. The checks are EXPECT because ASSERT needs a function returning void.
    ScriptedPlayer::State Play(const std::vector<int>& choices) {
        auto state = Run();
        for (int choice : choices) {
            EXPECT_EQ(state, ScriptedPlayer::State::Choosing);
            EXPECT_TRUE(player.Choose(choice - 1));
            state = Run();
        }
        return state;
    }

    // Only a reference, so the harness has to be declared before the SamplePlay in a test and thus
    // be destroyed after it.
    testing_support::EngineHarness& _harness;
    ScriptedPlayer player;
};

// The first list is taken by value, so appending leaves the shared opening untouched.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Visiting the tavern costs 4 of the 10 coins and removes its option, so the second menu shows 6
// coins and the locked ferry moves up from 3 to 2. The crossroads save point is passed, and
// listed, twice.
TEST(SampleChapter, TheTavernPathReadsExactly) {
    testing_support::EngineHarness harness;
    harness.InstallStandardServices();
    SamplePlay play(harness);
    ASSERT_TRUE(play.player.Begin());
    EXPECT_EQ(play.Play({2, 1}), ScriptedPlayer::State::Ended);
    EXPECT_EQ(
        play.player.Lines(),
        Concat(kOpening, {
                             "> Eat at the tavern (4 coins)",
                             "Old Keeper: Sit down, stranger. The stew costs 4 coins.",
                             "Mira: Thank you! Now I can face the stairs.",
                             "[saved: crossroads — At the harbour crossroads]",
                             "Mira has 6 coins. Where to?",
                             "  1. Climb to the lighthouse",
                             "  2. Take the ferry back (locked)",
                             "> Climb to the lighthouse",
                             "The stairs wind up into the dark. The lamp hangs 42.5 metres up.",
                             "Warm and brave, Mira runs up the last steps.",
                             "[saved: lamp — In the lamp room]",
                             "Mira: The keeper's stew was the best part. 6 coins left.",
                             "The End.",
                         }));
    // What the chapter did besides its text.
    Flowchart& chart = play.player.GetFlowchart();
    EXPECT_EQ(chart.GetIntegerVariable("courage"), 3);
    EXPECT_FALSE(MusicPlayer::For(harness.Engine()).IsPlaying());
    EXPECT_FLOAT_EQ(MusicPlayer::For(harness.Engine()).Volume(), 0.5f);
    EXPECT_EQ(play.player.GetStage().Background(), "samples/art/harbour.svg");
    Character& mira = *chart.FindCharacter("mira");
    EXPECT_EQ(mira.state.position, "left");
    EXPECT_EQ(mira.state.portrait, "smile");
    EXPECT_FALSE(chart.FindCharacter("keeper")->state.onScreen);
}

// Skipping the tavern keeps all 10 coins and changes both the arrival line and Mira's last remark.
// The writing speed of 0 must not alter the text.
TEST(SampleChapter, TheDirectPathReadsExactly) {
    testing_support::EngineHarness harness;
    harness.InstallStandardServices();
    SamplePlay play(harness, 0);
    ASSERT_TRUE(play.player.Begin());
    EXPECT_EQ(play.Play({1}), ScriptedPlayer::State::Ended);
    EXPECT_EQ(
        play.player.Lines(),
        Concat(kOpening, {
                             "> Climb to the lighthouse",
                             "The stairs wind up into the dark. The lamp hangs 42.5 metres up.",
                             "Hungry and breathless, Mira reaches the top.",
                             "[saved: lamp — In the lamp room]",
                             "Mira: I should have eaten first. 10 coins left.",
                             "The End.",
                         }));
    // With the chapter ended there is no menu left to choose from, so a choice has to be refused.
    EXPECT_FALSE(play.player.Choose(2));
}

// The two engines exist one after the other, and only the history string passes between them.
// Whatever the second one knows about the first visit must come from that text.
TEST(SampleChapter, ASaveMidChapterRestoresIntoAFreshRuntimeAndReachesTheSameEnd) {
    std::string history;
    std::vector<std::string> straightEnd;
    {
        testing_support::EngineHarness harness;
        harness.InstallStandardServices();
        SamplePlay play(harness);
        ASSERT_TRUE(play.player.Begin());
        // Eat at the tavern; back at the crossroads, the second save point has just passed.
        ASSERT_EQ(play.Play({2}), ScriptedPlayer::State::Choosing);
        SaveManager::For(harness.Engine()).Save("locsample_0");
        history = harness.Engine().Service<PreferenceStore>().GetString("locsample_0");
        // Marks where the transcript stood at the save, so that only lines shown afterwards are
        // kept for comparison.
        size_t before = play.player.Lines().size();
        ASSERT_EQ(play.Play({1}), ScriptedPlayer::State::Ended);
        straightEnd.assign(play.player.Lines().begin() + static_cast<long>(before),
                           play.player.Lines().end());
    }
    ASSERT_FALSE(history.empty());

    testing_support::EngineHarness harness;
    harness.InstallStandardServices();
    ASSERT_TRUE(harness.Engine().Service<PreferenceStore>().SetString("locsample_0", history).Ok());
    // Begin is not called on this player; the load below sets the chapter going.
    SamplePlay play(harness);
    std::vector<std::string> restoredKeys;
    auto loaded =
        SaveManager::For(harness.Engine()).OnSavePointLoaded.Subscribe([&](const std::string& key) {
            restoredKeys.push_back(key);
        });
    bool calledBack = false;
    // The load takes effect on the next update, hence the frame after it. Its callback reports
    // that there was nothing to restore, so here it must stay silent.
    SaveManager::For(harness.Engine()).Load("locsample_0", [&](bool) { calledBack = true; });
    harness.Frames(1);
    EXPECT_FALSE(calledBack);
    EXPECT_EQ(restoredKeys, std::vector<std::string>{"crossroads"});
    // Both passes of the crossroads are in the history, yet only the latest is restored, which is
    // why the signal came once.
    EXPECT_EQ(SaveManager::For(harness.Engine()).NumSavePoints(), 2);
    ASSERT_EQ(play.Run(), ScriptedPlayer::State::Choosing);
    // Resumed after the save point: the opening is not told again, the tavern stays visited.
    EXPECT_EQ(play.player.Lines(), (std::vector<std::string>{
                                       "Mira has 6 coins. Where to?",
                                       "  1. Climb to the lighthouse",
                                       "  2. Take the ferry back (locked)",
                                   }));
    size_t before = play.player.Lines().size();
    ASSERT_EQ(play.Play({1}), ScriptedPlayer::State::Ended);
    std::vector<std::string> restoredEnd(play.player.Lines().begin() + static_cast<long>(before),
                                         play.player.Lines().end());
    EXPECT_EQ(restoredEnd, straightEnd);
    EXPECT_EQ(play.player.GetFlowchart().GetIntegerVariable("courage"), 3);
}

}  // namespace
}  // namespace engine::flow

#include <set>

#include "engine/flow/Block.h"
#include "engine/flow/CommandRegistry.h"

namespace engine::flow {
namespace {

// Needs no engine, since the chart is only loaded and its commands listed, not executed.
TEST(SampleChapter, UsesEveryCommandOfTheRuntime) {
    Flowchart chart;
    ASSERT_TRUE(
        chart.LoadFile(testing_support::SourceDir() / "assets/samples/lighthouse.json").Clean());
    std::set<std::string> used;
    for (const auto& block : chart.Blocks()) {
        for (const auto& command : block->Commands()) {
            used.insert(command->TypeName());
        }
    }
    int builtins = 0;
    const CommandRegistry& registry = CommandRegistry::Builtins();
    for (const CommandInfo* info : registry.List()) {
        // The registry's list is filtered, so a command registered from elsewhere does not have to
        // appear in the sample.
        if (registry.IsBuiltin(info->typeName)) {
            ++builtins;
            EXPECT_TRUE(used.count(info->typeName))
                << info->typeName << " is not used by the sample chapter";
        }
    }
    // Pins the number of builtins, which also keeps the loop from passing on an empty list. A new
    // builtin needs a place in the sample chapter and a higher number here.
    EXPECT_EQ(builtins, 18);
}

}  // namespace
}  // namespace engine::flow
