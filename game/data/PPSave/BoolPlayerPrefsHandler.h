#pragma once

#include <string>

#include "game/data/PPSave/BaseGenericPlayerPrefsHandler.h"

namespace Nivrel::GameData::PPSave {

// A flag kept as an integer entry: 1 for true, 0 for false; any stored number but 1 reads false.
class BoolPlayerPrefsHandler final : public BaseGenericPlayerPrefsHandler<bool> {
public:
    // Bound to the running engine's store.
    BoolPlayerPrefsHandler(std::string key, bool defaultValue);
    BoolPlayerPrefsHandler(engine::Engine& engine, std::string key, bool defaultValue);

protected:
    bool GetValue() override;
    void SetValue(const bool& value) override;
};

}  // namespace Nivrel::GameData::PPSave
