#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "game/data/UnmergedChanges.h"

namespace talebound {

// What a load delivers: the value, and whether it is the store's real value. A value that is
// not real is a placeholder left by a failed cloud read.
template <typename T>
struct LoadedValue {
    T value;
    bool real = true;
    // Which store answered: the account's identifier, or empty for the preference store. A
    // difference kept for one account is never applied to another's value.
    std::string source;
};

// One integer resource of the player (diamonds, cards...), kept in memory and mirrored to the
// store chosen by the database controller. Changing Value raises the events and saves.
//
// After a failed cloud read the value is a placeholder. Changes made on top of it are kept as a
// difference (durably, in UnmergedChanges) and not written, so they cannot overwrite the real
// cloud value; when a later read of that account brings the real value, in this run or a later
// one, the difference is applied to it and the sum is saved.
class IntegerHandler {
public:
    using SaveOperation = std::function<void(const std::string& name, int value)>;
    using LoadOperation = std::function<void(
        const std::string& name, std::function<void(LoadedValue<int>)> done, int defaultValue)>;

    // `unmerged` may be null: changes over a placeholder are then dropped when the real value
    // arrives.
    IntegerHandler(std::string name, int defaultValue, SaveOperation save, LoadOperation load,
                   UnmergedChanges* unmerged);

    const std::string& Name() const { return _name; }
    int Value() const { return _value; }
    void SetValue(int value);
    int DefaultValue() const { return _defaultValue; }
    bool IsLoaded() const { return _isLoaded; }
    // True while the value rests on a failed cloud read.
    bool IsPlaceholder() const { return _placeholder; }

    void Load();
    void Save();
    // A value that arrived from the store: replaces the cached one (raising OnChangeValue only)
    // and marks the resource loaded.
    void OnValueLoaded(const LoadedValue<int>& loaded);

    engine::Event<int> OnChangeValue;
    engine::Event<int, int> OnChangeValueDirection;  // new value, new minus old

private:
    std::string _name;
    int _value = 0;
    int _defaultValue;
    bool _isLoaded = false;
    bool _placeholder = false;
    std::string _placeholderSource;
    SaveOperation _save;
    LoadOperation _load;
    UnmergedChanges* _unmerged;
};

}  // namespace talebound
