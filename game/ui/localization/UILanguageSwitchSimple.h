#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"

namespace talebound {

// What the language switch needs of an option switcher: an event with the chosen index.
class IOptionSwitcher {
public:
    virtual ~IOptionSwitcher() = default;
    virtual engine::Event<int>& OnIndexChanged() = 0;
};

// A two-way language switch for a settings screen. The first change reloads the game in the
// other language, so every later index event on this instance is ignored.
class UILanguageSwitchSimple final : public engine::Component {
public:
    engine::Handle<engine::ui::Text> valueText;
    std::vector<std::string> labels{"English", "Русский"};
    std::vector<std::string> codes{"EN", "RU"};
    // The option switcher's component (an IOptionSwitcher), optional.
    engine::Handle<engine::Component> multiSwitch;

    int Index() const { return _index; }
    bool IsReloading() const { return _isReloading; }
    // What an index event of the switcher does.
    void OnIndexChanged(int index);

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowLabel();

    int _index = 0;
    bool _isReloading = false;
    engine::Subscription _switchSubscription;
};

}  // namespace talebound
