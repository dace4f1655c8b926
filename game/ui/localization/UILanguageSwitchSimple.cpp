/*
 * Connects an option switcher's index to the game language. Start finds the stored code's index
 * and shows its label, while the subscription lives from OnEnable to OnDisable. An index event
 * updates the label, passes the matching code to the localisation manager and then blocks further
 * events.
 */
#include "game/ui/localization/UILanguageSwitchSimple.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/ui/localization/UILocalizationManager.h"

namespace talebound {

void UILanguageSwitchSimple::Start() {
    auto* prefs = GetEngine().Find<engine::PreferenceStore>();
    std::string code = prefs != nullptr ? prefs->GetString("language_code", "EN") : "EN";
    auto it = std::find(codes.begin(), codes.end(), code);
    // A code missing from the list selects entry 0; with codes EN and RU, a stored "RU" gives 1.
    _index = it == codes.end() ? 0 : static_cast<int>(it - codes.begin());
    ShowLabel();
}

void UILanguageSwitchSimple::OnEnable() {
    if (auto* switcher = dynamic_cast<IOptionSwitcher*>(multiSwitch.Get())) {
        _switchSubscription =
            switcher->OnIndexChanged().Subscribe([this](int index) { OnIndexChanged(index); });
    }
}

void UILanguageSwitchSimple::OnDisable() {
    _switchSubscription.Reset();
}

void UILanguageSwitchSimple::OnIndexChanged(int index) {
    if (_isReloading) {
        return;
    }
    _index = index;
    ShowLabel();
    auto* manager = UILocalizationManager::Instance();
    if (manager != nullptr && index >= 0 && index < static_cast<int>(codes.size())) {
        manager->SetLanguage(codes[static_cast<size_t>(index)]);
    }
    // Set even when no manager exists or the index has no code, and not cleared again in this
    // class.
    _isReloading = true;
}

void UILanguageSwitchSimple::ShowLabel() {
    if (valueText && _index >= 0 && _index < static_cast<int>(labels.size())) {
        valueText->SetText(labels[static_cast<size_t>(_index)]);
    }
}

}  // namespace talebound
