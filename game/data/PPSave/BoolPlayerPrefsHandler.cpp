#include "game/data/PPSave/BoolPlayerPrefsHandler.h"

namespace Nivrel::GameData::PPSave {

BoolPlayerPrefsHandler::BoolPlayerPrefsHandler(std::string key, bool defaultValue)
    : BaseGenericPlayerPrefsHandler<bool>(std::move(key), defaultValue) {
    Initialize();
}

bool BoolPlayerPrefsHandler::GetValue() {
    return Store().GetInt(PlayerPrefName(), _defaultValue ? 1 : 0) == 1;
}

void BoolPlayerPrefsHandler::SetValue(const bool& value) {
    (void)Store().SetInt(PlayerPrefName(), value ? 1 : 0);  // a failure is logged by the store
}

}  // namespace Nivrel::GameData::PPSave
