/*
 * Checks when tweens end and what may happen to them from inside their own callbacks. The first
 * tests destroy a target between steps and make sure that nothing reads or writes it later, for
 * single tweens, sequence children and whole sequences. The rest kill, restart, create or replace
 * tweens while the manager is stepping, where a careless loop would touch removed entries. Tests
 * count writes and journal lines, so a stray step shows even when the value looks right. Without a
 * frame length, Step moves in 10 ms frames.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TweenTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/tween/TweenManager.h"

namespace engine {
namespace {

using tweentest::Journal;
using tweentest::Probe;
using tweentest::Step;

// A stand-in for a widget: the tween writes into the object itself, so a write after its death
// is a use of freed memory that the sanitizer build reports.
struct Widget : Object {
    float alpha = 0;
    int writes = 0;
};

// Captures a bare pointer, so nothing here keeps the widget alive; the tween learns of its death
// only through SetTarget.
std::function<float()> AlphaOf(Widget* w) {
    return [w] { return w->alpha; };
}
std::function<void(float)> SetAlphaOf(Widget* w) {
    return [w](float a) {
        w->alpha = a;
        ++w->writes;
    };
}

TEST(TweenLifetimeTest, TargetDeathKillsTheTweenWithoutTouchingIt) {
    struct Case {
        const char* name;
        bool paused;
        bool kept;
        double before;  // seconds played before the target dies
    };
    // The tween lasts 1.0 s, so 0.3 stops it midway and 2.0 leaves it complete; it survives that
    // just because it is kept.
    for (const Case& c : std::vector<Case>{{"running", false, false, 0.3},
                                           {"not yet started", false, false, 0.0},
                                           {"paused and kept", true, true, 0.0},
                                           {"complete and kept", false, true, 2.0}}) {
        SCOPED_TRACE(c.name);
        TweenManager tweens;
        auto widget = std::make_unique<Widget>();
        // Stays in use by the lambdas after reset, which is what makes a late call detectable.
        Widget* raw = widget.get();
        bool completed = false;
        auto tween = tweens.To<float>(AlphaOf(raw), SetAlphaOf(raw), 1.0f, 1.0)
                         .SetTarget(*widget)
                         .OnComplete([&completed, raw] {
                             completed = true;
                             // The completion callback touches the widget as well, so running it
                             // after the death would be a bad write too.
                             raw->alpha = -1;
                         });
        if (c.kept) {
            tween.Keep();
        }
        if (c.paused) {
            tween.Pause();
        }
        Step(tweens, c.before);
        // The complete case has rightly set the flag by now; clearing it leaves only completions
        // after the death to be seen.
        completed = false;
        widget.reset();
        Step(tweens, 0.1);
        EXPECT_FALSE(tween.IsActive());
        // Keep protects a tween from removal on completion, not from the death of its target.
        EXPECT_EQ(tweens.Count(), 0u);
        // Reuse after the death must not read the dead target either.
        tween.Retarget(0.5f);
        // FromCurrent would take its start from the getter, which reads the freed widget.
        tween.ChangeEndValue(0.2f, StartValue::FromCurrent);
        tween.Complete();
        Step(tweens, 2.0);
        EXPECT_FALSE(completed);
    }
}

TEST(TweenLifetimeTest, ReuseRightAfterTheTargetDiedIsRefused) {
    TweenManager tweens;
    auto widget = std::make_unique<Widget>();
    Widget* raw = widget.get();
    auto tween = tweens.To<float>(AlphaOf(raw), SetAlphaOf(raw), 1.0f, 1.0)
                     .SetTarget(*widget)
                     .Keep()
                     .Pause();
    widget.reset();
    // No Update in between: the handle still looks alive, but the getter must not run.
    tween.Retarget(0.0f);
    tween.Complete();
    // The refused calls themselves end the tween, with no Update needed to notice the death.
    EXPECT_FALSE(tween.IsActive());
}

TEST(TweenLifetimeTest, ChildWithADeadTargetDropsOutOfItsSequence) {
    TweenManager tweens;
    auto widget = std::make_unique<Widget>();
    Widget* raw = widget.get();
    Probe other;
    Journal journal;
    // The target is set on the child alone, so its death must not stop the sequence around it.
    auto child = tweens.To<float>(AlphaOf(raw), SetAlphaOf(raw), 1.0f, 1.0).SetTarget(*widget);
    Sequence sequence = tweens.NewSequence();
    sequence.Append(child)
        .Join(tweens.To<float>(other.Getter(), other.Setter(), 1.0f, 1.0))
        .AppendCallback(journal.Note("end"));
    Step(tweens, 0.5);
    widget.reset();
    // This reaches 1.5 s, past the 1.0 s where the callback sits; the dead child still leaves the
    // timeline its length.
    Step(tweens, 1.0);
    EXPECT_FALSE(child.IsActive());
    EXPECT_FLOAT_EQ(other.value, 1.0f) << "the rest of the sequence goes on";
    EXPECT_EQ(journal.lines, std::vector<std::string>{"end"});
}

TEST(TweenLifetimeTest, SequenceWithADeadTargetStopsWhole) {
    TweenManager tweens;
    auto owner = std::make_unique<Widget>();
    Probe p;
    Journal journal;
    Sequence sequence = tweens.NewSequence();
    sequence.Append(tweens.To<float>(p.Getter(), p.Setter(), 1.0f, 1.0))
        .AppendCallback(journal.Note("end"))
        .SetTarget(*owner);
    Step(tweens, 0.5);
    owner.reset();
    // Taken after the death but before the next step. The probe itself is alive, so a stray write
    // would do no damage and only this count would reveal it.
    int writes = p.writes;
    Step(tweens, 1.0);
    EXPECT_EQ(p.writes, writes);
    EXPECT_TRUE(journal.lines.empty());
    EXPECT_FALSE(sequence.IsActive());
}

TEST(TweenLifetimeTest, KillTargetKillsOnlyThatObjectsTweens) {
    TweenManager tweens;
    Widget a, b;
    tweens.To<float>(AlphaOf(&a), SetAlphaOf(&a), 1.0f, 1.0).SetTarget(a);
    tweens.To<float>(AlphaOf(&a), SetAlphaOf(&a), 1.0f, 1.0).SetTarget(a).Pause();
    auto other = tweens.To<float>(AlphaOf(&b), SetAlphaOf(&b), 1.0f, 1.0).SetTarget(b);
    // The paused tween counts as well, which makes two; b's tween has another target and stays.
    EXPECT_EQ(tweens.KillTarget(a), 2u);
    Step(tweens, 0.5);
    EXPECT_EQ(a.writes, 0);
    EXPECT_GT(b.writes, 0);
    EXPECT_TRUE(other.IsActive());
}

TEST(TweenLifetimeTest, CallbacksMayKillTweensDuringTheStep) {
    struct Case {
        const char* name;
        bool killEarlier;  // the victim was made before the killer (already moved this frame)
    };
    // Tweens are stepped in the order they were made, so the two cases put the victim on either
    // side of the killer within one frame.
    for (const Case& c : std::vector<Case>{{"later tween", false}, {"earlier tween", true}}) {
        SCOPED_TRACE(c.name);
        TweenManager tweens;
        Probe killer, victim;
        Tween victimTween;
        if (c.killEarlier) {
            victimTween = tweens.To<float>(victim.Getter(), victim.Setter(), 1.0f, 1.0);
        }
        tweens.To<float>(killer.Getter(), killer.Setter(), 1.0f, 0.1).OnComplete([&] {
            // Captured by reference, so the callback sees the victim even when it is assigned
            // after this tween is made.
            victimTween.Kill();
        });
        if (!c.killEarlier) {
            victimTween = tweens.To<float>(victim.Getter(), victim.Setter(), 1.0f, 1.0);
        }
        // Nine frames, one short of the killer's 0.1 s.
        Step(tweens, 0.09);
        int writesBefore = victim.writes;
        Step(tweens, 0.01);  // the killer completes in this frame
        int writesInFrame = victim.writes - writesBefore;
        // An earlier victim has already moved when the kill comes, giving one write; a later one
        // must be skipped in the same frame, giving none.
        EXPECT_EQ(writesInFrame, c.killEarlier ? 1 : 0);
        Step(tweens, 0.5);
        EXPECT_EQ(victim.writes, writesBefore + writesInFrame);
        EXPECT_FALSE(victimTween.IsActive());
        EXPECT_EQ(tweens.Count(), 0u);
    }
}

TEST(TweenLifetimeTest, ATweenMayKillOrRestartItselfFromItsCallbacks) {
    TweenManager tweens;
    Probe p;
    Tween self;
    int updates = 0;
    // The handle is captured by reference because it is assigned only after the whole chain has
    // run.
    self = tweens.To<float>(p.Getter(), p.Setter(), 1.0f, 1.0).OnUpdate([&] {
        if (++updates == 3) {
            self.Kill();
        }
    });
    Step(tweens, 1.0);
    // One second would give a hundred updates; the kill inside the third must stop them there.
    EXPECT_EQ(updates, 3);
    EXPECT_FALSE(self.IsActive());

    // A kept tween that restarts itself when done plays again and again.
    Probe q;
    int completes = 0;
    Tween again;
    // Keep is set so that the tween is still there to restart once it has completed.
    again = tweens.To<float>(q.Getter(), q.Setter(), 1.0f, 0.1).Keep().OnComplete([&] {
        if (++completes < 3) {
            again.Restart();
        }
    });
    Step(tweens, 1.0);
    // The first two completions restart it and the third does not, so it plays 0.3 s in all and
    // then rests as complete.
    EXPECT_EQ(completes, 3);
    EXPECT_TRUE(again.IsComplete());
}

TEST(TweenLifetimeTest, TweensMadeInACallbackStartOnTheNextStep) {
    TweenManager tweens;
    Probe first, second, third;
    Tween made;
    tweens.To<float>(first.Getter(), first.Setter(), 1.0f, 0.1).OnComplete([&] {
        made = tweens.To<float>(second.Getter(), second.Setter(), 1.0f, 0.1).SetEase(Ease::Linear);
        // Made and placed in a sequence inside the same callback.
        Sequence s = tweens.NewSequence();
        s.AppendInterval(0.05).Append(tweens.To<float>(third.Getter(), third.Setter(), 1.0f, 0.1));
    });
    Step(tweens, 0.1);
    EXPECT_TRUE(made.IsActive());
    // The callback runs in the last frame of this step, and the new tween must not be moved in
    // that same frame.
    EXPECT_EQ(second.writes, 0);
    // The new tween and the sequence; the first tween is gone, and the sequence owns its child.
    EXPECT_EQ(tweens.Count(), 2u);
    Step(tweens, 0.05);
    EXPECT_NEAR(second.value, 0.5f, 1e-4);
    // The 0.05 s interval ends on exactly this frame, so the child starts with no time of its own
    // and writes once.
    EXPECT_EQ(third.writes, 1) << "the sequence's child started at 0.05";
    Step(tweens, 1.0);
    EXPECT_FLOAT_EQ(second.value, 1.0f);
    EXPECT_FLOAT_EQ(third.value, 1.0f);
    EXPECT_EQ(tweens.Count(), 0u);
}

TEST(TweenLifetimeTest, KillAllFromACallbackStopsEveryTween) {
    TweenManager tweens;
    Probe a, b;
    Journal journal;
    // This clears the manager while it is still walking its tweens, including the one whose
    // callback is running.
    tweens.To<float>(a.Getter(), a.Setter(), 1.0f, 0.1).OnComplete([&] { tweens.KillAll(); });
    tweens.To<float>(b.Getter(), b.Setter(), 1.0f, 1.0).OnComplete(journal.Note("b done"));
    tweens.DelayedCall(0.5, journal.Note("late"));
    Step(tweens, 2.0);
    EXPECT_TRUE(journal.lines.empty());
    EXPECT_EQ(tweens.Count(), 0u);
    // b had about 0.1 s of its 1.0 s before the kill.
    EXPECT_LT(b.value, 0.5f);
}

TEST(TweenLifetimeTest, SequenceCallbackKillingItsSequenceStopsTheRest) {
    TweenManager tweens;
    Journal journal;
    Sequence sequence = tweens.NewSequence();
    sequence.AppendCallback(journal.Note("one"))
        .AppendInterval(0.1)
        .AppendCallback([&] {
            journal.lines.push_back("two");
            sequence.Kill();
        })
        .AppendCallback(journal.Note("three"))
        .AppendInterval(0.1)
        .AppendCallback(journal.Note("four"))
        .OnComplete(journal.Note("done"));
    // A single one-second update covers the whole 0.2 s timeline, so the kill must break off the
    // walk over the remaining items, not merely prevent a later step.
    tweens.Update(1'000'000, 1'000'000);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"one", "two"}));
}

TEST(TweenLifetimeTest, UpdateFromInsideACallbackIsRefused) {
    // The log settings are global, so they are put back below before the checks.
    Log::SetTerminalOutput(false);
    Log::StartCapture();
    TweenManager tweens;
    Probe p;
    tweens.To<float>(p.Getter(), p.Setter(), 1.0f, 1.0).SetEase(Ease::Linear).OnUpdate([&] {
        tweens.Update(500'000, 500'000);
    });
    // The outer step alone gives 0.1; a nested step of 0.5 s would have brought the value to 0.6.
    tweens.Update(100'000, 100'000);
    std::string log = Log::Captured();
    Log::StopCapture();
    Log::SetTerminalOutput(true);
    EXPECT_NEAR(p.value, 0.1f, 1e-4) << "the nested step did not move the tween";
    EXPECT_NE(log.find("inside a tween callback"), std::string::npos) << log;
}

TEST(TweenLifetimeTest, ACallbackMayReplaceItselfWhileRunning) {
    TweenManager tweens;
    Probe p;
    int first = 0, second = 0;
    Tween tween;
    tween = tweens.To<float>(p.Getter(), p.Setter(), 1.0f, 1.0)
                .OnUpdate([&, big = std::string(200, 'x')] {
                    ++first;
                    tween.OnUpdate(
                        [&] { ++second; });  // destroys the running callback's own function object
                    EXPECT_EQ(big.size(), 200u);  // ... whose capture must still be there
                });
    Step(tweens, 0.05);
    EXPECT_EQ(first, 1);
    // Five frames: the first ran the old callback and the other four ran its replacement.
    EXPECT_EQ(second, 4);
}

}  // namespace
}  // namespace engine
