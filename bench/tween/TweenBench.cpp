/*
 * Times TweenManager: stepping endless float tweens, stepping a mix of tween kinds, and creating
 * short tweens and running them until they are removed. The tweens read and write plain vectors
 * through lambdas that hold raw pointers into them, so the vectors get their full size first and
 * must not grow afterwards. One timed pass is a single Update in the stepping benchmarks and a
 * whole create-and-finish round in the last one.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/TweenManager.h"

namespace {

using engine::Micros;
// Microseconds per step, about 30 frames a second.
constexpr Micros Frame = 33'333;

// One frame of a thousand endless float tweens (yoyo fades).
void BM_StepFloatTweens(benchmark::State& state) {
    const auto count = static_cast<size_t>(state.range(0));
    engine::TweenManager tweens;
    std::vector<float> values(count);
    for (size_t i = 0; i < count; ++i) {
        float* v = &values[i];
        // Durations run from 0.5 s for the first tween to 1.499 s for the thousandth, so the turns
        // of the loops spread over many frames instead of falling together.
        tweens
            .To<float>([v] { return *v; }, [v](float x) { *v = x; }, 1.0f,
                       0.5 + 0.001 * static_cast<double>(i))
            .SetLoops(-1, engine::LoopType::Yoyo);
    }
    for (auto _ : state) {
        tweens.Update(Frame, Frame);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StepFloatTweens)->Arg(1000);

// One frame of a screenful mix: moves, punches, counts and three-part sequences, a quarter each.
void BM_StepMixedTweens(benchmark::State& state) {
    const auto count = static_cast<size_t>(state.range(0));
    engine::TweenManager tweens;
    // All four vectors have the full count, though each kind uses only a quarter of the slots, so
    // that i can index them directly.
    std::vector<engine::Vec2> positions(count);
    std::vector<engine::Vec3> scales(count, engine::Vec3{1, 1, 1});
    std::vector<int> numbers(count);
    std::vector<float> alphas(count);
    for (size_t i = 0; i < count; ++i) {
        switch (i % 4) {
            case 0: {
                auto* p = &positions[i];
                tweens
                    .To<engine::Vec2>([p] { return *p; }, [p](engine::Vec2 v) { *p = v; },
                                      engine::Vec2{300, 500}, 0.3)
                    .SetEase(engine::Ease::OutCubic)
                    .SetLoops(-1, engine::LoopType::Yoyo);
                break;
            }
            case 1: {
                auto* s = &scales[i];
                tweens
                    .Punch<engine::Vec3>([s] { return *s; }, [s](engine::Vec3 v) { *s = v; },
                                         engine::Vec3{0.4f, 0.2f, 0}, 0.3, 10, 1)
                    .SetLoops(-1);
                break;
            }
            case 2: {
                auto* n = &numbers[i];
                tweens.To<int>([n] { return *n; }, [n](int v) { *n = v; }, 1000, 0.5)
                    .SetEase(engine::Ease::Linear)
                    .SetLoops(-1, engine::LoopType::Yoyo);
                break;
            }
            default: {
                auto* a = &alphas[i];
                auto get = [a] { return *a; };
                auto set = [a](float v) { *a = v; };
                // The two fades last 0.2 s each, so one round takes 0.4 s, about 12 steps. From
                // gives each fade a fixed start, whatever the float holds when it begins.
                tweens.NewSequence()
                    .Append(tweens.To<float>(get, set, 0.0f, 0.2).From(1.0f))
                    .AppendCallback([a] { *a = 0; })
                    .Append(tweens.To<float>(get, set, 1.0f, 0.2).From(0.0f))
                    .SetLoops(-1);
                break;
            }
        }
    }
    for (auto _ : state) {
        tweens.Update(Frame, Frame);
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(scales.data());
        benchmark::DoNotOptimize(numbers.data());
        benchmark::DoNotOptimize(alphas.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StepMixedTweens)->Arg(1000);

// Making a thousand short tweens and running them to their end (and removal), frame by frame.
void BM_CreateRunAndRemoveTweens(benchmark::State& state) {
    const auto count = static_cast<size_t>(state.range(0));
    std::vector<float> values(count);
    engine::TweenManager tweens;
    for (auto _ : state) {
        for (size_t i = 0; i < count; ++i) {
            float* v = &values[i];
            tweens.To<float>([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 0.1);
        }
        // Three steps make 99,999 µs, just short of the 0.1 s duration, so it takes a fourth to
        // finish the tweens; Count then reaches 0 and ends the loop.
        while (tweens.Count() > 0) {
            tweens.Update(Frame, Frame);
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CreateRunAndRemoveTweens)->Arg(1000);

}  // namespace
