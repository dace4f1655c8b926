#pragma once

#include <string>

#include "game/data/PPSave/BaseGenericPlayerPrefsHandler.h"

namespace Nivrel::GameData::PPSave {

// An integer kept as an integer entry.
class IntPlayerPrefsHandler final : public BaseGenericPlayerPrefsHandler<int> {
public:
    // Bound to the running engine's store.
    IntPlayerPrefsHandler(std::string key, int defaultValue);
    IntPlayerPrefsHandler(engine::Engine& engine, std::string key, int defaultValue);

protected:
    int GetValue() override;
    void SetValue(const int& value) override;
};

}  // namespace Nivrel::GameData::PPSave
