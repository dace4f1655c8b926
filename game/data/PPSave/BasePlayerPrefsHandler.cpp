#include "game/data/PPSave/BasePlayerPrefsHandler.h"

#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"

namespace Nivrel::GameData::PPSave {
namespace {

engine::PreferenceStore* chosenStore = nullptr;

}  // namespace

engine::Event<>& BasePlayerPrefsHandler::OnClearAll() {
    static engine::Event<> event;
    return event;
}

void BasePlayerPrefsHandler::UseStore(engine::PreferenceStore* store) {
    chosenStore = store;
}

engine::PreferenceStore& BasePlayerPrefsHandler::Store() {
    if (chosenStore != nullptr) {
        return *chosenStore;
    }
    if (engine::Engine* current = engine::Engine::CurrentOrNull()) {
        if (auto* store = current->Find<engine::PreferenceStore>()) {
            return *store;
        }
    }
    engine::Log::Error(
        "[PlayerPrefs]: no preference store: provide one to the engine or call "
        "BasePlayerPrefsHandler::UseStore");
    std::abort();
}

void BasePlayerPrefsHandler::SubscribeToClearAll() {
    _clearAllSubscription = OnClearAll().Subscribe([this] { Clear(); });
}

}  // namespace Nivrel::GameData::PPSave
