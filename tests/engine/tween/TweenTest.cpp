/*
 * Drives tweens with hand-made time and compares what their setters wrote with values worked out
 * beforehand. The tests build a local TweenManager, make tweens whose getter and setter reach
 * local variables, and move them on with Step or Update, so results depend on the given
 * microseconds and not on a clock. A tween reads its start through the getter, and the manager
 * drops it on completion unless it was kept. Handles can outlive their tween and then report
 * themselves inactive.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "TweenTestSupport.h"
#include "engine/tween/TweenManager.h"

namespace engine {
namespace {

using tweentest::Journal;
using tweentest::Probe;
using tweentest::Step;

TEST(TweenTest, ValueFollowsTheEaseAtEachTime) {
    struct Case {
        Ease ease;
        double at;
        float expected;
    };
    // 0 → 10 over 1 s.
    const std::vector<Case> cases = {
        {Ease::Linear, 0.25, 2.5f},  {Ease::Linear, 0.5, 5.0f},        {Ease::Linear, 1.0, 10.0f},
        {Ease::OutQuad, 0.5, 7.5f},  {Ease::InQuad, 0.5, 2.5f},        {Ease::OutCubic, 0.5, 8.75f},
        {Ease::OutQuad, 3.0, 10.0f}, {Ease::InOutCubic, 0.25, 0.625f},
    };
    for (const Case& c : cases) {
        TweenManager tweens;
        Probe probe;
        tweens.To<float>(probe.Getter(), probe.Setter(), 10.0f, 1.0).SetEase(c.ease);
        Step(tweens, c.at);
        EXPECT_NEAR(probe.value, c.expected, 1e-4) << EaseName(c.ease) << " at " << c.at;
    }
}

TEST(TweenTest, FrameSizeDoesNotChangeWhereTheValueLands) {
    // Step shortens its last frame, so each size adds up to exactly 1.4 s: 33,333 µs makes 42
    // whole frames and one of 14 µs, 700,000 µs just two. At 1.4 s of 2 s the value is 7; a tween
    // that lost part of a frame would drift with the frame size.
    for (Micros frame : {Micros{1'000}, Micros{33'333}, Micros{100'000}, Micros{700'000}}) {
        TweenManager tweens;
        Probe probe;
        tweens.To<float>(probe.Getter(), probe.Setter(), 10.0f, 2.0).SetEase(Ease::Linear);
        Step(tweens, 1.4, frame);
        EXPECT_NEAR(probe.value, 7.0f, 1e-4) << "frame " << frame;
    }
}

TEST(TweenTest, StartValueIsReadWhenTheDelayEndsNotWhenMade) {
    TweenManager tweens;
    Probe probe;
    tweens.To<float>(probe.Getter(), probe.Setter(), 10.0f, 1.0)
        .SetEase(Ease::Linear)
        .SetDelay(0.5);
    // Neither 0, the value when the tween was made, nor this 4 may become the start. From 0 the
    // final check would see 5, from 4 it would see 7.
    probe.value = 4;
    Step(tweens, 0.49);
    EXPECT_EQ(probe.writes, 0) << "nothing is written during the delay";
    probe.value = 6;
    Step(tweens, 0.51);
    EXPECT_NEAR(probe.value, 8.0f, 1e-4);  // halfway from 6 to 10
}

TEST(TweenTest, CallbacksRunOnceEachInOrder) {
    TweenManager tweens;
    Probe probe;
    Journal journal;
    int updates = 0;
    Tween tween = tweens.To<float>(probe.Getter(), probe.Setter(), 1.0f, 0.1)
                      .OnStart(journal.Note("start"))
                      .OnUpdate([&] { ++updates; })
                      .OnStepComplete(journal.Note("step"))
                      .OnComplete(journal.Note("complete"));
    // The tween lasts 0.1 s but is stepped for 0.5 s, so the 40 frames after its end would show a
    // callback that fires again. The count of ten updates also means that the completing frame
    // still reports one.
    Step(tweens, 0.5);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"start", "step", "complete"}));
    EXPECT_EQ(updates, 10);  // ten frames of 10 ms
    EXPECT_FALSE(tween.IsActive()) << "a finished tween is killed unless kept";
    EXPECT_EQ(tweens.Count(), 0u);
}

TEST(TweenTest, KeptTweenStaysCompleteAndActive) {
    TweenManager tweens;
    Probe probe;
    Tween tween = tweens.To<float>(probe.Getter(), probe.Setter(), 1.0f, 0.1).Keep();
    Step(tweens, 0.5);
    EXPECT_TRUE(tween.IsActive());
    EXPECT_TRUE(tween.IsComplete());
    EXPECT_FALSE(tween.IsPlaying());
    EXPECT_EQ(tweens.Count(), 1u);
    EXPECT_EQ(tweens.PlayingCount(), 0u);
}

TEST(TweenTest, KillStopsWhereItIsWithoutCompleting) {
    TweenManager tweens;
    Probe probe;
    bool completed = false;
    Tween tween = tweens.To<float>(probe.Getter(), probe.Setter(), 10.0f, 1.0)
                      .SetEase(Ease::Linear)
                      .OnComplete([&] { completed = true; });
    Step(tweens, 0.3);
    tween.Kill();
    // Taken after Kill, so the later comparison catches even a write that repeats the same value.
    // The following 2 s are longer than the 0.7 s that were left, so a tween still running would
    // reach 10 and call OnComplete.
    int writes = probe.writes;
    Step(tweens, 2.0);
    EXPECT_NEAR(probe.value, 3.0f, 1e-4);
    EXPECT_EQ(probe.writes, writes);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(tweens.Count(), 0u);
}

TEST(TweenTest, CompleteJumpsToTheEndAndCallsOnCompleteOnce) {
    struct Case {
        int loops;
        LoopType type;
        WhenComplete when;
        float expected;
    };
    const std::vector<Case> cases = {
        {1, LoopType::Restart, WhenComplete::Kill, 10.0f},
        {2, LoopType::Yoyo, WhenComplete::Kill, 0.0f},  // a yoyo of two loops ends where it began
        {3, LoopType::Restart, WhenComplete::Keep, 10.0f},
        {-1, LoopType::Restart, WhenComplete::Keep, 10.0f},  // endless: ends its current loop
    };
    for (const Case& c : cases) {
        TweenManager tweens;
        Probe probe;
        int completed = 0;
        Tween tween = tweens.To<float>(probe.Getter(), probe.Setter(), 10.0f, 1.0)
                          .SetLoops(c.loops, c.type)
                          .SetWhenComplete(c.when)
                          .OnComplete([&] { ++completed; });
        Step(tweens, 0.2);
        tween.Complete();
        EXPECT_FLOAT_EQ(probe.value, c.expected) << "loops " << c.loops;
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(tween.IsActive(), c.when == WhenComplete::Keep);
        // The second call meets a dead handle in the Kill cases and an already complete tween in
        // the Keep cases. Neither may raise the count or move the value, and the endless tween
        // must not begin another loop in the next 2 s.
        tween.Complete();
        Step(tweens, 2.0);
        EXPECT_EQ(completed, 1) << "loops " << c.loops;
        EXPECT_FLOAT_EQ(probe.value, c.expected);
    }
}

TEST(TweenTest, PausedTweenHoldsAndResumesWhereItStopped) {
    TweenManager tweens;
    Probe probe;
    Tween tween =
        tweens.To<float>(probe.Getter(), probe.Setter(), 10.0f, 1.0).SetEase(Ease::Linear);
    Step(tweens, 0.4);
    tween.Pause();
    EXPECT_FALSE(tween.IsPlaying());
    Step(tweens, 5.0);
    EXPECT_NEAR(probe.value, 4.0f, 1e-4);
    EXPECT_TRUE(tween.IsActive());
    tween.Play();
    Step(tweens, 0.3);
    EXPECT_NEAR(probe.value, 7.0f, 1e-4);
}

TEST(TweenTest, EachTweenTakesTheDeltaOfItsTimeMode) {
    TweenManager tweens;
    Probe scaled, unscaled;
    tweens.To<float>(scaled.Getter(), scaled.Setter(), 1.0f, 1.0).SetEase(Ease::Linear);
    tweens.To<float>(unscaled.Getter(), unscaled.Setter(), 1.0f, 1.0)
        .SetEase(Ease::Linear)
        .SetTimeMode(TweenTime::Unscaled);
    // Game time stopped (time scale 0) for half a second, then slowed to a half for 0.2 s.
    for (int i = 0; i < 50; ++i) {
        tweens.Update(0, 10'000);
    }
    for (int i = 0; i < 20; ++i) {
        tweens.Update(5'000, 10'000);
    }
    // The first loop adds nothing to game time and 50 × 10 ms = 0.5 s to unscaled time, the second
    // 20 × 5 ms = 0.1 s and 20 × 10 ms = 0.2 s. That makes 0.1 s against 0.7 s, and with an end
    // value of 1 the seconds are the values.
    EXPECT_NEAR(scaled.value, 0.1f, 1e-4);
    EXPECT_NEAR(unscaled.value, 0.7f, 1e-4);
}

// Every second yoyo loop runs backwards: at 11.25 s eleven loops are done, and the twelfth goes
// back from 10 and stands at 7.5 after a quarter. A finished tween rests where its last loop
// ended, so two Restart loops stop at 10 and not at 0. A loop count of 0 behaves as 1.
TEST(TweenTest, LoopsRestartOrGoBackAndForth) {
    struct Case {
        int loops;
        LoopType type;
        double at;
        float expected;
        int completedLoops;
        bool active;
    };
    // 0 → 10 over 1 s, linear.
    const std::vector<Case> cases = {
        {2, LoopType::Restart, 1.5, 5.0f, 1, true},
        {2, LoopType::Restart, 1.25, 2.5f, 1, true},
        {2, LoopType::Restart, 2.0, 10.0f, 2, false},
        {2, LoopType::Yoyo, 1.25, 7.5f, 1, true},
        {2, LoopType::Yoyo, 2.0, 0.0f, 2, false},
        {3, LoopType::Yoyo, 2.25, 2.5f, 2, true},
        {3, LoopType::Yoyo, 9.0, 10.0f, 3, false},
        {-1, LoopType::Restart, 10.25, 2.5f, 10, true},
        {-1, LoopType::Yoyo, 11.25, 7.5f, 11, true},
        {0, LoopType::Restart, 1.5, 10.0f, 1, false},
    };
    for (const Case& c : cases) {
        // The loop length is no multiple of 370 ms, so a loop can end inside a frame. The third
        // such frame runs from 0.74 s to 1.11 s; it must report one completed loop and carry the
        // other 0.11 s into the next.
        for (Micros frame : {Micros{10'000}, Micros{370'000}}) {
            TweenManager tweens;
            Probe probe;
            int steps = 0;
            Tween tween = tweens.To<float>(probe.Getter(), probe.Setter(), 10.0f, 1.0)
                              .SetEase(Ease::Linear)
                              .SetLoops(c.loops, c.type)
                              .OnStepComplete([&] { ++steps; });
            Step(tweens, c.at, frame);
            SCOPED_TRACE(::testing::Message()
                         << "loops " << c.loops << " at " << c.at << " frame " << frame);
            EXPECT_NEAR(probe.value, c.expected, 1e-4);
            EXPECT_EQ(steps, c.completedLoops);
            EXPECT_EQ(tween.IsActive(), c.active);
            if (c.active) {
                EXPECT_EQ(tween.CompletedLoops(), c.completedLoops);
            }
        }
    }
}

// The way back plays the same curve in reverse time instead of easing anew from 10 to 0. For
// OutQuad a quarter into the return this gives the value at 0.75 s, 9.375, where a fresh ease
// would already be at 5.625.
TEST(TweenTest, YoyoRetracesTheEasedPathBackwards) {
    for (Ease ease : {Ease::OutQuad, Ease::OutBack, Ease::InOutCubic}) {
        std::vector<float> forward, backward;
        TweenManager tweens;
        Probe probe;
        tweens.To<float>(probe.Getter(), probe.Setter(), 10.0f, 1.0)
            .SetEase(ease)
            .SetLoops(2, LoopType::Yoyo);
        for (int i = 0; i < 200; ++i) {
            tweens.Update(10'000, 10'000);
            (i < 100 ? forward : backward).push_back(probe.value);
        }
        // Frame i of the way back shows what frame 98 - i showed on the way out.
        for (int i = 0; i < 99; ++i) {
            // Sample i is taken after (i + 1) × 10 ms, so forward[98] is at 0.99 s and backward[0]
            // at 1.01 s, both one frame from the turn. The last backward sample lies at the very
            // start, which has no forward sample, and is checked on its own below.
            EXPECT_NEAR(backward[i], forward[98 - i], 1e-4) << EaseName(ease) << " frame " << i;
        }
        EXPECT_FLOAT_EQ(backward.back(), 0.0f);
    }
}

TEST(TweenTest, DelayComesOnceBeforeAllLoops) {
    TweenManager tweens;
    Probe probe;
    tweens.To<float>(probe.Getter(), probe.Setter(), 10.0f, 1.0)
        .SetEase(Ease::Linear)
        .SetDelay(0.5)
        .SetLoops(3, LoopType::Restart);
    Step(tweens, 1.75);  // 0.5 delay, one loop, a quarter of the second
    EXPECT_NEAR(probe.value, 2.5f, 1e-4);
    Step(tweens, 1.0);
    EXPECT_NEAR(probe.value, 2.5f, 1e-4) << "no delay between loops";
}

TEST(TweenTest, OneLongFrameCompletesEveryLoopItSpans) {
    TweenManager tweens;
    Probe probe;
    std::vector<float> atStepEnds;
    tweens.To<float>(probe.Getter(), probe.Setter(), 10.0f, 1.0)
        .SetEase(Ease::Linear)
        .SetLoops(5, LoopType::Yoyo)
        .OnStepComplete([&] { atStepEnds.push_back(probe.value); });
    // Update is called directly because Step would cut the time into 10 ms frames. Three loops end
    // at 10, 0 and 10, and each end value must be written before OnStepComplete runs, since the
    // callback reads the probe. The remaining 0.5 s is half of the fourth loop, which runs
    // backwards, hence 5.
    tweens.Update(3'500'000, 3'500'000);
    EXPECT_EQ(atStepEnds, (std::vector<float>{10, 0, 10}));
    EXPECT_NEAR(probe.value, 5.0f, 1e-4);
}

TEST(TweenTest, IntegerCountShowsEveryNumberOnTheWay) {
    TweenManager tweens;
    int shown = 35;
    std::vector<int> written;
    tweens
        .To<int>([&] { return shown; },
                 [&](int v) {
                     shown = v;
                     written.push_back(v);
                 },
                 15, 0.5)
        .SetEase(Ease::Linear);
    Step(tweens, 0.5, 33'333);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), 15);
    EXPECT_TRUE(std::is_sorted(written.rbegin(), written.rend())) << "counting down never goes up";
    std::set<int> seen(written.begin(), written.end());
    EXPECT_EQ(*seen.begin(), 15);
    EXPECT_LE(*seen.rbegin(), 35);
    // With a finer frame every whole number between appears.
    TweenManager fine;
    shown = 35;
    written.clear();
    fine.To<int>([&] { return shown; }, [&](int v) { written.push_back(shown = v); }, 15, 0.5)
        .SetEase(Ease::Linear);
    // A frame of 1 ms moves the count by 0.04, so no whole number can be jumped over. The 35 must
    // appear too, although the first frame already stands at 34.96.
    Step(fine, 0.5, 1'000);
    std::set<int> all(written.begin(), written.end());
    for (int n = 15; n <= 35; ++n) {
        EXPECT_TRUE(all.count(n)) << n;
    }
}

TEST(TweenTest, OtherValueTypesInterpolateEveryComponent) {
    TweenManager tweens;
    Vec2 position{0, 100};
    Vec3 scale{1, 1, 1};
    Color color{1, 0, 0, 0};
    tweens.To<Vec2>([&] { return position; }, [&](Vec2 v) { position = v; }, Vec2{50, 0}, 1.0)
        .SetEase(Ease::Linear);
    tweens.To<Vec3>([&] { return scale; }, [&](Vec3 v) { scale = v; }, Vec3{3, 0, 1}, 1.0)
        .SetEase(Ease::Linear);
    tweens.To<Color>([&] { return color; }, [&](Color v) { color = v; }, Color{0, 1, 0.5f, 1}, 1.0)
        .SetEase(Ease::Linear);
    Step(tweens, 0.5);
    EXPECT_NEAR(position.x, 25, 1e-3);
    EXPECT_NEAR(position.y, 50, 1e-3);
    EXPECT_NEAR(scale.x, 2, 1e-4);
    EXPECT_NEAR(scale.y, 0.5f, 1e-4);
    EXPECT_NEAR(scale.z, 1, 1e-4);
    EXPECT_NEAR(color.r, 0.5f, 1e-4);
    EXPECT_NEAR(color.g, 0.5f, 1e-4);
    EXPECT_NEAR(color.b, 0.25f, 1e-4);
    EXPECT_NEAR(color.a, 0.5f, 1e-4);
}

TEST(TweenTest, PausedReusableTweenIsRetargetedFromTheCurrentValue) {
    TweenManager tweens;
    Probe alpha;
    auto fade = tweens.To<float>(alpha.Getter(), alpha.Setter(), 1.0f, 0.5)
                    .SetEase(Ease::Linear)
                    .Keep()
                    .Pause();
    Step(tweens, 1.0);
    EXPECT_EQ(alpha.writes, 0) << "a paused tween writes nothing";

    alpha.value = 0.2f;
    // Retarget takes the probe's present value as the start and sets the paused tween going
    // without a call to Play. From 0.2 to 1.0, half of the 0.5 s gives 0.2 + 0.8 × 0.5 = 0.6.
    fade.Retarget(1.0f);
    Step(tweens, 0.25);
    EXPECT_NEAR(alpha.value, 0.6f, 1e-4);
    Step(tweens, 0.5);
    EXPECT_FLOAT_EQ(alpha.value, 1.0f);
    EXPECT_TRUE(fade.IsComplete());

    // Used again, the other way, from wherever it is now.
    fade.Retarget(0.0f);
    EXPECT_FLOAT_EQ(fade.StartValue(), 1.0f);
    Step(tweens, 0.25);
    EXPECT_NEAR(alpha.value, 0.5f, 1e-4);
    // Retargeted mid-way: it starts again from the half-faded value.
    fade.Retarget(1.0f);
    Step(tweens, 0.25);
    EXPECT_NEAR(alpha.value, 0.75f, 1e-4);
    Step(tweens, 0.25);
    EXPECT_FLOAT_EQ(alpha.value, 1.0f);
    EXPECT_TRUE(fade.IsActive());
}

// The elapsed share is kept when values change: the tween goes on at 0.5 and is at 0.75 after
// another 0.25 s. With a start of 4 and an end of 10 that is 4 + 6 × 0.5 = 7, then 4 + 6 × 0.75 =
// 8.5. Retarget, by contrast, starts the duration afresh.
TEST(TweenTest, ChangingValuesOfARunningTween) {
    struct Case {
        const char* name;
        std::function<void(ValueTween<float>&)> change;
        float expectedNow;    // right after the change, at 0.5 s of 1 s
        float expectedLater;  // after 0.25 s more
    };
    const std::vector<Case> cases = {
        {"end, keeping the start", [](auto& t) { t.ChangeEndValue(20.0f); }, 10.0f, 15.0f},
        // The start moves to 12.5 and the tween goes on at half way between it and 20.
        {"end, from the current value",
         [](auto& t) { t.ChangeEndValue(20.0f, StartValue::FromCurrent); }, 16.25f, 18.125f},
        {"start", [](auto& t) { t.ChangeStartValue(4.0f); }, 7.0f, 8.5f},
        {"both", [](auto& t) { t.ChangeValues(-10.0f, 10.0f); }, 0.0f, 5.0f},
    };
    for (const Case& c : cases) {
        TweenManager tweens;
        Probe probe;
        auto tween =
            tweens.To<float>(probe.Getter(), probe.Setter(), 10.0f, 1.0).SetEase(Ease::Linear);
        Step(tweens, 0.5);
        probe.value = 12.5f;  // moved by something else in between
        c.change(tween);
        EXPECT_NEAR(probe.value, c.expectedNow, 1e-4) << c.name;
        Step(tweens, 0.25);
        EXPECT_NEAR(probe.value, c.expectedLater, 1e-4) << c.name;
    }
}

TEST(TweenTest, RestartGoesBackToTheStartAndWaitsTheDelayAgain) {
    TweenManager tweens;
    Probe probe;
    int starts = 0, completes = 0;
    auto tween = tweens.To<float>(probe.Getter(), probe.Setter(), 10.0f, 1.0)
                     .SetEase(Ease::Linear)
                     .SetDelay(0.2)
                     .Keep()
                     .OnStart([&] { ++starts; })
                     .OnComplete([&] { ++completes; });
    Step(tweens, 1.6);
    EXPECT_FLOAT_EQ(probe.value, 10.0f);
    // Restart goes back to the start value 0 read in the first run, although the probe now holds
    // 10. It needs Keep above, since the finished tween would otherwise be gone.
    tween.Restart();
    EXPECT_FLOAT_EQ(probe.value, 0.0f) << "the start value is written at once";
    Step(tweens, 0.2);
    EXPECT_FLOAT_EQ(probe.value, 0.0f);
    Step(tweens, 0.5);
    EXPECT_NEAR(probe.value, 5.0f, 1e-4);
    Step(tweens, 1.0);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(completes, 2);
}

TEST(TweenTest, PunchShakesAroundTheRestValueAndReturnsExactly) {
    struct Case {
        int vibrato;
        float elasticity;
    };
    for (const Case& c : std::vector<Case>{{10, 1}, {10, 0}, {4, 0.5f}, {1, 1}}) {
        SCOPED_TRACE(::testing::Message()
                     << "vibrato " << c.vibrato << " elasticity " << c.elasticity);
        TweenManager tweens;
        Vec3 scale{1, 1, 1};
        std::vector<float> xs;
        tweens.Punch<Vec3>([&] { return scale; },
                           [&](Vec3 v) {
                               scale = v;
                               xs.push_back(v.x - 1);
                           },
                           Vec3{0.4f, 0.2f, 0}, 0.3, c.vibrato, c.elasticity);
        Step(tweens, 0.3, 1'000);
        // Compared exactly and not with a tolerance: the last write must be the rest value itself.
        EXPECT_EQ(scale, (Vec3{1, 1, 1})) << "back at rest exactly";
        float highest = *std::max_element(xs.begin(), xs.end());
        float lowest = *std::min_element(xs.begin(), xs.end());
        EXPECT_GT(highest, 0.2f) << "the first swing goes well towards the punch";
        EXPECT_LE(highest, 0.4f + 1e-5f);
        EXPECT_GE(lowest, -0.4f * c.elasticity - 1e-5f)
            << "swings back are bounded by the elasticity";
        if (c.elasticity > 0 && c.vibrato > 1) {
            EXPECT_LT(lowest, -0.05f * c.elasticity);
        }
        // Passing through rest vibrato − 1 times on the way.
        int crossings = 0;
        int lastSign = 0;
        for (float x : xs) {
            int sign = x > 1e-4f ? 1 : x < -1e-4f ? -1 : 0;
            if (sign != 0) {
                // Offsets within 1e-4 count as rest and leave lastSign alone, so a sample near
                // zero does not hide a change of side. The signs + 0 − − 0 + give two crossings;
                // the comparison adds 1 or 0.
                crossings += lastSign != 0 && sign != lastSign;
                lastSign = sign;
            }
        }
        if (c.elasticity > 0) {
            EXPECT_EQ(crossings, c.vibrato - 1);
        }
        EXPECT_FLOAT_EQ(scale.z, 1) << "an axis with no punch does not move";
    }
}

TEST(TweenTest, PunchRestartedMidSwingDoesNotDrift) {
    TweenManager tweens;
    Vec3 scale{1, 1, 1};
    Tween punch = tweens
                      .Punch<Vec3>([&] { return scale; }, [&](Vec3 v) { scale = v; },
                                   Vec3{0.4f, 0.2f, 0}, 0.3)
                      .Keep()
                      .Pause();
    for (int i = 0; i < 5; ++i) {
        // From the second round on this comes 50 ms into a 300 ms punch, while the scale is
        // displaced. If that displaced scale were taken as the new rest value, the error would
        // carry over from round to round and the last check would not find 1.
        punch.Restart();
        Step(tweens, 0.05);
        EXPECT_NE(scale, (Vec3{1, 1, 1}));
    }
    Step(tweens, 0.3);
    EXPECT_EQ(scale, (Vec3{1, 1, 1}));
}

TEST(TweenTest, EmptyAndDeadHandlesAreSafe) {
    Tween none;
    ValueTween<float> noValue;
    Sequence noSequence;
    EXPECT_FALSE(none.IsActive());
    EXPECT_FALSE(static_cast<bool>(noValue));
    none.Kill();
    none.Complete();
    none.Restart().Pause().SetEase(Ease::Linear);
    noValue.Retarget(3.0f).ChangeEndValue(2.0f);
    // The callback must be neither called nor stored; the item count of 0 shows the latter.
    noSequence.Append(none).AppendCallback([] { FAIL(); });
    EXPECT_EQ(noSequence.ItemCount(), 0u);

    Probe probe;
    // The probe and the handle are declared outside the block so that they outlive the manager;
    // the handle must notice that its tween is gone.
    ValueTween<float> handle;
    {
        TweenManager tweens;
        handle = tweens.To<float>(probe.Getter(), probe.Setter(), 1.0f, 1.0).Keep();
        EXPECT_TRUE(handle.IsActive());
    }
    EXPECT_FALSE(handle.IsActive()) << "the manager's end ends its tweens";
    handle.Retarget(5.0f);
    EXPECT_EQ(probe.writes, 0);
}

}  // namespace
}  // namespace engine
