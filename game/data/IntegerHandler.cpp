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
                               LoadOperation load)
    : _name(std::move(name)),
      _defaultValue(defaultValue),
      _save(std::move(save)),
      _load(std::move(load)) {}

void IntegerHandler::SetValue(int value) {
    if (value == _value) {
        return;
    }
    int old = _value;
    _value = value;
    OnChangeValueDirection.Raise(value, value - old);
    OnChangeValue.Raise(value);
    if (_placeholder) {
        _unsavedDifference += static_cast<std::int64_t>(value) - old;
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
    if (_placeholder && loaded.source != _placeholderSource) {
        _placeholder = false;
        _unsavedDifference = 0;
    }
    bool carryChanges = _placeholder && loaded.real && _unsavedDifference != 0;
    if (carryChanges) {
        value = Clamped(value + _unsavedDifference);
    }
    if (loaded.real) {
        _placeholder = false;
        _unsavedDifference = 0;
    } else if (!_placeholder) {
        _placeholder = true;
        _unsavedDifference = 0;
        _placeholderSource = loaded.source;
    }
    if (value != _value) {
        _value = value;
        OnChangeValue.Raise(value);
    }
    _isLoaded = true;
    if (carryChanges) {
        Save();
    }
}

}  // namespace talebound
