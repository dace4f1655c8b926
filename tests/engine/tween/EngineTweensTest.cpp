/*
 * Checks tweens that are stepped by a real engine and aimed at nodes and components. Each test
 * creates roots, starts tweens on the engine's own manager and advances the harness, so that frame
 * timing, time scale and object destruction act on the tweens as they do in a running program.
 * Targets matter most: destroying a node or component has to end the tweens bound to it, even
 * those kept or paused.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/tween/EngineTweens.h"
#include "engine/tween/Tweens.h"
#include "tests/support/EngineHarness.h"

namespace engine {
namespace {

using testing_support::EngineTest;

// A component that owns a counter text, as the screens' counters do.
struct CounterWidget : Component {
    int shown = 0;
    int writes = 0;
};

class EngineTweensTest : public EngineTest {
protected:
    TweenManager& tweens() { return TweensOf(engine()); }
};

TEST_F(EngineTweensTest, TheEngineStepsItsTweensEveryFrame) {
    Node& node = engine().CreateRoot("panel");
    node.Rect().anchoredPosition = {0, -300};
    auto move = Tweens::MoveAnchored(tweens(), node, Vec2{0, 0}, 0.3).SetEase(Ease::Linear);
    EXPECT_EQ(&TweensOf(engine()), &CurrentTweens()) << "one manager per engine";
    Advance(0.1);
    // A third of the 0.3 s has passed on a linear ease, so -300 has risen by 100 to -200.
    EXPECT_NEAR(node.Rect().anchoredPosition.y, -200, 0.01);
    Advance(0.2);
    // The end is compared exactly: the last step must land on the end value, not near it.
    EXPECT_EQ(node.Rect().anchoredPosition, (Vec2{0, 0}));
    EXPECT_FALSE(move.IsActive());
}

TEST_F(EngineTweensTest, UnscaledTweensIgnoreTheTimeScale) {
    Node& node = engine().CreateRoot("counter");
    float scaledAlpha = 0, unscaledAlpha = 0;
    Tweens::Fade(
        tweens(), [&] { return scaledAlpha; }, [&](float a) { scaledAlpha = a; }, 1.0f, 1.0, &node)
        .SetEase(Ease::Linear);
    Tweens::Fade(
        tweens(), [&] { return unscaledAlpha; }, [&](float a) { unscaledAlpha = a; }, 1.0f, 1.0,
        &node)
        .SetEase(Ease::Linear)
        .SetTimeMode(TweenTime::Unscaled);
    // Both fades already exist, so the new scale must reach running tweens, not just those made
    // after it.
    engine().SetTimeScale(0);
    Advance(0.5);
    EXPECT_FLOAT_EQ(scaledAlpha, 0.0f);
    EXPECT_NEAR(unscaledAlpha, 0.5f, 1e-3);
    engine().SetTimeScale(0.5);
    Advance(0.5);
    // Half a second at scale 0.5 is 0.25 s of scaled time, while the unscaled fade has now had its
    // full 1.0 s.
    EXPECT_NEAR(scaledAlpha, 0.25f, 1e-3);
    EXPECT_FLOAT_EQ(unscaledAlpha, 1.0f);
}

TEST_F(EngineTweensTest, DestroyedNodeTakesItsTweensWithIt) {
    Node& root = engine().CreateRoot("menu");
    Node& child = root.AddChild("dialog");
    // Three states at the moment of destruction: running, running and kept, and paused and kept.
    // The last would not be stepped, so its end cannot depend on being played.
    auto size = Tweens::Size(tweens(), child, Vec2{600, 900}, 1.0);
    auto punch = Tweens::PunchScale(tweens(), child, Vec3{0.4f, 0.2f, 0}, 0.3).Keep();
    auto scale = Tweens::Scale(tweens(), child, Vec3{2, 2, 1}, 1.0).Keep().Pause();
    Advance(0.2);
    // Destroying the root takes the child with it, and the tweens are bound to the child.
    engine().Destroy(root);
    Advance(0.1);
    // The node is freed now: a write through any of these would be a use after free.
    EXPECT_FALSE(size.IsActive());
    EXPECT_FALSE(punch.IsActive());
    EXPECT_FALSE(scale.IsActive());
    // Kept tweens can normally be reused, so these handles are tried again; both calls must do
    // nothing.
    scale.Retarget(Vec3{1, 1, 1});
    punch.Restart();
    Advance(1.0);
    EXPECT_EQ(tweens().Count(), 0u);
}

TEST_F(EngineTweensTest, CounterOfADestroyedComponentStops) {
    Node& node = engine().CreateRoot("diamonds");
    auto& counter = node.AddComponent<CounterWidget>();
    counter.shown = 35;
    // The component, passed as the last argument, is the target; its address is also captured by
    // both lambdas, so the tween must not outlive it.
    auto count = Tweens::Count(
                     tweens(), [&counter] { return counter.shown; },
                     [&counter](int v) {
                         counter.shown = v;
                         ++counter.writes;
                     },
                     15, 0.5, &counter)
                     .Keep();
    Advance(0.5);
    EXPECT_EQ(counter.shown, 15);
    // Retarget plays the finished tween again from the current 15 towards 40, which works because
    // Keep held it after completion.
    count.Retarget(40);
    Advance(0.1);
    EXPECT_GT(counter.shown, 15);
    // Only the component goes, while its node stays alive, so the tween must follow its own target
    // and not the node.
    engine().Destroy(counter);
    Advance(0.5);
    EXPECT_FALSE(count.IsActive());
}

TEST_F(EngineTweensTest, PunchOfTheNodeScaleEndsAtTheScaleItStartedFrom) {
    Node& node = engine().CreateRoot("number");
    node.Rect().localScale = {1.5f, 1.5f, 1};
    auto punch = Tweens::PunchScale(tweens(), node, Vec3{0.4f, 0.2f, 0}, 0.3, 10, 1).Keep();
    Advance(0.1);
    EXPECT_NE(node.Rect().localScale, (Vec3{1.5f, 1.5f, 1}));
    // Restarted while the scale is displaced. Taking the current scale as the new base would make
    // the punch end at a wrong size, and the exact comparison at the end would catch it.
    punch.Restart();
    Advance(0.15);
    punch.Restart();
    Advance(0.5);
    EXPECT_EQ(node.Rect().localScale, (Vec3{1.5f, 1.5f, 1}));
}

TEST_F(EngineTweensTest, MoveWorldEndsAtTheCanvasPosition) {
    Node& root = engine().CreateRoot("canvas");
    root.Rect().Stretch();
    Node& panel = root.AddChild("panel");
    panel.Rect().anchoredPosition = {10, 20};
    Node& marker = root.AddChild("marker");
    marker.Rect().anchoredPosition = {-100, 250};
    Vec2 target = marker.WorldPosition();
    Tweens::MoveWorld(tweens(), panel, target, 0.3);
    Advance(0.4);
    EXPECT_NEAR(panel.WorldPosition().x, target.x, 0.01);
    EXPECT_NEAR(panel.WorldPosition().y, target.y, 0.01);
    // Panel and marker share a parent and differ only in anchored position, so meeting in the
    // world means the panel's anchored x becomes the marker's -100.
    EXPECT_NEAR(panel.Rect().anchoredPosition.x, -100, 0.01);
}

}  // namespace
}  // namespace engine
