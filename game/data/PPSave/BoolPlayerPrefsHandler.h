#pragma once

#include <string>

#include "game/data/PPSave/BaseGenericPlayerPrefsHandler.h"

namespace Nivrel::GameData::PPSave {

// A flag kept as an integer entry: 1 for true, 0 for false; any stored number but 1 reads false.
class BoolPlayerPrefsHandler final : public BaseGenericPlayerPrefsHandler<bool> {
public:
    BoolPlayerPrefsHandler(std::string key, bool defaultValue);

protected:
    bool GetValue() override;
    void SetValue(const bool& value) override;
};

}  // namespace Nivrel::GameData::PPSave
