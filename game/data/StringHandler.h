#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "game/data/IntegerHandler.h"
#include "game/data/UnmergedChanges.h"

namespace talebound {

// One text resource of the player (reward times), shaped like IntegerHandler without the
// direction event. After a failed cloud read, a value set by the game is held back from the
// cloud (and kept durably in UnmergedChanges); when the real value of that account arrives, in
// this run or a later one, the game's newer value wins and is saved.
class StringHandler {
public:
    using SaveOperation = std::function<void(const std::string& name, const std::string& value)>;
    using LoadOperation = std::function<void(const std::string& name,
                                             std::function<void(LoadedValue<std::string>)> done,
                                             const std::string& defaultValue)>;

    // `unmerged` may be null: a value set over a placeholder is then dropped when the real value
    // arrives.
    StringHandler(std::string name, std::string defaultValue, SaveOperation save,
                  LoadOperation load, UnmergedChanges* unmerged);

    const std::string& Name() const { return _name; }
    // Empty until the first load delivers.
    const std::string& Value() const { return _value ? *_value : Empty(); }
    bool HasValue() const { return _value.has_value(); }
    void SetValue(const std::string& value);
    const std::string& DefaultValue() const { return _defaultValue; }
    bool IsLoaded() const { return _isLoaded; }
    bool IsPlaceholder() const { return _placeholder; }

    void Load();
    void Save();
    void OnValueLoaded(const LoadedValue<std::string>& loaded);

    engine::Event<const std::string&> OnChangeValue;

private:
    static const std::string& Empty();

    std::string _name;
    std::optional<std::string> _value;
    std::string _defaultValue;
    bool _isLoaded = false;
    bool _placeholder = false;
    std::string _placeholderSource;
    SaveOperation _save;
    LoadOperation _load;
    UnmergedChanges* _unmerged;
};

}  // namespace talebound
