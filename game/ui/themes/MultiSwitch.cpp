/*
 * Lets the player step through a ring of options with two buttons. Init picks the starting option
 * from a stored number; a click moves one place, shows the option and then raises OnClick. Nothing
 * is stored here, so that is left to the listeners.
 */
#include "game/ui/themes/MultiSwitch.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"

namespace talebound {

void MultiSwitch::Awake() {
    if (auto* button = rightButton.Get()) {
        _right = button->OnClick.Subscribe([this] { RightClick(); });
    }
    if (auto* button = leftButton.Get()) {
        _left = button->OnClick.Subscribe([this] { LeftClick(); });
    }
}

// Goes through Show alone, so OnOptionShown is raised but OnClick is not; calling it again to
// refresh the display does not count as a player's choice.
void MultiSwitch::Init(const std::string& keyOption) {
    auto* prefs = GetEngine().Find<engine::PreferenceStore>();
    int index = prefs != nullptr ? prefs->GetInt(keyOption, 0) : 0;
    if (index < 0 || index >= static_cast<int>(options.size())) {
        // A stored number that names no option (a newer build's, say) shows the first one.
        engine::Log::Warning("MultiSwitch: stored " + keyOption + " " + std::to_string(index) +
                             " names no option");
        index = 0;
    }
    Show(index);
}

void MultiSwitch::RightClick() {
    if (options.empty()) {
        return;
    }
    int next = _currentOptionIndex + 1;
    // With three options, a step right from 2 gives 3 and wraps to 0; LeftClick wraps from 0 to 2.
    Show(next >= static_cast<int>(options.size()) ? 0 : next);
    OnClick.Raise(_currentOptionIndex);
}

void MultiSwitch::LeftClick() {
    if (options.empty()) {
        return;
    }
    int previous = _currentOptionIndex - 1;
    Show(previous < 0 ? static_cast<int>(options.size()) - 1 : previous);
    OnClick.Raise(_currentOptionIndex);
}

void MultiSwitch::Show(int index) {
    _currentOptionIndex = index;
    // With no options Init still passes 0, and the label is then emptied.
    _currentOption = index < static_cast<int>(options.size()) ? options[index] : std::string();
    if (auto* label = text.Get()) {
        label->SetText(_currentOption);
    }
    OnOptionShown.Raise(index);
}

}  // namespace talebound
