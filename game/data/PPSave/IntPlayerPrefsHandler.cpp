/*
 * Stores an integer directly as an integer entry of the preference store.
 */
#include "game/data/PPSave/IntPlayerPrefsHandler.h"

#include "engine/core/Engine.h"
#include "engine/prefs/PreferenceStore.h"

namespace Nivrel::GameData::PPSave {

IntPlayerPrefsHandler::IntPlayerPrefsHandler(std::string key, int defaultValue)
    : IntPlayerPrefsHandler(engine::Engine::Current(), std::move(key), defaultValue) {}

IntPlayerPrefsHandler::IntPlayerPrefsHandler(engine::Engine& engine, std::string key,
                                             int defaultValue)
    : BaseGenericPlayerPrefsHandler<int>(engine, std::move(key), defaultValue) {
    // Runs here because Initialize needs this class's GetValue and SetValue, which virtual calls
    // from the base constructor would not reach.
    Initialize();
}

int IntPlayerPrefsHandler::GetValue() {
    // An absent key yields the default, which Initialize then writes to the store.
    return Store().GetInt(PlayerPrefName(), _defaultValue);
}

void IntPlayerPrefsHandler::SetValue(const int& value) {
    (void)Store().SetInt(PlayerPrefName(), value);  // a failure is logged by the store
}

}  // namespace Nivrel::GameData::PPSave
