/*
 * Checks coroutine routines hosted by components, delayed calls, the main-thread queue and the
 * clocks. A routine runs inside StartRoutine up to its first wait, and later steps happen as the
 * harness advances frames of 1/30 s. The host governs its lifetime: stopping the routine, or
 * disabling, deactivating or destroying the host, tears its frame down. Engine tests use simulated
 * time, so they don't sleep; only the last test reads the system clock.
 */
#include "engine/core/Routine.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/Time.h"
#include "tests/support/EngineHarness.h"

namespace {

using testing_support::EngineTest;

// Adds nothing of its own; routines and delayed calls just need a component to belong to.
class Host : public engine::Component {};

// Sets a flag when destroyed, to show that a stopped routine's frame was torn down.
struct Guard {
    std::shared_ptr<int> counter;
    ~Guard() {
        if (counter) {
            ++*counter;
        }
    }
};

// The mark is taken by value because the coroutine outlives the caller's temporary string. The log
// is a reference and must outlive the wait.
engine::Routine WaitThenMark(double seconds, std::vector<std::string>& log, std::string mark) {
    co_await engine::WaitForSeconds(seconds);
    log.push_back(mark);
}

TEST_F(EngineTest, RoutineRunsAtOnceUntilItsFirstWait) {
    auto& host = engine().CreateRoot("H").AddComponent<Host>();
    std::vector<std::string> log;
    // Without captures, the coroutine depends only on its parameters. The capturing lambdas in
    // other tests must stay named locals while their routine runs, because a coroutine reaches
    // captures through the lambda object and does not copy them.
    auto body = [](std::vector<std::string>& l) -> engine::Routine {
        l.push_back("before");
        co_await engine::NextFrame();
        l.push_back("after");
    };
    host.StartRoutine(body(log));
    EXPECT_EQ(log, std::vector<std::string>{"before"});
    harness.Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"before", "after"}));
}

TEST_F(EngineTest, GameTimeWaitsFollowTheTimeScaleAndRealTimeWaitsDoNot) {
    auto& host = engine().CreateRoot("H").AddComponent<Host>();
    std::vector<std::string> log;
    engine::Time::SetTimeScale(0.5);
    host.StartRoutine(WaitThenMark(1.0, log, "game"));
    auto real = [](std::vector<std::string>& l) -> engine::Routine {
        co_await engine::WaitForSecondsRealtime(1.0);
        l.push_back("real");
    };
    host.StartRoutine(real(log));
    // One real second is only 0.5 s of game time at this scale, so the game wait needs a second
    // one.
    harness.Advance(1.0);
    EXPECT_EQ(log, std::vector<std::string>{"real"});
    harness.Advance(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"real", "game"}));
}

TEST_F(EngineTest, WaitLandsOnTheFrameItsTimeIsReached) {
    auto& host = engine().CreateRoot("H").AddComponent<Host>();
    std::vector<std::string> log;
    host.StartRoutine(WaitThenMark(1.0, log, "done"));
    // 29 frames fall short of the second and the 30th must reach it exactly. Adding a rounded
    // 33,333 microseconds per frame would give 999,990 and finish a frame late.
    harness.Frames(29);
    EXPECT_TRUE(log.empty());
    harness.Frames(1);
    EXPECT_EQ(log.size(), 1u) << "thirty frames of 1/30 s make exactly one second";
}

TEST_F(EngineTest, PredicatesArePolledOncePerFrame) {
    auto& host = engine().CreateRoot("H").AddComponent<Host>();
    int polls = 0;
    bool open = false;
    bool passed = false;
    auto body = [&]() -> engine::Routine {
        co_await engine::WaitUntil([&] {
            ++polls;
            return open;
        });
        passed = true;
    };
    host.StartRoutine(body());
    // The predicate is tried once within StartRoutine, then once in each frame: 1 + 3 = 4.
    EXPECT_EQ(polls, 1);
    harness.Frames(3);
    EXPECT_EQ(polls, 4);
    open = true;
    harness.Frames(1);
    EXPECT_TRUE(passed);
}

engine::Routine Child(std::vector<std::string>& log, int depth) {
    log.push_back("child" + std::to_string(depth));
    if (depth > 0) {
        co_await Child(log, depth - 1);
    }
    co_await engine::NextFrame();
    log.push_back("end" + std::to_string(depth));
}

