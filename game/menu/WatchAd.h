#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"

namespace talebound {

// The offer to watch a rewarded advert: the callback learns whether the player accepted.
class WatchAd final : public engine::Component {
public:
    engine::Handle<engine::ui::Button> closeButton;
    engine::Handle<engine::ui::Button> watchButton;

    void ShowWindow(std::function<void(bool)> onClick);
    void CloseWindow();
    void WatchClick();
    bool IsShown() const { return GetNode().ActiveSelf(); }

private:
    void Close();

    std::function<void(bool)> _onClick;
    engine::Subscription _closeBinding;
    engine::Subscription _watchBinding;
};

}  // namespace talebound
