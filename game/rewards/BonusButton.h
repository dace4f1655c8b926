#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/menu/CurrencyType.h"

namespace talebound {

// One day of the bonus calendar: claimed, claimable now, or later.
class BonusButton final : public engine::Component {
public:
    enum class DailyRewardState { UNCLAIMED_AVAILABLE = 0, UNCLAIMED_UNAVAILABLE = 1, CLAIMED = 2 };

    engine::Handle<engine::ui::Button> clickArea;
    engine::Handle<engine::Node> baseClaimed;
    // Optional: the claimed cell's day text.
    engine::Handle<engine::ui::Text> claimedDayText;
    engine::Handle<engine::Node> baseAwailable;
    engine::Handle<engine::ui::Text> awailableDayText;
    engine::Handle<engine::ui::Text> awailableRewardAmount;
    engine::Handle<engine::ui::Image> awailableIcon;
    engine::Handle<engine::Node> baseUnawailable;
    engine::Handle<engine::ui::Text> dayText;
    engine::Handle<engine::ui::Text> rewardAmount;
    engine::Handle<engine::ui::Image> icon;

    int Day = 0;  // 1-based
    RewardEntry Reward;
    DailyRewardState state = DailyRewardState::UNCLAIMED_UNAVAILABLE;
    engine::Event<> OnClaim;

    void Initialize(int day, const RewardEntry& reward);
    void Refresh();
    // Sets the state for the claimable day and the last claimed one; true when this is the
    // claimable day.
    bool CheckState(int availableReward, int lastReward);
    void Claim();

private:
    engine::Subscription _click;
};

}  // namespace talebound
