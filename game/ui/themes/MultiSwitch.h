#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ui/localization/UILanguageSwitchSimple.h"

namespace talebound {

// An option switcher with two arrows: each arrow steps to the next or the previous option,
// wrapping round, shows it and reports its index. It never stores the choice; its listeners do.
class MultiSwitch final : public engine::Component, public IOptionSwitcher {
public:
    std::vector<std::string> options;
    engine::Handle<engine::ui::Text> text;
    // The arrows, optional: they call RightClick and LeftClick.
    engine::Handle<engine::ui::Button> rightButton;
    engine::Handle<engine::ui::Button> leftButton;

    engine::Event<int> OnClick;
    // Raised whenever an option is shown, by Init too, so that a label beside it can follow.
    engine::Event<int> OnOptionShown;

    // Starts at the index stored under `keyOption` (0 when absent) and shows that option.
    void Init(const std::string& keyOption);
    void RightClick();
    void LeftClick();
    int CurrentIndex() const { return _currentOptionIndex; }
    const std::string& CurrentOption() const { return _currentOption; }

    engine::Event<int>& OnIndexChanged() override { return OnClick; }

protected:
    void Awake() override;

private:
    void Show(int index);

    engine::Subscription _right;
    engine::Subscription _left;

    std::string _currentOption;
    int _currentOptionIndex = 0;
};

}  // namespace talebound
