#include "game/data/PPSave/IntPlayerPrefsHandler.h"

namespace Nivrel::GameData::PPSave {

IntPlayerPrefsHandler::IntPlayerPrefsHandler(std::string key, int defaultValue)
    : BaseGenericPlayerPrefsHandler<int>(std::move(key), defaultValue) {
    Initialize();
}

int IntPlayerPrefsHandler::GetValue() {
    return Store().GetInt(PlayerPrefName(), _defaultValue);
}

void IntPlayerPrefsHandler::SetValue(const int& value) {
    (void)Store().SetInt(PlayerPrefName(), value);  // a failure is logged by the store
}

}  // namespace Nivrel::GameData::PPSave
