#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/Text.h"

namespace talebound {

class MultiSwitch;

// The localised name of the theme a theme switcher beside it shows; it follows every option the
// switcher shows, the first one included.
class ThemeLabelLocalized final : public engine::Component {
public:
    engine::Handle<engine::ui::Text> valueText;
    std::string lightKey = "ui_theme_light";
    std::string darkKey = "ui_theme_dark";

    void OnThemeIndexChanged(int index);
    void Refresh();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Handle<MultiSwitch> _multiSwitch;
    int _lastIndex = 0;
    engine::Subscription _switcher;
    engine::Subscription _language;
};

}  // namespace talebound
