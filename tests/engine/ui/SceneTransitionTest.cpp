/*
 * These tests take a SceneTransition through covering, the cut, the wait, uncovering and
 * completion by advancing the harness clock. Run accepts or refuses a request at once, and its two
 * callbacks fire later, while the clock advances. The tests record when they fire and how far the
 * screen is covered, then check refusals, paused game time, taps under the overlay and a scene
 * load during the cut.
 */
#include "engine/core/Time.h"
#include "engine/ui/SceneTransition.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace ui_test {
namespace {

using namespace engine::ui;

class SceneTransitionTest : public UiTest {
protected:
    SceneTransitionTest() {
        Node& root = engine().CreateRoot("Transition");
        // The cut can load a new scene. The transition's node has to outlive that load, or nothing
        // would be left to uncover the screen.
        root.SetSurvivesSceneLoad(true);
        transition = &root.AddComponent<SceneTransition>();
        // Covering takes 0.5 s and uncovering 0.25 s. With a wait of 0.2 s, a whole run lasts 0.95
        // s, well within the 3 s that most tests advance.
        settings.coverTime = 0.5;
        settings.uncoverTime = 0.25;
    }
    // Real time is used because transitions run on it even while game time stands still. The cast
    // is there because this method is const and the harness's clock is reached through a non-const
    // object.
    double Now() const {
        return engine::MicrosToSeconds(
            const_cast<SceneTransitionTest*>(this)->harness.Clock().RealSinceStart());
    }

    SceneTransition* transition = nullptr;
    TransitionSettings settings;
};

TEST_F(SceneTransitionTest, CoversCutsWaitsUncoversAndCompletesInOrder) {
    std::vector<std::pair<std::string, double>> events;
    double start = Now();
    float coverAtCut = -1;
    ASSERT_TRUE(transition->Run(
        &settings, 1.0,
        [&] {
            events.push_back({"cut", Now() - start});
            // The cover is read inside the callback, since it is back at 0 by the time Advance(3)
            // returns.
            coverAtCut = transition->Cover();
        },
        [&] {
            events.push_back({"complete", Now() - start});
        }));
    EXPECT_TRUE(transition->IsRunning());
    harness.Advance(0.25);
    // The range around one half is wide, so the test doesn't depend on the exact course of the
    // fade.
    EXPECT_GT(transition->Cover(), 0.3f);  // half-way through covering
    EXPECT_LT(transition->Cover(), 0.7f);
    harness.Advance(3);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].first, "cut");
    // Callbacks run on frames, so they come a little late: 1.5 / 30 allows 0.05 s here. The end,
    // expected at 1.75 s, is allowed 0.1 s because it follows several phases.
    EXPECT_NEAR(events[0].second, 0.5, 1.5 / 30);
    EXPECT_FLOAT_EQ(coverAtCut, 1);  // the screen is fully covered when the cut runs
    EXPECT_EQ(events[1].first, "complete");
    EXPECT_NEAR(events[1].second, 0.5 + 1.0 + 0.25, 3.0 / 30);
    EXPECT_FALSE(transition->IsRunning());
    EXPECT_FLOAT_EQ(transition->Cover(), 0);
    EXPECT_FALSE(transition->Overlay()->ActiveSelf());
}

TEST_F(SceneTransitionTest, RefusesWhileRunningAndWithoutSettings) {
    int cuts = 0, completes = 0, refusedActions = 0;
    ASSERT_TRUE(transition->Run(
        &settings, 0.1, [&] { ++cuts; }, [&] { ++completes; }));
    // After 0.1 s of the 0.5 s cover, the first run is still under way when the next two requests
    // come.
    harness.Advance(0.1);
    EXPECT_FALSE(transition->Run(
        &settings, 0, [&] { ++refusedActions; }, [&] { ++refusedActions; }));
    EXPECT_NE(harness.LogText().find("already running"), std::string::npos);
    // The first run is still going, yet this call must report the missing settings.
    EXPECT_FALSE(transition->Run(
        nullptr, 0, [&] { ++refusedActions; }, [&] { ++refusedActions; }));
    EXPECT_NE(harness.LogText().find("no transition settings"), std::string::npos);
    harness.Advance(3);
    EXPECT_EQ(cuts, 1);
    EXPECT_EQ(completes, 1);
    // A refused request must never run its callbacks, neither at once nor after the current run
    // ends.
    EXPECT_EQ(refusedActions, 0);
    // Once finished, a new request is taken.
    EXPECT_TRUE(transition->Run(
        &settings, 0, [&] { ++cuts; }, [&] { ++completes; }));
    harness.Advance(3);
    EXPECT_EQ(cuts, 2);
    EXPECT_EQ(completes, 2);
}

