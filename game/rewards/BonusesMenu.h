#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/menu/CurrencyType.h"
#include "game/rewards/BonusButton.h"

namespace talebound {

class DailyRewardController;

// The bonus calendar: one cell per day, claimed, claimable or later, and the time to the next
// day under them. A claimed day pays at once.
class BonusesMenu final : public engine::Component {
public:
    // The day cell prefab, a path under the content root.
    std::string dailyRewardButtonPrefab = "ui/rewards/BonusButton.json";
    engine::Handle<engine::Node> baseScreen;
    engine::Handle<engine::ui::Button> buttonClose;
    engine::Handle<engine::ui::Text> textTimeDue;
    engine::Handle<engine::Node> dailyRewardsGroup;
    engine::Handle<engine::ui::ScrollRect> scrollRect;

    // Called by the screen controller once the game has loaded; `controller` may be null (the
    // calendar then shows every day as later).
    void Init(DailyRewardController* controller);
    void Show(bool show);
    bool IsShown() const { return baseScreen && baseScreen->ActiveInHierarchy(); }

    void ClaimReward();
    void OnClaimPrize(const RewardEntry& reward);
    // Sets every cell's state; true when a day is claimable.
    bool UpdateUI();
    void SnapToReward();
    void SetReadyToClaim();
    void UpdateTimerValue(const std::string& formattedTs);
    void RebuildTexts();

    const std::vector<engine::Handle<BonusButton>>& Buttons() const { return dailyRewardButtons; }

protected:
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    void BuildButtons();
    void ClearButtons();

    // What the cells last showed: the account's data may reload while the screen is open.
    struct Shown {
        int available = -1, last = -1;
        bool signedIn = false;
        bool operator==(const Shown&) const = default;
    };
    Shown Current() const;
    Shown _shown;
    std::vector<engine::Handle<BonusButton>> dailyRewardButtons;
    std::vector<engine::Subscription> _buttonClaims;
    DailyRewardController* _dailyRewardController = nullptr;
    std::vector<engine::Subscription> _controllerSubscriptions;
    engine::Subscription _closeClick;
    engine::Subscription _languageSubscription;
};

}  // namespace talebound
