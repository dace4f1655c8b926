/*
 * Drives portraits, music and the flowchart commands for both through simulated time and checks
 * the state after each step. The direct tests call a stage or music player, advance the harness
 * clock to the middle of a fade or move, then past its end. Mid-way checks allow a tolerance,
 * while end checks want the exact target. The command tests load a small chapter, run its Start
 * block and use the integer variable "path" as a marker that shows when a waiting command let the
 * next one run.
 */
#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/flow/Block.h"
#include "engine/flow/Flowchart.h"
#include "engine/flow/MusicPlayer.h"
#include "engine/flow/Stage.h"
#include "tests/engine/flow/FlowTestChapters.h"
#include "tests/support/EngineHarness.h"

namespace engine::flow {
namespace {

// Gives each test a fresh stage and one character whose two portraits are listed in a known order,
// calm first. The clock has already moved 0.04 s when a test body starts.
class StageTest : public testing_support::EngineTest {
protected:
    StageTest() {
        stage = &engine().CreateRoot("stage").AddComponent<Stage>();
        mira.id = "mira";
        mira.portraits = {{"calm", "art/calm.svg"}, {"smile", "art/smile.svg"}};
        Advance(0.04);
    }
    Stage* stage;
    Character mira;
};

TEST_F(StageTest, ShowFadesInAtTheDefaultPositionWithTheFirstPortrait) {
    PortraitChange change;
    change.fadeDuration = 0.5;
    // No position or portrait is named, so the stage falls back to "center" and to the first entry
    // in the portrait list, "calm".
    stage->Show(mira, change);
    ASSERT_TRUE(mira.state.holder);
    EXPECT_TRUE(mira.state.onScreen);
    EXPECT_EQ(mira.state.position, "center");
    EXPECT_EQ(mira.state.portrait, "calm");
    // A quarter second is half of the 0.5 s fade, so alpha should be near 0.5. The next step
    // brings the total to 0.55 s, past the end, where alpha must be exactly 1 and the animation
    // over.
    Advance(0.25);
    EXPECT_NEAR(mira.state.alpha, 0.5f, 0.07f);
    Advance(0.3);
    EXPECT_FLOAT_EQ(mira.state.alpha, 1.0f);
    auto* portrait = mira.state.holder->GetComponent<PortraitObject>();
    ASSERT_NE(portrait, nullptr);
    EXPECT_EQ(portrait->image, "art/calm.svg");
    EXPECT_FLOAT_EQ(portrait->alpha, 1.0f);
    EXPECT_FALSE(stage->IsAnimating(mira));
}

TEST_F(StageTest, MovesBetweenPositionsOverTimeAndHidesAfterTheFade) {
    PortraitChange show;
    show.portrait = "smile";
    show.fromPosition = "left";
    show.toPosition = "right";
    // With move set, the character starts at the x of "left", -300, and travels 600 units in one
    // second to "right" at 300. Half way it is near 0, and the tolerance of 25 units equals about
    // 0.04 s of travel at even speed.
    show.move = true;
    show.moveDuration = 1.0;
    show.fade = false;
    stage->Show(mira, show);
    EXPECT_FLOAT_EQ(mira.state.anchoredPosition.x, -300);
    Advance(0.5);
    EXPECT_NEAR(mira.state.anchoredPosition.x, 0, 25);
    Advance(0.6);
    EXPECT_FLOAT_EQ(mira.state.anchoredPosition.x, 300);
    // The state and the node's own rectangle must agree, since the state alone would not show that
    // the portrait really moved.
    EXPECT_FLOAT_EQ(mira.state.holder->Rect().anchoredPosition.x, 300);
    EXPECT_EQ(mira.state.portrait, "smile");

    PortraitChange hide;
    hide.fadeDuration = 0.2;
    stage->Hide(mira, hide);
    // Hiding keeps the character on screen while the fade runs. Only after 0.3 s, past the 0.2 s
    // fade, does it leave the stage's list.
    EXPECT_TRUE(mira.state.onScreen);
    Advance(0.3);
    EXPECT_FALSE(mira.state.onScreen);
    EXPECT_FLOAT_EQ(mira.state.alpha, 0.0f);
    EXPECT_TRUE(stage->CharactersOnStage().empty());
}

// A stage that draws one character itself, as the game does for its heroine.
class OwnDrawingStage : public Stage {
public:
    void CreatePortraitObject(Character& character, double fade) override {
        // Returning without calling the base leaves this character with no holder, which the test
        // below checks. Other characters get the usual portrait object.
        if (character.id == "mira") {
            ++skipped;
            return;
        }
        Stage::CreatePortraitObject(character, fade);
    }
    void ApplyPortrait(Character& character) override {
        // Alpha is noted before the base draws. The field starts at -1, a value no fade gives, so
        // reading 1.0 later proves that this override was called.
        lastAlpha = character.state.alpha;
        Stage::ApplyPortrait(character);
    }
    int skipped = 0;
    float lastAlpha = -1;
};

TEST(StageOverride, ADerivedStageDecidesHowPortraitsAreMadeAndDrawn) {
    testing_support::EngineHarness harness;
    auto& stage = harness.Engine().CreateRoot("stage").AddComponent<OwnDrawingStage>();
    Character mira{"mira", "Mira", Color::White(), {{"calm", "a.svg"}}, {}};
    Character keeper{"keeper", "Keeper", Color::White(), {{"neutral", "k.svg"}}, {}};
    PortraitChange instant;
    instant.fade = false;
    stage.Show(mira, instant);
    stage.Show(keeper, instant);
    EXPECT_EQ(stage.skipped, 1);
    EXPECT_FALSE(mira.state.holder);
    EXPECT_TRUE(keeper.state.holder);
    EXPECT_FLOAT_EQ(stage.lastAlpha, 1.0f);
    // Both characters count as on stage, although one of them never got a holder: presence does
    // not depend on the portrait object.
    EXPECT_EQ(stage.CharactersOnStage().size(), 2u);
}

// Stands in for a real audio device and keeps what the music player asked of it. The -1 starting
// values differ from any volume or start time used here, so a call that never came cannot pass as
// one that did.
class RecordingOutput : public MusicOutput {
public:
    void Play(const std::string& clip, bool loop, double at) override {
        played.push_back(clip);
        looping = loop;
        startAt = at;
    }
    void Stop() override { ++stops; }
    void SetVolume(float v) override { volume = v; }
    std::vector<std::string> played;
    bool looping = false;
    double startAt = -1;
    int stops = 0;
    float volume = -1;
};

TEST(Music, FadesInFromTheStartAndFadesItsVolume) {
    testing_support::EngineHarness harness;
    RecordingOutput output;
    MusicPlayer& music = MusicPlayer::For(harness.Engine());
    music.SetOutput(&output);
    // The fade in takes 2 s and playback starts at 0. The output is told volume 0 at once, reaches
    // about 0.5 after 1 s, and stands at 1 after 2.1 s.
    music.PlayMusic("audio/theme.ogg", true, 2.0, 0.0);
    EXPECT_EQ(output.played, std::vector<std::string>{"audio/theme.ogg"});
    EXPECT_TRUE(output.looping);
    EXPECT_FLOAT_EQ(output.volume, 0.0f);
    harness.Advance(1.0);
    EXPECT_NEAR(output.volume, 0.5f, 0.02f);
    harness.Advance(1.1);
    EXPECT_FLOAT_EQ(output.volume, 1.0f);
    // The same clip again does not restart it.
    music.PlayMusic("audio/theme.ogg", true, 2.0, 0.0);
    EXPECT_EQ(output.played.size(), 1u);

    bool faded = false;
    // The callback must fire when the fade ends, not when it is requested: it is still unset at
    // 0.25 s of 0.5 s and set at 0.55 s.
    music.SetAudioVolume(0.0f, 0.5, [&] { faded = true; });
    harness.Advance(0.25);
    EXPECT_NEAR(output.volume, 0.5f, 0.07f);
    EXPECT_FALSE(faded);
    harness.Advance(0.3);
    EXPECT_FLOAT_EQ(output.volume, 0.0f);
    EXPECT_TRUE(faded);
    // A duration of 0 sets the volume within the call, so no time is advanced before the check.
    music.SetAudioVolume(1.0f, 0);
    EXPECT_FLOAT_EQ(output.volume, 1.0f);
    music.StopMusic();
    EXPECT_EQ(output.stops, 1);
    EXPECT_FALSE(music.IsPlaying());
}

TEST(Music, TheVolumeCommandCanWaitForItsFade) {
    testing_support::EngineHarness harness;
    auto& flowchart = harness.Engine().CreateRoot("chapter").AddComponent<Flowchart>();
    // With automatic start off, the block runs only when ExecuteBlock is called, which gives the
    // waits below a known starting time.
    flowchart.autoStart = false;
    ASSERT_TRUE(flowchart
                    .LoadText(flow_test::Chapter(R"({"name": "Start", "commands": [
        {"type": "PlayMusic", "clip": "audio/a.ogg"},
        {"type": "SetMusicVolume", "volume": 0.2, "fadeDuration": 1.0, "waitUntilFinished": true},
        {"type": "SetVariable", "variable": "path", "value": 1},
        {"type": "StopMusic"}]})"))
                    .Clean());
    flowchart.ExecuteBlock("Start");
    MusicPlayer& music = MusicPlayer::For(harness.Engine());
    EXPECT_EQ(music.CurrentClip(), "audio/a.ogg");
    // At 0.5 s the one-second volume fade still holds the block, so path is 0. At 1.1 s the fade
    // is over, and both remaining commands have run: path is 1 and the music has stopped, with the
    // volume still at 0.2.
    harness.Advance(0.5);
    EXPECT_EQ(flowchart.GetIntegerVariable("path"), 0);
    harness.Advance(0.6);
    EXPECT_EQ(flowchart.GetIntegerVariable("path"), 1);
    EXPECT_FLOAT_EQ(music.Volume(), 0.2f);
    EXPECT_FALSE(music.IsPlaying());
}

TEST(StageCommands, PortraitCommandsWaitForTheirMoveWhenAsked) {
    testing_support::EngineHarness harness;
    auto& root = harness.Engine().CreateRoot("chapter");
    auto& stage = root.AddChild("stage").AddComponent<Stage>();
    auto& flowchart = root.AddComponent<Flowchart>();
    flowchart.autoStart = false;
    ASSERT_TRUE(flowchart
                    .LoadText(flow_test::Chapter(R"({"name": "Start", "commands": [
        {"type": "SetBackground", "image": "art/bg.svg"},
        {"type": "Portrait", "character": "mira", "toPosition": "far", "fade": false},
        {"type": "Portrait", "character": "mira", "display": "move", "toPosition": "left", "moveDuration": 1.0, "waitUntilFinished": true},
        {"type": "SetVariable", "variable": "path", "value": 1},
        {"type": "Portrait", "character": "mira", "display": "fade", "alpha": 0.25, "fadeDuration": 0}]})",
                                                 R"("stage": {"positions": {"far": [900, 10]}},)"))
                    .Clean());
    harness.Advance(0.04);
    flowchart.ExecuteBlock("Start");
    Character& mira = *flowchart.FindCharacter("mira");
    EXPECT_EQ(stage.Background(), "art/bg.svg");
    // The y of 10 comes from the chapter's own "far" position, and shows that the first Portrait
    // command took effect before the move to "left" began to advance.
    EXPECT_FLOAT_EQ(mira.state.anchoredPosition.y, 10);
    harness.Advance(0.5);
    EXPECT_EQ(flowchart.GetIntegerVariable("path"), 0);
    harness.Advance(0.6);
    EXPECT_EQ(flowchart.GetIntegerVariable("path"), 1);
    EXPECT_EQ(mira.state.position, "left");
    // The last command follows the wait and has a fade duration of 0, so its alpha is already in
    // place in the same check as the end of the move.
    EXPECT_FLOAT_EQ(mira.state.alpha, 0.25f);
}

}  // namespace
}  // namespace engine::flow
