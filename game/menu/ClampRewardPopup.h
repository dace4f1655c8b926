#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/menu/CurrencyType.h"

namespace talebound {

class DBController;

// Presents a daily reward; the reward is paid only when the player closes the popup.
class ClampRewardPopup final : public engine::Component {
public:
    engine::Handle<engine::ui::Text> tbRewardMessage;
    engine::Handle<engine::ui::Text> tbRewardCount;
    engine::Handle<engine::ui::Button> buttonCloseReward;
    engine::Handle<engine::ui::Image> imageReward;

    void Init(DBController& db);
    // `paid` runs once the reward is paid, to record a claim only then: a game closed while the
    // popup shows offers the reward again instead of losing it.
    void Show(const RewardEntry& reward, const std::string& message,
              std::function<void()> paid = {});
    void Clamp();
    bool IsShown() const { return GetNode().ActiveSelf(); }

private:
    std::optional<RewardEntry> _currentReward;
    std::function<void()> _paid;
    DBController* _db = nullptr;
    engine::Subscription _closeBinding;
};

}  // namespace talebound
