/*
 * Caches one text and either saves each change or, over a placeholder, keeps the text for the
 * account whose read failed. A real answer from that account picks the kept text over the loaded
 * one, saves it and then forgets it.
 */
#include "game/data/StringHandler.h"

namespace talebound {

const std::string& StringHandler::Empty() {
    // Static because Value() returns a reference to it, which must outlive the call.
    static const std::string empty;
    return empty;
}

StringHandler::StringHandler(std::string name, std::string defaultValue, SaveOperation save,
                             LoadOperation load, UnmergedChanges* unmerged)
    : _name(std::move(name)),
      _defaultValue(std::move(defaultValue)),
      _save(std::move(save)),
      _load(std::move(load)),
      _unmerged(unmerged) {}

void StringHandler::SetValue(const std::string& value) {
    // While no value exists yet, any text counts as a change.
    if (_value && *_value == value) {
        return;
    }
    _value = value;
    OnChangeValue.Raise(value);
    if (_placeholder) {
        if (_unmerged) {
            // Texts cannot be summed like integers, so the whole new text is kept.
            _unmerged->KeepText(_placeholderSource, _name, value);
        }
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
    // A text the game set for the account that answered, in this run or an earlier one.
    std::optional<std::string> kept;
    if (loaded.real && !loaded.source.empty() && _unmerged) {
        kept = _unmerged->Text(loaded.source, _name);
    }
    if (loaded.real) {
        _placeholder = false;
    } else if (!_placeholder || loaded.source != _placeholderSource) {
        _placeholder = true;
        _placeholderSource = loaded.source;
    }
    // With "B" kept and "A" loaded, "B" becomes the value and is saved below.
    const std::string& value = kept ? *kept : loaded.value;
    if (!_value || *_value != value) {
        _value = value;
        OnChangeValue.Raise(Value());
    }
    _isLoaded = true;
    if (kept) {
        // Saving comes first, so the kept text is not forgotten before its save has been
        // requested.
        Save();
        _unmerged->Forget(loaded.source, _name);
    }
}

}  // namespace talebound
