/*
 * Shows one of two theme names in a text, chosen by the index of the MultiSwitch on the same node.
 * While enabled, it refreshes when the switcher shows an option and when the language changes; the
 * last index is kept, so a new language translates the same choice.
 */
#include "game/ui/themes/ThemeLabelLocalized.h"

#include "engine/core/Node.h"
#include "game/ui/localization/UILocalizationManager.h"
#include "game/ui/themes/MultiSwitch.h"

namespace talebound {

void ThemeLabelLocalized::Awake() {
    _multiSwitch = GetNode().GetComponent<MultiSwitch>();
}

void ThemeLabelLocalized::OnEnable() {
    // Without a switcher the last index stays, at first 0, and the label still follows the
    // language.
    if (auto* switcher = _multiSwitch.Get()) {
        // The switcher beside it may have started at the stored theme: show that, not Light.
        _lastIndex = switcher->CurrentIndex();
        _switcher =
            switcher->OnOptionShown.Subscribe([this](int index) { OnThemeIndexChanged(index); });
    }
    _language = UILocalizationManager::OnLanguageChanged().Subscribe([this] { Refresh(); });
    Refresh();
}

void ThemeLabelLocalized::OnDisable() {
    _switcher = {};
    _language = {};
}

void ThemeLabelLocalized::OnThemeIndexChanged(int index) {
    _lastIndex = index;
    Refresh();
}

void ThemeLabelLocalized::Refresh() {
    auto* label = valueText.Get();
    if (label == nullptr) {
        return;
    }
    // Index 0 gives the light name; any other, such as 2, gives the dark one.
    bool dark = _lastIndex != 0;
    auto* manager = UILocalizationManager::Instance();
    if (manager == nullptr) {
        label->SetText(dark ? "Dark" : "Light");
        return;
    }
    label->SetText(manager->Get(dark ? darkKey : lightKey));
}

}  // namespace talebound
