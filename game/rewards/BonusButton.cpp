/*
 * Shows one reward day and passes on the tap that claims it. Initialize fills the texts and icons,
 * CheckState picks the state from the claimable and last claimed days, and Refresh switches on the
 * matching look. CheckState does not redraw, so Refresh has to follow it. Claim only raises
 * OnClaim; paying is left to the listeners.
 */
#include "game/rewards/BonusButton.h"

#include <string>

#include "game/ui/localization/UILocalizationFormat.h"
#include "game/ui/localization/UILocalizationManager.h"

namespace talebound {

void BonusButton::Initialize(int day, const RewardEntry& reward) {
    Day = day;
    Reward = reward;
    std::string dayLabel = UILocalizationManager::Instance() != nullptr
                               ? UILocalizationFormat::F("ui_day", day)
                               : UILocalizationFormat::Format("Day {0}", day);
    for (const auto& text : {awailableDayText, dayText, claimedDayText}) {
        if (text) {
            text->SetText(dayLabel);
        }
    }
    for (const auto& text : {awailableRewardAmount, rewardAmount}) {
        if (text) {
            text->SetText(std::to_string(reward.amount));
        }
    }
    for (const auto& image : {awailableIcon, icon}) {
        // A reward without a picture keeps the sprite and colour already on the image.
        if (image && !reward.picture.empty()) {
            image->sprite = reward.picture;
            image->color = reward.color;
        }
    }
    if (clickArea) {
        _click = clickArea->OnClick.Subscribe([this] { Claim(); });
    }
    Refresh();
}

void BonusButton::Refresh() {
    if (baseClaimed) {
        baseClaimed->SetActive(state == DailyRewardState::CLAIMED);
    }
    if (baseUnawailable) {
        baseUnawailable->SetActive(state == DailyRewardState::UNCLAIMED_UNAVAILABLE);
    }
    if (baseAwailable) {
        baseAwailable->SetActive(state == DailyRewardState::UNCLAIMED_AVAILABLE);
    }
    if (clickArea) {
        clickArea->interactable = state == DailyRewardState::UNCLAIMED_AVAILABLE;
    }
}

// The claimable day is tested first and wins over the comparison with lastReward. With
// availableReward 4 and lastReward 3, day 3 is claimed, day 4 available and day 5 unavailable. An
// availableReward of 0 matches no day, since days start at 1.
bool BonusButton::CheckState(int availableReward, int lastReward) {
    if (Day == availableReward) {
        state = DailyRewardState::UNCLAIMED_AVAILABLE;
    } else if (lastReward < Day) {
        state = DailyRewardState::UNCLAIMED_UNAVAILABLE;
    } else {
        state = DailyRewardState::CLAIMED;
    }
    return state == DailyRewardState::UNCLAIMED_AVAILABLE;
}

void BonusButton::Claim() {
    if (state == DailyRewardState::UNCLAIMED_AVAILABLE) {
        OnClaim.Raise();
    }
}

}  // namespace talebound