TEST_F(EngineTest, NestedRoutinesRunToTheirEndBeforeTheParentGoesOn) {
    auto& host = engine().CreateRoot("H").AddComponent<Host>();
    std::vector<std::string> log;
    auto parent = [&]() -> engine::Routine {
        // Each level waits one frame after its child ends. Frame 1 finishes child 0 and lets child
        // 1 reach its own wait; frame 2 finishes child 1 and, in the same frame, resumes the
        // parent.
        co_await Child(log, 1);
        log.push_back("parent");
    };
    host.StartRoutine(parent());
    EXPECT_EQ(log, (std::vector<std::string>{"child1", "child0"}));
    harness.Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"child1", "child0", "end0"}));
    harness.Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"child1", "child0", "end0", "end1", "parent"}));
}

engine::Routine Instant(int& count) {
    ++count;
    co_return;
}

TEST_F(EngineTest, AThousandsOfChildrenThatEndAtOnceDoNotGrowTheStack) {
    auto& host = engine().CreateRoot("H").AddComponent<Host>();
    int count = 0;
    auto loop = [&]() -> engine::Routine {
        // No child suspends, so the whole loop runs inside StartRoutine. If each finished child
        // resumed its parent through a nested call, 200,000 rounds would pile up stack frames.
        for (int i = 0; i < 200'000; ++i) {
            co_await Instant(count);
        }
    };
    host.StartRoutine(loop());
    EXPECT_EQ(count, 200'000);
}

TEST_F(EngineTest, StoppingOrDisablingOrDestroyingTheHostEndsTheRoutineAndRunsDestructors) {
    struct Case {
        const char* name;
        std::function<void(Host&, engine::RoutineHandle)> end;
    };
    std::vector<Case> cases = {
        {"stop", [](Host& h, engine::RoutineHandle r) { h.StopRoutine(r); }},
        {"disable", [](Host& h, engine::RoutineHandle) { h.SetEnabled(false); }},
        {"deactivate", [](Host& h, engine::RoutineHandle) { h.GetNode().SetActive(false); }},
        {"destroy", [](Host& h, engine::RoutineHandle) { h.GetEngine().Destroy(h.GetNode()); }},
    };
    for (auto& c : cases) {
        auto& host = engine().CreateRoot(c.name).AddComponent<Host>();
        auto destroyed = std::make_shared<int>(0);
        bool resumed = false;
        auto body = [](std::shared_ptr<int> counter, bool& flag) -> engine::Routine {
            Guard guard{counter};
            co_await engine::WaitForSeconds(0.5);
            flag = true;
        };
        auto handle = host.StartRoutine(body(destroyed, resumed));
        // Two frames are about 0.07 s, so the routine is still inside its 0.5 s wait when it is
        // ended.
        harness.Frames(2);
        c.end(host, handle);
        // Runs well past the wait, so a surviving routine would set the flag. It also gives the
        // deferred destruction its end of frame.
        harness.Advance(1.0);
        EXPECT_FALSE(resumed) << c.name;
        // Exactly one means the frame's locals were destroyed, and only once.
        EXPECT_EQ(*destroyed, 1) << c.name;
        EXPECT_FALSE(engine().Routines().IsRunning(handle)) << c.name;
    }
}

TEST_F(EngineTest, RoutineMayStopItselfAndStartOthers) {
    auto& host = engine().CreateRoot("H").AddComponent<Host>();
    std::vector<std::string> log;
    engine::RoutineHandle self;
    auto body = [&]() -> engine::Routine {
        host.StartRoutine(WaitThenMark(0.1, log, "other"));
        // self is assigned only when StartRoutine returns, which happens at this first suspension;
        // stopping earlier would use an empty handle.
        co_await engine::NextFrame();
        // Stopping the running routine does not cut it off here: it goes on to the next co_await
        // and is never resumed.
        host.StopRoutine(self);
        log.push_back("still runs until it suspends");
        co_await engine::NextFrame();
        log.push_back("never");
    };
    self = host.StartRoutine(body());
    harness.Advance(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"still runs until it suspends", "other"}));
}

