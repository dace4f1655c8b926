/*
 * Stores a flag through the integer entries of the preference store.
 */
#include "game/data/PPSave/BoolPlayerPrefsHandler.h"

#include "engine/core/Engine.h"
#include "engine/prefs/PreferenceStore.h"

namespace Nivrel::GameData::PPSave {

BoolPlayerPrefsHandler::BoolPlayerPrefsHandler(std::string key, bool defaultValue)
    : BoolPlayerPrefsHandler(engine::Engine::Current(), std::move(key), defaultValue) {}

BoolPlayerPrefsHandler::BoolPlayerPrefsHandler(engine::Engine& engine, std::string key,
                                               bool defaultValue)
    : BaseGenericPlayerPrefsHandler<bool>(engine, std::move(key), defaultValue) {
    // Initialize calls the virtual GetValue and SetValue, which would not reach this class from
    // the base constructor.
    Initialize();
}

bool BoolPlayerPrefsHandler::GetValue() {
    // A stored 2 reads as false, and Initialize then writes 0 over it.
    return Store().GetInt(PlayerPrefName(), _defaultValue ? 1 : 0) == 1;
}

void BoolPlayerPrefsHandler::SetValue(const bool& value) {
    (void)Store().SetInt(PlayerPrefName(), value ? 1 : 0);  // a failure is logged by the store
}

}  // namespace Nivrel::GameData::PPSave
