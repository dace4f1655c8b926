/*
 * Runs CoroutineObject on simulated engine time: a test builds a host component, gives the object
 * a factory lambda that makes a routine, then moves the clock by hand with Advance or Frames.
 * Counters captured by reference separate a routine body that reached its end (ended) from a
 * Finished event that was raised (finished), and IsProcessing is compared with both. The death
 * test at the end builds its own harness inside the dying process.
 */
#include "game/core/CoroutineObject.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/EngineHarness.h"
#include "tests/support/TempDir.h"

namespace {

using talebound::CoroutineObject;
using testing_support::EngineTest;

class Host : public engine::Component {};

// The increment stands after the wait, so a run that is cut off while suspended leaves the counter
// alone. The coroutine frame keeps a reference, so the counter must outlive the routine.
engine::Routine Wait(double seconds, int& ended) {
    co_await engine::WaitForSeconds(seconds);
    ++ended;
}

TEST_F(EngineTest, CoroutineObjectRunsToItsEndAndRaisesFinishedOnce) {
    auto& host = engine().CreateRoot("H").AddComponent<Host>();
    int ended = 0, finished = 0;
    CoroutineObject<> routine(host, [&] { return Wait(0.5, ended); });
    auto sub = routine.Finished.Subscribe([&] { ++finished; });
    EXPECT_FALSE(routine.IsProcessing());
    routine.Start();
    EXPECT_TRUE(routine.IsProcessing());
    harness.Advance(1.0);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(routine.IsProcessing());
}

TEST_F(EngineTest, StartingTwiceLeavesOnlyTheSecondRun) {
    auto& host = engine().CreateRoot("H").AddComponent<Host>();
    std::vector<int> ends;
    int finished = 0;
    int run = 0;
    CoroutineObject<> routine(host, [&]() -> engine::Routine {
        int mine = ++run;
        // A coroutine frame copies parameters but not the closure, so this temporary lambda
        // captures nothing and takes its state as arguments. Captures would dangle after the first
        // suspension.
        return [](int id, std::vector<int>& out) -> engine::Routine {
            co_await engine::WaitForSeconds(0.5);
            out.push_back(id);
        }(mine, ends);
    });
    auto sub = routine.Finished.Subscribe([&] { ++finished; });
    routine.Start();
    harness.Advance(0.2);
    // This comes 0.2 s into a 0.5 s wait. Had run 1 survived, it would push its id within the next
    // second and ends would hold both 1 and 2.
    routine.Start();
    harness.Advance(1.0);
    EXPECT_EQ(ends, std::vector<int>{2});
    EXPECT_EQ(finished, 1);
}

TEST_F(EngineTest, StopEndsTheRunWithoutFinishedAndIsHarmlessWhenIdle) {
    auto& host = engine().CreateRoot("H").AddComponent<Host>();
    int ended = 0, finished = 0;
    CoroutineObject<> routine(host, [&] { return Wait(0.5, ended); });
    auto sub = routine.Finished.Subscribe([&] { ++finished; });
    routine.Stop();
    EXPECT_FALSE(routine.IsProcessing());
    routine.Start();
    harness.Advance(0.2);
    routine.Stop();
    EXPECT_FALSE(routine.IsProcessing());
    // Passes the moment at which the stopped wait was due, so a zero count shows that the routine
    // itself ended and was not just forgotten by the object.
    harness.Advance(1.0);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(finished, 0);
}

TEST_F(EngineTest, TwoArgumentVariantPassesItsArgumentsEachStart) {
    auto& host = engine().CreateRoot("H").AddComponent<Host>();
    std::vector<std::string> seen;
    CoroutineObject<std::string, int> routine(
        host, [&](std::string name, int times) -> engine::Routine {
            return [](std::string n, int t, std::vector<std::string>& out) -> engine::Routine {
                for (int i = 0; i < t; ++i) {
                    // The wait comes before the push, so t entries need t frames. Three frames
                    // cover the two entries of "a", and two frames cover the one of "b".
                    co_await engine::NextFrame();
                    out.push_back(n);
                }
            }(std::move(name), times, seen);
        });
    routine.Start("a", 2);
    harness.Frames(3);
    routine.Start("b", 1);
    harness.Frames(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "a", "b"}));
    EXPECT_FALSE(routine.IsProcessing());
}

TEST_F(EngineTest, ARoutineThatEndsAtOnceIsNotReportedAsRunning) {
    auto& host = engine().CreateRoot("H").AddComponent<Host>();
    int finished = 0;
    CoroutineObject<> routine(host, []() -> engine::Routine { co_return; });
    auto sub = routine.Finished.Subscribe([&] { ++finished; });
    routine.Start();
    // The body never suspends, so Finished is raised before Start returns. Marking the object as
    // running after the launch would leave it stuck in that state.
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(routine.IsProcessing());
}

TEST_F(EngineTest, DeactivatingTheHostEndsTheRunSilentlyAndKeepsTheStaleHandle) {
    auto& host = engine().CreateRoot("H").AddComponent<Host>();
    int ended = 0, finished = 0;
    CoroutineObject<> routine(host, [&] { return Wait(0.5, ended); });
    auto sub = routine.Finished.Subscribe([&] { ++finished; });
    routine.Start();
    host.GetNode().SetActive(false);
    harness.Advance(1.0);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(finished, 0);
    // A caller polling IsProcessing after the host was deactivated would wait for ever. A new
    // Start is accepted despite the stale handle and replaces it.
    EXPECT_TRUE(routine.IsProcessing()) << "the engine ended the run without telling the object";
    host.GetNode().SetActive(true);
    routine.Start();
    harness.Advance(1.0);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(finished, 1);
}

TEST_F(EngineTest, TheOneArgumentVariantOnlyHoldsItsFactory) {
    auto& host = engine().CreateRoot("H").AddComponent<Host>();
    int ended = 0;
    CoroutineObject<double> routine(host, [&](double s) { return Wait(s, ended); });
    // Routine() returns the stored factory, which is called by hand here and run on the host
    // directly, so the object's own start path plays no part.
    host.StartRoutine(routine.Routine()(0.1));
    harness.Advance(0.5);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(routine.Owner(), &host);
}

}  // namespace

namespace {

// Starting a routine object whose host is gone is a programming error, caught in every build.
TEST(CoroutineObjectDeathTest, StartingWithoutAHostStopsWithAMessage) {
    // The dying child runs no destructors, so its data folder is made, and removed, out here.
    testing_support::TempDir data;
    // The statement runs in a child process, whose error output is matched against the pattern.
    EXPECT_DEATH(
        {
            testing_support::EngineHarness harness(data.Path());
            auto& node = harness.Engine().CreateRoot("H");
            auto& host = node.AddComponent<Host>();
            CoroutineObject<> routine(host, [] { return engine::Routine(); });
            harness.Engine().Destroy(node);
            harness.Frames(1);
            routine.Start();
        },
        "a routine object whose host is gone cannot start");
}

}  // namespace
