#include "game/data/PPSave/BasePlayerPrefsHandler.h"

#include <cstdlib>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/data/PPSave/PPSaveLog.h"

namespace Nivrel::GameData::PPSave {
namespace {

engine::PreferenceStore* chosenStore = nullptr;

}  // namespace

engine::Event<>& BasePlayerPrefsHandler::OnClearAll() {
    static engine::Event<> event;
    return event;
}

void BasePlayerPrefsHandler::UseStore(engine::PreferenceStore* store) { chosenStore = store; }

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
        "[PlayerPrefs]: no preference store: provide one to the engine or call BasePlayerPrefsHandler::UseStore");
    std::abort();
}

void BasePlayerPrefsHandler::SubscribeToClearAll() {
    _clearAllSubscription = OnClearAll().Subscribe([this] { Clear(); });
}

void ColorLine(std::string_view message, float r, float g, float b) {
    auto channel = [](float value) {
        float scaled = value * 255.0f;
        return scaled <= 0.0f ? 0u : scaled >= 255.0f ? 255u : static_cast<unsigned>(scaled);
    };
    engine::Log::Info(fmt::format("<color=#{:02X}{:02X}{:02X}>{}</color>", channel(r), channel(g), channel(b), message));
}

}  // namespace Nivrel::GameData::PPSave
