/*
 * Checks sequences, which lay tweens, intervals and callbacks on one timeline and play them from a
 * single clock. Items are placed first, by appending, joining, inserting or prepending, and the
 * contents are fixed once the sequence has started. The tests then step the manager and compare
 * journal lines and probe values with times worked out from that timeline. Loops, backward play,
 * restarts, nesting and early completion are covered, as are the placements a sequence refuses. A
 * kept sequence can be played again, while others end when done.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TweenTestSupport.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"

namespace engine {
namespace {

using tweentest::Journal;
using tweentest::Probe;
using tweentest::Step;

TEST(SequenceTest, ItemsHappenInTimeOrderWhateverTheFrameLength) {
    // 0.0  "begin"
    // 0.0–0.5  a: 0 → 1        0.25–0.75  b: 0 → 1 (inserted)
    // 0.1  "inserted"          0.5–0.7  c: 0 → 1, with d: 0 → 1 joined to it
    // 0.75–0.95  interval (after everything)    0.95  "end"
    for (Micros frame :
         {Micros{10'000}, Micros{33'333}, Micros{120'000}, Micros{450'000}, Micros{5'000'000}}) {
        SCOPED_TRACE(::testing::Message() << "frame " << frame);
        TweenManager tweens;
        Journal journal;
        Probe a, b, c, d;
        auto make = [&](Probe& p, const char* name, double seconds) {
            return tweens.To<float>(p.Getter(), p.Setter(), 1.0f, seconds)
                .SetEase(Ease::Linear)
                .OnStart(journal.Note(std::string(name) + " start"))
                .OnComplete(journal.Note(std::string(name) + " done"));
        };
        Sequence sequence = tweens.NewSequence();
        // Join places d at c's start, 0.5. Insert puts b at 0.25, so it ends at 0.75, later than c
        // at 0.7, and the following interval is appended after b.
        sequence.AppendCallback(journal.Note("begin"))
            .Append(make(a, "a", 0.5))
            .Append(make(c, "c", 0.2))
            .Join(make(d, "d", 0.2))
            .Insert(0.25, make(b, "b", 0.5))
            .InsertCallback(0.1, journal.Note("inserted"))
            .AppendInterval(0.2)
            .AppendCallback(journal.Note("end"))
            .OnComplete(journal.Note("sequence done"));
        // 0.75 s for the latest tween end plus the 0.2 s interval, in microseconds.
        EXPECT_EQ(sequence.Duration(), 950'000);
        Step(tweens, 2.0, frame);
        // At 0.5 two events share one instant: a must finish before c, the item placed after it,
        // starts.
        EXPECT_EQ(journal.lines,
                  (std::vector<std::string>{"begin", "a start", "inserted", "b start", "a done",
                                            "c start", "d start", "c done", "d done", "b done",
                                            "end", "sequence done"}));
        for (Probe* p : {&a, &b, &c, &d}) {
            EXPECT_FLOAT_EQ(p->value, 1.0f);
        }
        EXPECT_FALSE(sequence.IsActive());
    }
}

TEST(SequenceTest, ChildrenMoveOnTheSequencesClock) {
    TweenManager tweens;
    Probe a, b;
    Sequence sequence = tweens.NewSequence();
    // The two prepended intervals add up, so a starts at 0.6 and ends at 1.6; b's own delay then
    // counts inside the sequence and holds it until 2.1.
    sequence
        .PrependInterval(0.1)  // nothing yet: a no-op shift
        .Append(tweens.To<float>(a.Getter(), a.Setter(), 10.0f, 1.0).SetEase(Ease::Linear))
        .Append(tweens.To<float>(b.Getter(), b.Setter(), 10.0f, 1.0)
                    .SetEase(Ease::Linear)
                    .SetDelay(0.5))
        .PrependInterval(0.5);
    EXPECT_EQ(tweens.Count(), 1u) << "children belong to the sequence, not the manager";
    Step(tweens, 0.6);
    EXPECT_NEAR(a.value, 0.0f, 1e-4);
    // At 1.1 s a is 0.5 s into its linear second, which gives 5.
    Step(tweens, 0.5);
    EXPECT_NEAR(a.value, 5.0f, 1e-4);
    // b is not even written during its wait, so its start value is left alone until it plays.
    EXPECT_EQ(b.writes, 0);
    Step(tweens, 1.2);  // 2.3 s: a done at 1.6, b's delay to 2.1, then 0.2 s of b
    EXPECT_FLOAT_EQ(a.value, 10.0f);
    EXPECT_NEAR(b.value, 2.0f, 1e-4);
}

TEST(SequenceTest, DelayedCallRunsOnceAfterItsTime) {
    TweenManager tweens;
    int calls = 0;
    tweens.DelayedCall(3.0, [&] { ++calls; });
    Step(tweens, 2.99, 33'333);
    EXPECT_EQ(calls, 0);
    // Brings the total to 3.01 s, just past the delay.
    Step(tweens, 0.02);
    EXPECT_EQ(calls, 1);
    Step(tweens, 5.0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(tweens.Count(), 0u);
}

TEST(SequenceTest, RepeatingTimersTickOncePerInterval) {
    struct Case {
        int loops;
        double interval;
        double run;
        int ticks;
        bool done;
    };
    // A one-second step repeated N times (a regeneration period) and an endless page timer.
    const std::vector<Case> cases = {
        {5, 1.0, 4.99, 4, false},  {5, 1.0, 5.0, 5, true},   {5, 1.0, 60.0, 5, true},
        {-1, 2.5, 10.0, 4, false}, {-1, 2.5, 9.9, 3, false}, {1, 0.5, 0.5, 1, true},
    };
    for (const Case& c : cases) {
        for (Micros frame : {Micros{33'333}, Micros{1'000'000}}) {
            SCOPED_TRACE(::testing::Message()
                         << "loops " << c.loops << " run " << c.run << " frame " << frame);
            TweenManager tweens;
            int ticks = 0, callbacks = 0, completes = 0;
            Sequence timer = tweens.NewSequence();
            timer.AppendInterval(c.interval)
                .AppendCallback([&] { ++callbacks; })
                .SetLoops(c.loops)
                .SetTimeMode(TweenTime::Unscaled)
                .OnStepComplete([&] { ++ticks; })
                .OnComplete([&] { ++completes; });
            // Whole microseconds add up exactly, so a tick due at the very end of the run is not
            // lost to rounding.
            Micros left = SecondsToMicros(c.run);
            while (left > 0) {
                // The last frame is cut to what is left. With one-second frames, a 4.99 s run
                // would otherwise reach 5.0 s and tick a fifth time.
                Micros delta = std::min(frame, left);
                tweens.Update(0, delta);  // game time stopped: only unscaled time moves the timer
                left -= delta;
            }
            EXPECT_EQ(ticks, c.ticks);
            // The callback inside the sequence and the step event must both happen once per loop.
            EXPECT_EQ(callbacks, c.ticks);
            EXPECT_EQ(completes, c.done ? 1 : 0);
            EXPECT_EQ(timer.IsActive(), !c.done);
        }
    }
}

TEST(SequenceTest, RestartingAKeptTimerPostponesItsCallback) {
    // A menu that hides a while after the last tap: each tap restarts the timer.
    TweenManager tweens;
    int hides = 0;
    Sequence hideLater = tweens.NewSequence();
    // Keep allows the restarts after completion, and Pause stops the timer from running before the
    // first tap.
    hideLater.AppendInterval(2.0).AppendCallback([&] { ++hides; }).Keep().Pause();
    // The five taps span 7.5 s, far more than the 2.0 s wait, but no stretch between taps is
    // longer than 1.5 s.
    for (int tap = 0; tap < 5; ++tap) {
        hideLater.Restart();
        Step(tweens, 1.5);
    }
    EXPECT_EQ(hides, 0);
    // 1.5 s since the last tap plus 0.5 s makes exactly 2.0 s.
    Step(tweens, 0.5);
    EXPECT_EQ(hides, 1);
    Step(tweens, 5.0);
    EXPECT_EQ(hides, 1);
    // A kept timer that has fired can be started again and fires once more.
    hideLater.Restart();
    Step(tweens, 2.0);
    EXPECT_EQ(hides, 2);
}

TEST(SequenceTest, RestartLoopsRunTheCallbacksAndRewindTheChildrenEachTime) {
    TweenManager tweens;
    Journal journal;
    Probe p;
    std::vector<float> atBegin;
    Sequence sequence = tweens.NewSequence();
    // Sits at time zero of the loop, so it records the value that each loop begins with.
    sequence.AppendCallback([&] { atBegin.push_back(p.value); })
        .Append(
            tweens.To<float>(p.Getter(), p.Setter(), 10.0f, 0.5).SetEase(Ease::Linear).From(2.0f))
        .AppendCallback(journal.Note("end"))
        .SetLoops(3, LoopType::Restart)
        .OnStepComplete(journal.Note("loop"));
    Step(tweens, 1.25);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"end", "loop", "end", "loop"}));
    // 1.25 s is two loops of 0.5 s and half of the third: 2 + (10 - 2) * 0.5 = 6.
    EXPECT_NEAR(p.value, 6.0f, 1e-4);
    // The first callback sees the value before the tween starts; later ones see it rewound.
    EXPECT_EQ(atBegin, (std::vector<float>{0.0f, 2.0f, 2.0f}));
    Step(tweens, 1.0);
    // Three loops with two lines each; the extra 0.5 s beyond the end adds nothing.
    EXPECT_EQ(journal.lines.size(), 6u);
    EXPECT_FLOAT_EQ(p.value, 10.0f);
}

TEST(SequenceTest, YoyoPlaysTheTimelineBackwards) {
    TweenManager tweens;
    Probe p, q;
    Journal journal;
    Sequence sequence = tweens.NewSequence();
    sequence.Append(tweens.To<float>(p.Getter(), p.Setter(), 10.0f, 1.0).SetEase(Ease::Linear))
        .InsertCallback(1.0, journal.Note("middle"))
        .Append(tweens.To<float>(q.Getter(), q.Setter(), 10.0f, 1.0).SetEase(Ease::Linear))
        .SetLoops(2, LoopType::Yoyo);
    // The timeline is 2.0 s long one way: p has finished and q is halfway.
    Step(tweens, 1.5);
    EXPECT_NEAR(p.value, 10.0f, 1e-4);
    EXPECT_NEAR(q.value, 5.0f, 1e-4);
    Step(tweens, 0.75);  // 0.25 s into the way back
    // At 2.25 s the position is 4.0 - 2.25 = 1.75 s, where q stands at 7.5.
    EXPECT_NEAR(q.value, 7.5f, 1e-4);
    EXPECT_NEAR(p.value, 10.0f, 1e-4);
    Step(tweens, 1.0);
    // At 3.25 s the position is 0.75 s: q is back at its start and p is on its way down.
    EXPECT_NEAR(p.value, 7.5f, 1e-4);
    EXPECT_NEAR(q.value, 0.0f, 1e-4);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"middle", "middle"}))
        << "crossed once each way";
    Step(tweens, 1.0);
    // The total of 4.25 s is past both passes, so the sequence has ended where it began.
    EXPECT_NEAR(p.value, 0.0f, 1e-4);
    EXPECT_FALSE(sequence.IsActive());
}

TEST(SequenceTest, KeptCrossFadeIsRestartedForEachUse) {
    TweenManager tweens;
    Probe alpha;
    alpha.value = 1;
    std::string text = "first", shown = "first";
    Sequence fade = tweens.NewSequence();
    // From fixes both start values, so a restart does not depend on where alpha was left. The
    // callback reads text by reference, which lets one sequence show whatever was set before
    // Restart.
    fade.Append(tweens.To<float>(alpha.Getter(), alpha.Setter(), 0.0f, 0.2).From(1.0f))
        .AppendCallback([&] { shown = text; })
        .Append(tweens.To<float>(alpha.Getter(), alpha.Setter(), 1.0f, 0.2).From(0.0f))
        .Keep()
        .Pause();
    for (const char* name : {"second", "third"}) {
        text = name;
        fade.Restart();
        Step(tweens, 0.1);
        EXPECT_GT(alpha.value, 0.0f);
        EXPECT_LT(alpha.value, 1.0f);
        EXPECT_NE(shown, text) << "the text changes only when the old one has faded out";
        Step(tweens, 0.1);
        EXPECT_FLOAT_EQ(alpha.value, 0.0f);
        // At 0.2 s the text changes at the moment alpha reaches 0, where the swap cannot be seen.
        EXPECT_EQ(shown, text);
        Step(tweens, 0.3);
        EXPECT_FLOAT_EQ(alpha.value, 1.0f);
        EXPECT_TRUE(fade.IsActive());
        // Being kept, it is complete and active at once, which is what lets the next pass restart
        // it.
        EXPECT_TRUE(fade.IsComplete());
    }
    // Restarted half-way through, it starts over from full alpha.
    fade.Restart();
    // 0.3 s is inside the fade-in, so alpha is neither at an end nor under the first tween's
    // control.
    Step(tweens, 0.3);
    fade.Restart();
    // No step lies in between, so Restart itself must rewind the children and write the start
    // value.
    EXPECT_FLOAT_EQ(alpha.value, 1.0f);
}

TEST(SequenceTest, KillStopsTheChildrenAndTheCallbacks) {
    TweenManager tweens;
    Probe p;
    Journal journal;
    auto child =
        tweens.To<float>(p.Getter(), p.Setter(), 1.0f, 1.0).OnComplete(journal.Note("child done"));
    Sequence sequence = tweens.NewSequence();
    sequence.Append(child).AppendCallback(journal.Note("end")).OnComplete(journal.Note("done"));
    Step(tweens, 0.5);
    // The kill must pass down to the child, since the manager does not step it separately.
    sequence.Kill();
    EXPECT_FALSE(child.IsActive());
    // The count separates a tween that stopped from one that still writes.
    int writes = p.writes;
    Step(tweens, 2.0);
    EXPECT_TRUE(journal.lines.empty());
    EXPECT_EQ(p.writes, writes);
}

TEST(SequenceTest, CompleteRunsWhatIsLeftInOrder) {
    TweenManager tweens;
    Probe p, q;
    Journal journal;
    Sequence sequence = tweens.NewSequence();
    sequence.AppendCallback(journal.Note("first"))
        .Append(tweens.To<float>(p.Getter(), p.Setter(), 4.0f, 1.0))
        .AppendCallback(journal.Note("second"))
        .Append(tweens.To<float>(q.Getter(), q.Setter(), 8.0f, 1.0))
        .OnComplete(journal.Note("done"))
        .Pause();
    // Still paused and never stepped, so Complete has to play the whole timeline itself, callbacks
    // in between included, and not just jump to the end values.
    sequence.Complete();
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"first", "second", "done"}));
    EXPECT_FLOAT_EQ(p.value, 4.0f);
    EXPECT_FLOAT_EQ(q.value, 8.0f);
}

TEST(SequenceTest, NestedSequencePlaysInsideItsParent) {
    TweenManager tweens;
    Probe p;
    Journal journal;
    Sequence inner = tweens.NewSequence();
    // Two loops of 0.3 s make the inner sequence 0.6 s long for its parent.
    inner.AppendInterval(0.3).AppendCallback(journal.Note("inner")).SetLoops(2);
    Sequence outer = tweens.NewSequence();
    outer.AppendCallback(journal.Note("outer begin"))
        .Append(inner)
        .Append(tweens.To<float>(p.Getter(), p.Setter(), 1.0f, 0.4))
        .AppendCallback(journal.Note("outer end"));
    // 0.6 s for both inner loops plus 0.4 s for the tween.
    EXPECT_EQ(outer.Duration(), 1'000'000);
    // The inner callbacks fall at 0.3 and 0.6 s; the outer end at 1.0 s is still ahead.
    Step(tweens, 0.95);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"outer begin", "inner", "inner"}));
    Step(tweens, 0.1);
    EXPECT_EQ(journal.lines.back(), "outer end");
    EXPECT_FLOAT_EQ(p.value, 1.0f);
}

TEST(SequenceTest, RefusesWhatItCannotHold) {
    Log::SetTerminalOutput(false);
    Log::StartCapture();
    TweenManager tweens;
    TweenManager other;
    Probe p;
    auto tween = tweens.To<float>(p.Getter(), p.Setter(), 1.0f, 1.0);
    Sequence sequence = tweens.NewSequence();
    sequence.Append(tween);
    Sequence second = tweens.NewSequence();
    second.Append(tween);                                               // already placed
    second.Append(second);                                              // itself
    second.Append(other.To<float>(p.Getter(), p.Setter(), 2.0f, 1.0));  // another manager
    sequence.Append(
        tweens.To<float>(p.Getter(), p.Setter(), 2.0f, 1.0).SetLoops(-1));  // endless: one loop
    // Each of the three refused items must leave the sequence empty, with no gap reserved on its
    // timeline.
    EXPECT_EQ(second.ItemCount(), 0u);
    EXPECT_EQ(sequence.ItemCount(), 2u);
    // The endless tween is taken as a single 1.0 s loop after the first 1.0 s tween, because an
    // endless child would leave no end to append after.
    EXPECT_EQ(sequence.Duration(), 2'000'000);
    // The first step starts the sequence, so the next append comes too late and must change
    // nothing.
    Step(tweens, 0.1);
    sequence.AppendCallback([] {});  // started: contents are fixed
    EXPECT_EQ(sequence.ItemCount(), 2u);
    std::string log = Log::Captured();
    Log::StopCapture();
    Log::SetTerminalOutput(true);
    // A refusal does not throw; the log is where a caller learns of it, so each reason must have
    // its own message.
    EXPECT_NE(log.find("one sequence only"), std::string::npos) << log;
    EXPECT_NE(log.find("cannot contain itself"), std::string::npos) << log;
    EXPECT_NE(log.find("another tween manager"), std::string::npos) << log;
    EXPECT_NE(log.find("endless"), std::string::npos) << log;
    EXPECT_NE(log.find("after the sequence has started"), std::string::npos) << log;
}

}  // namespace
}  // namespace engine
