/*
 * Writes the text of a key into the text widget found on its node in Awake, and repeats this on
 * each language change while enabled.
 */
#include "game/ui/localization/UILocalizedTMP.h"

#include "engine/core/Node.h"
#include "game/ui/localization/UILocalizationManager.h"

namespace talebound {

void UILocalizedTMP::Awake() {
    _text = GetNode().GetComponent<engine::ui::Text>();
}

void UILocalizedTMP::OnEnable() {
    _languageChanged = UILocalizationManager::OnLanguageChanged().Subscribe([this] { Refresh(); });
    // Catches up with language changes raised while the component was disabled.
    Refresh();
}

void UILocalizedTMP::OnDisable() {
    _languageChanged.Reset();
}

void UILocalizedTMP::Refresh() {
    auto* manager = UILocalizationManager::Instance();
    // Without a manager the widget keeps its text; the event a manager raises one frame after its
    // creation then fills it in.
    if (_text && manager != nullptr) {
        _text->SetText(manager->Get(key));
    }
}

void UILocalizedTMP::SetKey(std::string newKey) {
    key = std::move(newKey);
    Refresh();
}

}  // namespace talebound
