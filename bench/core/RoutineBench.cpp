/*
 * Measures how the engine runs 10,000 routines at once, on a virtual clock that moves only when a
 * frame advances it. Both benchmarks start their routines on a component in a new World and drive
 * them through its Frame. One times single frames of routines that never end; the other times
 * whole runs until no routine is left.
 */
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

class Host : public engine::Component {};

struct World {
    engine::VirtualClock* clock;
    std::unique_ptr<engine::Engine> engine;
    World() {
        engine::Log::SetTerminalOutput(false);
        auto c = std::make_unique<engine::VirtualClock>();
        // Kept before the move, since the engine then owns the clock that Frame advances.
        clock = c.get();
        engine = std::make_unique<engine::Engine>(std::move(c), engine::Engine::Options{});
    }
    void Frame() {
        clock->Advance(33'333);
        engine->Step();
    }
};

engine::Routine WaitForever(long& resumes) {
    while (true) {
        co_await engine::NextFrame();
        ++resumes;
    }
}

// One frame in which each of 10,000 waiting routines is resumed once.
void BM_TenThousandRoutinesResumeEachFrame(benchmark::State& state) {
    World world;
    auto& host = world.engine->CreateRoot("Host").AddComponent<Host>();
    long resumes = 0;
    for (int i = 0; i < state.range(0); ++i) {
        host.StartRoutine(WaitForever(resumes));
    }
    // The world and its routines are set up outside the timed loop, so only frames are measured.
    for (auto _ : state) {
        world.Frame();
    }
    state.SetItemsProcessed(resumes);
    state.counters["routines"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_TenThousandRoutinesResumeEachFrame)->Arg(10'000)->Unit(benchmark::kMicrosecond);

engine::Routine WaitSeconds(double seconds) {
    co_await engine::WaitForSeconds(seconds);
}

// 10,000 routines started with staggered time waits; the frames until every one has resumed and
// ended.
void BM_TenThousandTimedWaitsStartToEnd(benchmark::State& state) {
    for (auto _ : state) {
        World world;
        auto& host = world.engine->CreateRoot("Host").AddComponent<Host>();
        for (int i = 0; i < 10'000; ++i) {
            // The delays run from 0 to 0.95 s in steps of 0.05 s, with 500 routines sharing each
            // one.
            host.StartRoutine(WaitSeconds(0.05 * (i % 20)));
        }
        while (world.engine->Routines().Count() > 0) {
            world.Frame();
        }
    }
    state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK(BM_TenThousandTimedWaitsStartToEnd)->Unit(benchmark::kMillisecond);

}  // namespace
