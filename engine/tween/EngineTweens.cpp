/*
 * Creates an engine's tween manager on demand and ties its stepping to the engine's frame.
 */
#include "engine/tween/EngineTweens.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/tween/TweenManager.h"

namespace engine {

TweenManager& TweensOf(Engine& engine) {
    // Looking first keeps a second hook from being added, which would step the tweens twice per
    // frame.
    if (TweenManager* existing = engine.Find<TweenManager>()) {
        return *existing;
    }
    TweenManager& tweens = engine.Provide(std::make_unique<TweenManager>());
    engine.AddFrameHook(FramePhase::Tweens, [&engine, &tweens] {
        const FrameTime& time = engine.Time();
        tweens.Update(time.delta, time.unscaledDelta);
    });
    return tweens;
}

TweenManager& CurrentTweens() {
    return TweensOf(Engine::Current());
}

}  // namespace engine
