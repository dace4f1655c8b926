/*
 * Provides preferences, assets and tweens to an engine, in that order. Preferences that cannot be
 * opened on disk are replaced by a store in memory; only when that fails too does the function
 * return an error, before anything has been provided.
 */
#include "engine/runtime/StandardServices.h"

#include <fmt/format.h>

#include "engine/assets/AssetLoader.h"
#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/tween/EngineTweens.h"

namespace engine {

Status InstallStandardServices(Engine& engine) {
    auto prefs = PreferenceStore::Open(engine.DataDir());
    if (!prefs.Ok()) {
        // The game still runs, but nothing it stores outlives the process.
        Log::Error(fmt::format("preferences cannot be kept in {}: {}", engine.DataDir().string(),
                               prefs.Message()));
        prefs = PreferenceStore::OpenInMemory();
        if (!prefs.Ok()) {
            return Error{prefs.Message()};
        }
    }
    engine.Provide<PreferenceStore>(std::move(prefs.Value()));
    engine.Provide<AssetLoader>(
        std::make_unique<AssetLoader>(engine.ContentDir(), engine.MainQueue()));
    // Called for its effect: the first call creates the manager and adds its frame hook.
    TweensOf(engine);
    return Status::Success();
}

}  // namespace engine
