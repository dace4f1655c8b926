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
    Store().SetInt(PlayerPrefName(), value ? 1 : 0);
}

}  // namespace Nivrel::GameData::PPSave
