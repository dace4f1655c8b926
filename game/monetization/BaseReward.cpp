/*
 * Keeps a rewarded advert ready by listening to the ad service and requesting the next one
 * whenever the last is used up or fails. InitializeRewardedAds stores the unit, subscribes to the
 * events and starts the first load; from then on the handlers drive the loading and pass each
 * event to the subclass hooks. ShowReward only reports whether a show was requested, while the
 * reward itself arrives later through OnRewardedAdReceived.
 */
#include "game/monetization/BaseReward.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "game/monetization/AdPlacementLog.h"

namespace talebound {

using services::ads::AdFormat;

// The count is clamped to 0..6 before doubling: 3 failures give 8 s, 9 give 64 s, and 0 or a
// negative count gives 1 s.
double RetryDelaySeconds(int failures) {
    return std::pow(2.0, std::min(6, std::max(0, failures)));
}

services::ads::HouseAds* BaseReward::Service() const {
    return services::ads::HouseAds::Find(GetEngine());
}

void BaseReward::InitializeRewardedAds(const std::string& unit) {
    _adUnitId = unit;
    auto* service = Service();
    if (service == nullptr) {
        return;
    }
    auto& events = service->Events(AdFormat::Rewarded);
    // The service's events are shared by all rewarded units, so each handler first checks that the
    // event belongs to this one.
    auto mine = [this](const std::string& u) { return u == _adUnitId; };
    _subscriptions.clear();
    _subscriptions.push_back(events.OnAdLoadedEvent.Subscribe(
        [this, mine](const std::string& u, const services::ads::AdInfo& info) {
            if (mine(u)) {
                // A success ends the run of failures, so the next failure waits 2 s again.
                _retryAttempt = 0;
                OnLoadComplete(u, info);
            }
        }));
    _subscriptions.push_back(events.OnAdLoadFailedEvent.Subscribe(
        [this, mine](const std::string& u, const services::ads::AdError& error) {
            if (!mine(u)) {
                return;
            }
            // Counted before the delay is worked out: the first failure waits 2 s, the second 4 s.
            ++_retryAttempt;
            Invoke("LoadRewardedAd", RetryDelaySeconds(_retryAttempt),
                   [this] { LoadRewardedAd(); });
            OnLoadFailed(u, error, _retryAttempt);
        }));
    _subscriptions.push_back(events.OnAdDisplayedEvent.Subscribe(
        [this, mine](const std::string& u, const services::ads::AdInfo& info) {
            if (mine(u)) {
                OnDisplay(u, info);
            }
        }));
    _subscriptions.push_back(events.OnAdClickedEvent.Subscribe(
        [this, mine](const std::string& u, const services::ads::AdInfo& info) {
            if (mine(u)) {
                OnClicked(u, info);
            }
        }));
    _subscriptions.push_back(events.OnAdRevenuePaidEvent.Subscribe(
        [this, mine](const std::string& u, const services::ads::AdInfo& info) {
            if (mine(u)) {
                OnPaidAdRevenue(u, info);
            }
        }));
    _subscriptions.push_back(events.OnAdHiddenEvent.Subscribe(
        [this, mine](const std::string& u, const services::ads::AdInfo& info) {
            if (mine(u)) {
                // The next load is requested before the subclass hears of the closing, so its hook
                // runs with a request already made.
                LoadRewardedAd();
                OnHidden(u, info);
            }
        }));
    _subscriptions.push_back(events.OnAdDisplayFailedEvent.Subscribe(
        [this, mine](const std::string& u, const services::ads::AdError& error,
                     const services::ads::AdInfo& info) {
            if (mine(u)) {
                LoadRewardedAd();
                OnFailedToDisplay(u, error, info);
            }
        }));
    _subscriptions.push_back(events.OnAdReceivedRewardEvent.Subscribe(
        [this, mine](const std::string& u, const services::ads::AdReward& reward,
                     const services::ads::AdInfo& info) {
            if (mine(u)) {
                OnRewardedAdReceived(u, reward, info);
            }
        }));
    // Comes after the subscriptions, so the outcome of this first load finds its handlers in
    // place.
    LoadRewardedAd();
}

void BaseReward::LoadRewardedAd() {
    if (auto* service = Service()) {
        service->LoadAd(AdFormat::Rewarded, _adUnitId);
    }
}

// False both when there is no service and when no advert is loaded, so ShowReward can use
// Service() without testing it again.
bool BaseReward::RewardAwailable() const {
    auto* service = Service();
    return service != nullptr && service->IsAdReady(AdFormat::Rewarded, _adUnitId);
}

bool BaseReward::ShowReward() {
    if (RewardAwailable()) {
        Service()->ShowAd(AdFormat::Rewarded, _adUnitId);
        LogMessage("Показ реварда");
        return true;
    }
    LogMessage("Не удалось показать ревард");
    return false;
}

void BaseReward::LogMessage(const std::string& message) const {
    LogAdMessage("[REWARD]", message);
}

}  // namespace talebound
