/*
 * Runs two kinds of reward once the account and the language are ready: a daily one claimed
 * automatically through a popup, and a bonus calendar claimed by the player. TryStartDailyRewards,
 * retried from Update and on a language change, subscribes to the calendar and initializes it.
 * After that Update drives the countdown, raising OnTick or OnReadyToBonusClaim, and carries out a
 * pending daily claim. A bonus claim goes to the calendar and returns as OnClaimedBonusReward,
 * whose listeners do the paying.
 */
#include "game/rewards/DailyRewardController.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/data/FirebaseController.h"
#include "game/menu/ClampRewardPopup.h"
#include "game/ui/localization/UILocalizationFormat.h"
#include "game/ui/localization/UILocalizationManager.h"

namespace talebound {

// Without a table path, or when loading fails, both reward lists keep the values they already had.
void DailyRewardController::Awake() {
    if (rewardTable.empty()) {
        return;
    }
    auto table = RewardTable::Load(GetEngine().ContentDir(), rewardTable);
    if (!table.Ok()) {
        engine::Log::Error(fmt::format("DailyRewardController: {}", table.Message()));
        return;
    }
    dailyRewardList = table.Value().daily;
    if (dailyRewards) {
        dailyRewards->rewards = table.Value().calendar;
    }
}

void DailyRewardController::Init(FirebaseController& firebase) {
    _firebase = &firebase;
    _languageSubscription =
        UILocalizationManager::OnLanguageChanged().Subscribe([this] { OnLanguageChanged(); });
    // An existing localization manager counts as ready, so the start need not wait for a language
    // change.
    _languageReady = UILocalizationManager::Instance() != nullptr;
    TryStartDailyRewards();
}

bool DailyRewardController::IsFirebaseUserLoggedIn() const {
    return _firebase != nullptr && _firebase->Auth && !_firebase->Auth->CurrentUserId().empty();
}

// IsFirebaseUserLoggedIn has to stay first: it establishes that _firebase and Auth exist before
// the later conditions use them.
bool DailyRewardController::IsAccountReady() const {
    // The account's data, not what was loaded before it: the user data is taken over (and the
    // database starts reloading) only once the sign-in has settled.
    return IsFirebaseUserLoggedIn() && _firebase->Auth->IsLoggin() &&
           _firebase->Auth->AuthUserData.ID == _firebase->Auth->CurrentUserId() &&
           _firebase->DataBase && _firebase->DataBase->IsLoaded();
}

DBController* DailyRewardController::Database() const {
    return _firebase != nullptr ? _firebase->DataBase.get() : nullptr;
}

void DailyRewardController::TryStartDailyRewards() {
    if (_started || !_languageReady || !IsAccountReady()) {
        return;
    }
    if (!dailyRewards) {
        engine::Log::Error("DailyRewardController: dailyRewards is NULL");
        return;
    }
    // Set, like the subscriptions below, before the calendar's Init, so events raised during it
    // are heard and listeners asking for the last day do not get the 0 of a controller that has
    // not started.
    _started = true;
    _languageSubscription.Reset();
    _calendarSubscriptions.push_back(
        dailyRewards->OnClaimBonus.Subscribe([this](int day) { OnClaimBonusPrize(day); }));
    _calendarSubscriptions.push_back(dailyRewards->OnInitialize.Subscribe(
        [this](bool error, const std::string& message) { OnInitialize(error, message); }));
    _calendarSubscriptions.push_back(
        dailyRewards->OnInitialized.Subscribe([this] { OnDailyRewardsInitialized(); }));
    dailyRewards->Init(*_firebase->DataBase);
}

void DailyRewardController::OnLanguageChanged() {
    _languageReady = true;
    TryStartDailyRewards();
}

void DailyRewardController::Update() {
    // Sign-in and data loading are polled here, since this class subscribes to no event for them.
    if (!_started && _languageReady && IsAccountReady()) {
        TryStartDailyRewards();
    }
    if (!_started || !dailyRewards || !dailyRewards->IsInitialized()) {
        return;
    }
    CheckTimeDifference();
    if (_pendingDailyAutoClaim) {
        TryAutoClaimDaily();
    }
}

void DailyRewardController::OnDisable() {
    _languageSubscription.Reset();
    _calendarSubscriptions.clear();
    // Lets a later Update start again with new subscriptions; _languageReady is kept, so that
    // start does not wait for the language.
    _started = false;
}

void DailyRewardController::OnDailyRewardsInitialized() {
    // Only marks the claim as due; Update makes it once the account is ready.
    _pendingDailyAutoClaim = true;
}

void DailyRewardController::TryAutoClaimDaily() {
    if (!IsAccountReady()) {
        return;
    }
    // Cleared even if nothing turns out to be due, so each initialization leads to one attempt.
    _pendingDailyAutoClaim = false;
    dailyRewards->Evaluate();
    if (dailyRewards->DailySecondsLeft() <= 0 && dailyRewards->AvailableDaily() > 0) {
        ClaimDailyPrize(dailyRewards->AvailableDaily());
    }
}

// Picks the last row whose day is not after the given one, which needs the list sorted by day.
// With rows for days 1, 5 and 10, day 7 gets the row of day 5 and day 12 that of day 10. A day
// before the first row gets the first row.
RewardEntry DailyRewardController::DailyRewardFor(int day) const {
    if (dailyRewardList.empty()) {
        return RewardEntry{};
    }
    const DailyDiamondBonus* chosen = &dailyRewardList.front();
    for (const auto& row : dailyRewardList) {
        if (row.day > day) {
            break;
        }
        chosen = &row;
    }
    return chosen->reward;
}

// The day is recorded as claimed once its reward is paid, when the popup closes.
void DailyRewardController::ClaimDailyPrize(int day) {
    if (dailyRewardList.empty() || !clampReward) {
        dailyRewards->ClaimDaily();  // nothing to pay: only recorded
        if (!clampReward) {
            engine::Log::Error(
                "DailyRewardController: there is no reward popup to show the daily reward");
        }
        return;
    }
    std::string message = UILocalizationManager::Instance() != nullptr
                              ? UILocalizationFormat::F("daily_reward_for_day", day)
                              : UILocalizationFormat::Format("Reward for {0} day", day);
    // The callback holds the calendar's handle instead of this, so the claim can be recorded even
    // if this controller is gone by then.
    clampReward->Show(DailyRewardFor(day), message, [rewards = dailyRewards] {
        if (auto* calendar = rewards.Get()) {
            calendar->ClaimDaily();
        }
    });
}

// _readyToClaim makes the ready event fire once and stops the ticks until OnInitialize or
// ClaimBonusReward clears it.
void DailyRewardController::CheckTimeDifference() {
    if (_readyToClaim || !dailyRewards || !dailyRewards->IsInitialized()) {
        return;
    }
    long long left = dailyRewards->BonusSecondsLeft();
    if (left <= 0) {
        _readyToClaim = true;
        dailyRewards->Evaluate();
        OnReadyToBonusClaim.Raise();
    } else {
        OnTick.Raise(DailyRewards::FormatTimeLeft(left));
    }
}

void DailyRewardController::OnInitialize(bool error, const std::string& errorMessage) {
    if (error) {
        engine::Log::Error(errorMessage);
        return;
    }
    OnForceUpdate.Raise();
    _readyToClaim = false;
    // Checked right away, so listeners get the ready event or the countdown without waiting for
    // the next Update.
    CheckTimeDifference();
}

void DailyRewardController::OnClaimBonusPrize(int day) {
    OnClaimedBonusReward.Raise(dailyRewards->BonusReward(day));
}

void DailyRewardController::ClaimBonusReward() {
    // A player who signed out keeps no claim on the calendar.
    if (!_started || !dailyRewards || !IsAccountReady()) {
        return;
    }
    dailyRewards->ClaimBonus();
    // Lets CheckTimeDifference count down again towards the next bonus.
    _readyToClaim = false;
}

int DailyRewardController::LastBonusReward() const {
    return _started && dailyRewards ? dailyRewards->LastBonus() : 0;
}

// 0 means that no day can be claimed, as days count from 1. Unlike LastBonusReward, this also
// needs the account to be ready.
int DailyRewardController::AvailableBonusReward() const {
    if (!_started || !dailyRewards || !IsAccountReady()) {
        return 0;
    }
    return dailyRewards->AvailableBonus();
}

std::vector<RewardEntry> DailyRewardController::Rewards() const {
    return dailyRewards ? dailyRewards->rewards : std::vector<RewardEntry>{};
}

}  // namespace talebound
