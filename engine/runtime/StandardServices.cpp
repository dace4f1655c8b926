#include "engine/runtime/StandardServices.h"

#include <fmt/format.h>

#include "engine/assets/AssetLoader.h"
#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/tween/TweenManager.h"

namespace engine {

Status InstallStandardServices(Engine& engine) {
    auto prefs = PreferenceStore::Open(engine.DataDir());
    if (!prefs.Ok()) {
        // The game still runs, but nothing it stores outlives the process.
        Log::Error(fmt::format("preferences cannot be kept in {}: {}", engine.DataDir().string(), prefs.Message()));
        prefs = PreferenceStore::OpenInMemory();
        if (!prefs.Ok()) {
            return Error{prefs.Message()};
        }
    }
    engine.Provide<PreferenceStore>(std::move(prefs.Value()));
    engine.Provide<AssetLoader>(std::make_unique<AssetLoader>(engine.ContentDir(), engine.MainQueue()));
    auto& tweens = engine.Provide<TweenManager>(std::make_unique<TweenManager>());
    engine.AddFrameHook(FramePhase::Tweens, [&engine, &tweens] {
        tweens.Update(engine.Time().delta, engine.Time().unscaledDelta);
    });
    return Status::Success();
}

TweenManager& GetTweens() { return Engine::Current().Service<TweenManager>(); }

}  // namespace engine