TEST_F(SceneTransitionTest, RunsInRealTimeWhileTheGameIsPaused) {
    engine::Time::SetTimeScale(0);
    bool completed = false;
    // The empty cut callback is allowed. The run takes 0.5 + 0.5 + 0.25 = 1.25 s, less than the 2
    // s advanced below.
    ASSERT_TRUE(transition->Run(&settings, 0.5, {}, [&] { completed = true; }));
    harness.Advance(2);
    EXPECT_TRUE(completed);
    EXPECT_EQ(engine().Time().gameTime, 0);  // game time stood still all along
}

TEST_F(SceneTransitionTest, TheOverlayIsOnTopAndSwallowsTapsWhileItRuns) {
    Node& root = Root("Screen");
    int clicks = 0;
    MakeButton(root, "Button", {0, 0, 1080, 1920}, &clicks);
    ASSERT_TRUE(transition->Run(&settings, 0.5, {}, {}));
    // At 0.3 s the screen is only partly covered, and the overlay must already take the taps.
    harness.Advance(0.3);
    Tap({500, 500});
    EXPECT_EQ(clicks, 0);
    // Even a root created later (a new scene's) stays under the overlay.
    Node& later = Root("LaterScene");
    MakeButton(later, "Button", {0, 0, 1080, 1920}, &clicks);
    Tap({500, 500});
    EXPECT_EQ(clicks, 0);
    harness.Frames(1);
    // Commands are drawn in order, so the last one is on top. It must be a rectangle over the
    // whole canvas, although "LaterScene" was created after the transition.
    auto& last = ui.Frame().Commands().back();
    EXPECT_EQ(last.kind, engine::DrawCommand::Kind::Rect);
    EXPECT_EQ(last.rect, (Rect{0, 0, 1080, 1920}));
    harness.Advance(3);
    Tap({500, 500});
    // Both buttons raise the same counter, so 1 means that the tap reached just one of them once
    // the overlay was gone.
    EXPECT_EQ(clicks, 1);
}

TEST_F(SceneTransitionTest, TheCutCanLoadASceneAndTheTransitionGoesOn) {
    int built = 0;
    engine().RegisterScene(1, "story", [&](engine::Engine& e) {
        ++built;
        e.CreateRoot("Story");
    });
    bool completed = false;
    // The load is asked for inside the transition's own callback, and the transition must still go
    // on to uncover and complete.
    ASSERT_TRUE(transition->Run(
        &settings, 0.2, [&] { engine().LoadScene(1); }, [&] { completed = true; }));
    harness.Advance(3);
    EXPECT_EQ(built, 1);
    EXPECT_TRUE(completed);
    EXPECT_NE(engine().Find("Story"), nullptr);
}

TEST_F(SceneTransitionTest, SettingsLoadFromTheEnginesFile) {
    auto loaded = TransitionSettings::Load("ui/engine/Transition.json");
    ASSERT_TRUE(loaded.Ok()) << loaded.Message();
    // Only the sign is checked, so the times in the file can be tuned without changing the test.
    EXPECT_GT(loaded->coverTime, 0);
    EXPECT_GT(loaded->uncoverTime, 0);
    EXPECT_FALSE(TransitionSettings::Load("ui/engine/missing.json").Ok());
}

}  // namespace
}  // namespace ui_test
