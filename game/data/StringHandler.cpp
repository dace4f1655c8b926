#include "game/data/StringHandler.h"

namespace talebound {

const std::string& StringHandler::Empty() {
    static const std::string empty;
    return empty;
}

StringHandler::StringHandler(std::string name, std::string defaultValue, SaveOperation save,
                             LoadOperation load)
    : _name(std::move(name)),
      _defaultValue(std::move(defaultValue)),
      _save(std::move(save)),
      _load(std::move(load)) {}

void StringHandler::SetValue(const std::string& value) {
    if (_value && *_value == value) {
        return;
    }
    _value = value;
    OnChangeValue.Raise(value);
    if (_placeholder) {
        _changedOnPlaceholder = true;
        return;
    }
    Save();
}

void StringHandler::Save() {
    if (_save) {
        _save(_name, Value());
    }
}

void StringHandler::Load() {
    _isLoaded = false;
    if (_load) {
        _load(
            _name, [this](const LoadedValue<std::string>& loaded) { OnValueLoaded(loaded); },
            _defaultValue);
    }
}

void StringHandler::OnValueLoaded(const LoadedValue<std::string>& loaded) {
    if (_placeholder && loaded.source != _placeholderSource) {
        _placeholder = false;
        _changedOnPlaceholder = false;
    }
    bool keepOwn = _placeholder && loaded.real && _changedOnPlaceholder;
    if (loaded.real) {
        _placeholder = false;
        _changedOnPlaceholder = false;
    } else if (!_placeholder) {
        _placeholder = true;
        _changedOnPlaceholder = false;
        _placeholderSource = loaded.source;
    }
    if (keepOwn) {
        _isLoaded = true;
        Save();
        return;
    }
    if (!_value || *_value != loaded.value) {
        _value = loaded.value;
        OnChangeValue.Raise(Value());
    }
    _isLoaded = true;
}

}  // namespace talebound
