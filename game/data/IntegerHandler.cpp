/*
 * Caches one integer and decides, on each change, whether it goes to the store or is held back as
 * a difference. SetValue raises the events first, then either saves or, over a placeholder, adds
 * to the kept difference. Load hands OnValueLoaded to the load operation as its callback, and a
 * real answer there absorbs the difference and ends the placeholder state.
 */
#include "game/data/IntegerHandler.h"

#include <algorithm>
#include <limits>

namespace talebound {

namespace {
int Clamped(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}
}  // namespace

IntegerHandler::IntegerHandler(std::string name, int defaultValue, SaveOperation save,
                               LoadOperation load, UnmergedChanges* unmerged)
    : _name(std::move(name)),
      _defaultValue(defaultValue),
      _save(std::move(save)),
      _load(std::move(load)),
      _unmerged(unmerged) {}

void IntegerHandler::SetValue(int value) {
    if (value == _value) {
        return;
    }
    int old = _value;
    _value = value;
    OnChangeValueDirection.Raise(value, value - old);
    OnChangeValue.Raise(value);
    if (_placeholder) {
        // The difference accumulates over successive changes: from 5 to 8 keeps 3, then from 8 to
        // 6 keeps 3 + 6 - 8 = 1.
        if (_unmerged) {
            _unmerged->KeepDifference(
                _placeholderSource, _name,
                _unmerged->Difference(_placeholderSource, _name) + value - old);
        }
        return;
    }
    Save();
}

void IntegerHandler::Save() {
    if (_save) {
        _save(_name, _value);
    }
}

void IntegerHandler::Load() {
    _isLoaded = false;
    if (_load) {
        _load(
            _name, [this](const LoadedValue<int>& loaded) { OnValueLoaded(loaded); },
            _defaultValue);
    }
}

void IntegerHandler::OnValueLoaded(const LoadedValue<int>& loaded) {
    int value = loaded.value;
    // Changes kept for the account that answered, from this run or an earlier one.
    std::int64_t difference = 0;
    if (loaded.real && !loaded.source.empty() && _unmerged) {
        difference = _unmerged->Difference(loaded.source, _name);
    }
    if (difference != 0) {
        // A real value of 10 with a kept difference of 3 becomes 13; a sum outside the int range
        // stops at its limit.
        value = Clamped(value + difference);
    }
    if (loaded.real) {
        _placeholder = false;
    } else if (!_placeholder || loaded.source != _placeholderSource) {
        _placeholder = true;
        _placeholderSource = loaded.source;
    }
    if (value != _value) {
        _value = value;
        OnChangeValue.Raise(value);
    }
    _isLoaded = true;
    // The sum is handed to the save before the difference is forgotten, so the change is not
    // dropped before its save has been requested.
    if (difference != 0) {
        Save();
        _unmerged->Forget(loaded.source, _name);
    }
}

}  // namespace talebound
