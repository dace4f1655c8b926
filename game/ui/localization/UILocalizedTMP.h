#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"

namespace talebound {

// Keeps the text widget on the same node in step with a localisation key while active.
class UILocalizedTMP final : public engine::Component {
public:
    std::string key;

    // Sets the widget's text to the key's text when both the widget and the manager exist.
    void Refresh();
    void SetKey(std::string newKey);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Handle<engine::ui::Text> _text;
    engine::Subscription _languageChanged;
};

}  // namespace talebound
