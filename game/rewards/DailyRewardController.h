#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/menu/CurrencyType.h"
#include "game/rewards/DailyRewards.h"
#include "game/rewards/RewardTable.h"

namespace talebound {

class ClampRewardPopup;
class DBController;
class FirebaseController;

// Connects the reward calendar to the game. It starts the calendar only once the language is known
// and a signed-in account's data is loaded, so players without an account get no daily or bonus
// rewards; then it claims the daily reward once per start (shown in the reward popup, paid when
// the popup closes) and tells the bonus screen when a day becomes claimable and how long is left.
class DailyRewardController final : public engine::Component {
public:
    engine::Handle<DailyRewards> dailyRewards;
    // The daily track's table, ascending by day.
    std::vector<DailyDiamondBonus> dailyRewardList;
    // The reward data under the content root; read when the controller wakes, filling
    // dailyRewardList and the calendar's entries.
    std::string rewardTable;
    // Where the daily reward is shown; set by the screen controller.
    engine::Handle<ClampRewardPopup> clampReward;

    engine::Event<const RewardEntry&> OnClaimedBonusReward;
    engine::Event<> OnReadyToBonusClaim;
    engine::Event<const std::string&> OnTick;  // the bonus time left, "HH:MM:SS"
    engine::Event<> OnForceUpdate;

    // Called by the game manager during loading.
    void Init(FirebaseController& firebase);
    void TryStartDailyRewards();
    // Signed in, and the player's data is loaded.
    bool IsAccountReady() const;
    bool IsFirebaseUserLoggedIn() const;
    void ClaimBonusReward();

    bool Started() const { return _started; }
    bool ReadyToClaim() const { return _readyToClaim; }
    bool HasBonusReward() const { return AvailableBonusReward() > 0; }
    int LastBonusReward() const;
    // The claimable calendar day, 0 when none (always 0 for a player without an account).
    int AvailableBonusReward() const;
    // The calendar's entries (entry i is day i + 1).
    std::vector<RewardEntry> Rewards() const;
    // The daily table's reward for a streak day: the last row whose day is at most `day`.
    RewardEntry DailyRewardFor(int day) const;
    DBController* Database() const;

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    void ClaimDailyPrize(int day);
    void OnClaimBonusPrize(int day);
    void OnInitialize(bool error, const std::string& errorMessage);
    void OnDailyRewardsInitialized();
    void OnLanguageChanged();
    void TryAutoClaimDaily();
    void CheckTimeDifference();

    FirebaseController* _firebase = nullptr;
    bool _readyToClaim = false;
    bool _started = false;
    bool _pendingDailyAutoClaim = false;
    bool _languageReady = false;
    engine::Subscription _languageSubscription;
    std::vector<engine::Subscription> _calendarSubscriptions;
};

}  // namespace talebound