TEST_F(EngineTest, StartingOnAnInactiveHostLogsAndDoesNothing) {
    auto& node = engine().CreateRoot("H");
    auto& host = node.AddComponent<Host>();
    node.SetActive(false);
    bool ran = false;
    auto body = [&]() -> engine::Routine {
        ran = true;
        co_return;
    };
    // Calling body() creates the coroutine without running it, so a refused start leaves ran
    // false.
    EXPECT_FALSE(host.StartRoutine(body()));
    EXPECT_FALSE(ran);
    EXPECT_NE(harness.LogText().find("routine not started"), std::string::npos);
}

TEST_F(EngineTest, DelayedCallsRunOnceAndCanBeCancelled) {
    auto& host = engine().CreateRoot("H").AddComponent<Host>();
    int calls = 0;
    host.Invoke("Tick", 0.5, [&] { ++calls; });
    // Adds 100 so that a cancelled call that still ran would show up clearly in the count.
    host.Invoke("Other", 0.5, [&] { calls += 100; });
    EXPECT_TRUE(host.IsInvoking("Tick"));
    host.CancelInvoke("Other");
    // 0.4 s is before the 0.5 s delay, and the next 0.2 s goes past it.
    harness.Advance(0.4);
    EXPECT_EQ(calls, 0);
    harness.Advance(0.2);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(host.IsInvoking("Tick"));
    harness.Advance(1.0);
    EXPECT_EQ(calls, 1);
}

TEST_F(EngineTest, WorkerCompletionsRunOnTheMainThreadInTheNextFrame) {
    std::vector<int> order;
    auto mainThread = std::this_thread::get_id();
    std::atomic<bool> wrongThread{false};
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) {
            // i is copied because the loop variable is gone by the time the completion runs.
            engine().MainQueue().Post([&, i] {
                wrongThread = wrongThread || std::this_thread::get_id() != mainThread;
                order.push_back(i);
            });
        }
    });
    // Joining first makes sure all three are queued, and that the empty check below does not race
    // with the worker.
    worker.join();
    EXPECT_TRUE(order.empty());
    harness.Frames(1);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(wrongThread);
}

TEST_F(EngineTest, ClocksSeparateGameUnscaledRealAndUtcTime) {
    engine().SetTimeScale(2.0);
    auto utcBefore = engine::Time::UtcNow();
    harness.Advance(1.0);
    // One second at scale 2 gives two seconds of game time; the other clocks ignore the scale.
    EXPECT_DOUBLE_EQ(engine::Time::GameTime(), 2.0);
    EXPECT_DOUBLE_EQ(engine::Time::UnscaledTime(), 1.0);
    EXPECT_DOUBLE_EQ(engine::Time::RealtimeSinceStartup(), 1.0);
    EXPECT_EQ(engine::Time::UtcNow() - utcBefore, engine::TicksPerSecond);
    harness.Clock().JumpUtc(3LL * 24 * 3600 * engine::TicksPerSecond);
    harness.Frames(1);
    // 30 frames for the second, plus the one after the jump.
    EXPECT_EQ(engine().Time().frame, 31u);
    EXPECT_GT(engine().Time().utcNow - utcBefore, 3LL * 24 * 3600 * engine::TicksPerSecond);
    // A normal frame is about 33,333 microseconds, so the three-day jump must not leak into the
    // delta.
    EXPECT_LT(engine().Time().unscaledDelta, 40'000)
        << "jumping the wall clock is not a long frame";
}

TEST(SystemClock, UtcIsDotNetTicksSinceTheYearOne) {
    // 2001-01-01T00:00:00Z is 631,139,040,000,000,000 ticks after 0001-01-01.
    EXPECT_EQ(engine::UnixEpochTicks + 978'307'200LL * engine::TicksPerSecond,
              631'139'040'000'000'000LL);
    engine::SystemClock clock;
    engine::Ticks expected =
        engine::UnixEpochTicks +
        static_cast<engine::Ticks>(std::time(nullptr)) * engine::TicksPerSecond;
    // std::time gives whole seconds and is read separately, so the two can only agree within a
    // margin.
    EXPECT_LT(std::llabs(clock.UtcNow() - expected), 5 * engine::TicksPerSecond);
    engine::Micros before = clock.RealSinceStart();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GT(clock.RealSinceStart(), before);
}

}  // namespace
