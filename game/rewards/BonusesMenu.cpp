/*
 * Keeps a calendar of day cells in step with the reward controller. Init subscribes to the
 * controller's events, builds a cell per reward and leaves the screen hidden while the menu's own
 * node stays active. A tap goes from a cell through ClaimReward to the controller, and the prize
 * comes back through OnClaimPrize, which adds it to the player's balance. UpdateUI copies the
 * current days into the cells and remembers them in _shown, which Update compares to notice later
 * changes.
 */
#include "game/rewards/BonusesMenu.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/NodeGeometry.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/PrefabLoader.h"
#include "game/data/DBController.h"
#include "game/rewards/DailyRewardController.h"
#include "game/ui/localization/UILocalizationFormat.h"
#include "game/ui/localization/UILocalizationManager.h"

namespace talebound {

namespace {

// The fallback is used when there is no localization manager, not when the key lacks a
// translation.
std::string LocalizedOr(std::string_view key, std::string_view fallback) {
    return UILocalizationManager::Instance() != nullptr ? UILocalizationFormat::L(key)
                                                        : std::string(fallback);
}

}  // namespace

// Can be called again: the old subscriptions are dropped first, so no event is handled twice. A
// null controller has no rewards to list, so no cells are built.
void BonusesMenu::Init(DailyRewardController* controller) {
    _dailyRewardController = controller;
    _controllerSubscriptions.clear();
    if (controller != nullptr) {
        _controllerSubscriptions.push_back(controller->OnClaimedBonusReward.Subscribe(
            [this](const RewardEntry& reward) { OnClaimPrize(reward); }));
        _controllerSubscriptions.push_back(
            controller->OnReadyToBonusClaim.Subscribe([this] { SetReadyToClaim(); }));
        _controllerSubscriptions.push_back(controller->OnTick.Subscribe(
            [this](const std::string& left) { UpdateTimerValue(left); }));
        _controllerSubscriptions.push_back(
            controller->OnForceUpdate.Subscribe([this] { UpdateUI(); }));
    }
    BuildButtons();
    if (buttonClose) {
        _closeClick = buttonClose->OnClick.Subscribe([this] { Show(false); });
    }
    UpdateUI();
    if (baseScreen) {
        baseScreen->SetActive(false);
    }
    GetNode().SetActive(true);
}

// Cell texts are written once, when a cell is built, so a language change is handled by building
// the cells anew.
void BonusesMenu::OnEnable() {
    _languageSubscription =
        UILocalizationManager::OnLanguageChanged().Subscribe([this] { RebuildTexts(); });
}

void BonusesMenu::OnDisable() {
    _languageSubscription.Reset();
}

void BonusesMenu::Show(bool show) {
    if (show) {
        // Refreshed before the screen turns visible, because Update skips a hidden calendar and
        // its cells may be out of date.
        UpdateUI();
    }
    if (baseScreen) {
        baseScreen->SetActive(show);
    }
    if (show) {
        // The cells have their places only once the screen is laid out.
        SnapToReward();
    }
}

void BonusesMenu::ClearButtons() {
    // Claim subscriptions go first, so a cell about to be destroyed can no longer start a claim.
    _buttonClaims.clear();
    for (auto& button : dailyRewardButtons) {
        if (button) {
            GetEngine().Destroy(button->GetNode());
        }
    }
    dailyRewardButtons.clear();
}

// Stopping at the first cell that fails keeps dailyRewardButtons[i] on day i + 1, which
// SnapToReward relies on when it turns a day into an index.
void BonusesMenu::BuildButtons() {
    ClearButtons();
    if (!dailyRewardsGroup || _dailyRewardController == nullptr) {
        return;
    }
    auto& loader = engine::ui::PrefabLoader::Of(GetEngine());
    auto rewards = _dailyRewardController->Rewards();
    for (size_t i = 0; i < rewards.size(); ++i) {
        auto built = loader.Instantiate(dailyRewardButtonPrefab, *dailyRewardsGroup);
        if (!built.Ok()) {
            engine::Log::Error(fmt::format("[BonusesMenu]: {}", built.Message()));
            return;
        }
        auto* button = built.Value()->GetComponent<BonusButton>();
        if (button == nullptr) {
            engine::Log::Error(
                fmt::format("[BonusesMenu]: {} has no BonusButton", dailyRewardButtonPrefab));
            return;
        }
        int day = static_cast<int>(i) + 1;
        button->GetNode().SetName(fmt::format("Day_{}", day));
        button->GetNode().Rect().localScale = {1, 1, 1};
        button->Initialize(day, rewards[i]);
        _buttonClaims.push_back(button->OnClaim.Subscribe([this] { ClaimReward(); }));
        dailyRewardButtons.emplace_back(button);
    }
}

void BonusesMenu::ClaimReward() {
    if (_dailyRewardController != nullptr) {
        _dailyRewardController->ClaimBonusReward();
    }
    // Runs whether or not the controller accepted the claim, so the cells show the state that
    // resulted.
    UpdateUI();
}

// Diamonds go to the diamond balance and every other currency to the cards. A balance of 10 and an
// amount of 5 give 15. Without a database nothing is paid.
void BonusesMenu::OnClaimPrize(const RewardEntry& reward) {
    DBController* db =
        _dailyRewardController != nullptr ? _dailyRewardController->Database() : nullptr;
    if (db == nullptr) {
        return;
    }
    auto& resource =
        reward.currency == CurrencyType::Diamond ? db->DiamondHandler() : db->CardHandler();
    resource.SetValue(resource.Value() + reward.amount);
}

// signedIn asks for more than a login: the calendar must have started and the account's own data
// must be loaded. After a sign-out available falls to 0 while last can keep its value.
BonusesMenu::Shown BonusesMenu::Current() const {
    if (_dailyRewardController == nullptr) {
        return {0, 0, false};
    }
    return {_dailyRewardController->AvailableBonusReward(),
            _dailyRewardController->LastBonusReward(),
            _dailyRewardController->Started() && _dailyRewardController->IsAccountReady()};
}

void BonusesMenu::Update() {
    // Catches changes that arrive without a controller event, such as a sign-out while the
    // calendar is open.
    if (IsShown() && Current() != _shown) {
        UpdateUI();
    }
}

bool BonusesMenu::UpdateUI() {
    _shown = Current();
    int available = _shown.available;
    int last = _shown.last;
    bool any = false;
    for (auto& button : dailyRewardButtons) {
        if (!button) {
            continue;
        }
        // CheckState stands left of the || so that it runs for each cell; the other way round, the
        // cells after the claimable one would keep their old state.
        any = button->CheckState(available, last) || any;
        button->Refresh();
    }
    bool signedIn = _shown.signedIn;
    // A claimable day takes precedence, then the sign-in request, then the finished calendar, for
    // instance last 7 with 7 cells. In the remaining case the text is left alone, for
    // UpdateTimerValue to fill with the countdown.
    if (any) {
        SnapToReward();
        if (textTimeDue) {
            textTimeDue->SetText(LocalizedOr("bonus_collect_now", "You can collect the reward!"));
        }
    } else if (textTimeDue && !signedIn) {
        textTimeDue->SetText(LocalizedOr("bonus_sign_in", "Sign in to collect a reward every day"));
    } else if (textTimeDue && !dailyRewardButtons.empty() &&
               last >= static_cast<int>(dailyRewardButtons.size())) {
        textTimeDue->SetText(LocalizedOr("bonus_all_claimed", "Every day is collected"));
    }
    return any;
}

void BonusesMenu::SnapToReward() {
    if (!scrollRect || !dailyRewardsGroup || dailyRewardButtons.empty()) {
        return;
    }
    // The positions below are read from world rectangles, so the layout must be up to date first.
    engine::ui::RebuildLayoutTree(*dailyRewardsGroup);
    int last = _dailyRewardController != nullptr ? _dailyRewardController->LastBonusReward() : 0;
    // The last claimed day is also the index of the day after it: last 3 gives index 3, which is
    // day 4. The clamp keeps a finished calendar on its final cell, so 7 of 7 gives 6.
    size_t index =
        static_cast<size_t>(std::clamp(last, 0, static_cast<int>(dailyRewardButtons.size()) - 1));
    const auto& target = dailyRewardButtons[index];
    if (!target) {
        return;
    }
    // The list starts at the top: the row of the day after the last claimed one is brought as
    // near the top as the content allows.
    engine::Rect content = engine::NodeGeometry::Of(*dailyRewardsGroup).world;
    engine::Node& viewportNode =
        scrollRect->viewport ? *scrollRect->viewport : scrollRect->GetNode();
    engine::Rect viewport = engine::NodeGeometry::Of(viewportNode).world;
    engine::Rect cell = engine::NodeGeometry::Of(target->GetNode()).world;
    float scrollable = content.height - viewport.height;
    // Content that fits the viewport has nothing to scroll; leaving here also keeps the division
    // below away from zero.
    if (scrollable <= 0) {
        scrollRect->SetVerticalNormalizedPosition(1);
        return;
    }
    // y is the lower edge, so y + height is the top. Content of 1000 in a viewport of 400 leaves
    // 600 to scroll: a cell 300 below the top gives position 0.5, and one 800 below is clamped to
    // position 0, the bottom.
    float fromTop = (content.y + content.height) - (cell.y + cell.height);
    scrollRect->SetVerticalNormalizedPosition(1 - std::clamp(fromTop / scrollable, 0.0f, 1.0f));
}

void BonusesMenu::SetReadyToClaim() {
    if (UpdateUI()) {
        SnapToReward();
    }
}

void BonusesMenu::UpdateTimerValue(const std::string& formattedTs) {
    if (!textTimeDue) {
        return;
    }
    textTimeDue->SetText(UILocalizationManager::Instance() != nullptr
                             ? UILocalizationFormat::F("bonus_next_in", formattedTs)
                             : UILocalizationFormat::Format("Next reward in {0}", formattedTs));
}

void BonusesMenu::RebuildTexts() {
    BuildButtons();
    // New cells start out as unavailable, so their real states have to be set again after the
    // rebuild.
    UpdateUI();
}

}  // namespace talebound
