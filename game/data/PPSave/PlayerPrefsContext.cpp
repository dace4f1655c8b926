/*
 * Finds or creates the one context an engine's preference values share, and reaches the store
 * through that engine.
 */
#include "game/data/PPSave/PlayerPrefsContext.h"

#include "engine/core/Engine.h"
#include "engine/prefs/PreferenceStore.h"

namespace Nivrel::GameData::PPSave {

PlayerPrefsContext& PlayerPrefsContext::Of(engine::Engine& engine) {
    if (auto* context = engine.Find<PlayerPrefsContext>()) {
        return *context;
    }
    // Handing the context to the engine lets later calls find this same object.
    return engine.Provide(std::make_unique<PlayerPrefsContext>(engine));
}

engine::PreferenceStore& PlayerPrefsContext::Store() const {
    return _engine->Service<engine::PreferenceStore>();
}

}  // namespace Nivrel::GameData::PPSave
