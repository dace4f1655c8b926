/*
 * Forwards a rewarded advert's outcome to one stored callback. Init must run first, because it
 * hands the unit id to the base class that loads and shows adverts. ShowReward then stores the
 * callback, and the base class's event overrides log each stage of the advert, with the reward
 * event also answering the callback.
 */
#include "game/monetization/GameReward.h"

namespace talebound {

void GameReward::Init() {
    _currentID = AndroidAdUnitId;
    InitializeRewardedAds(_currentID);
}

void GameReward::ShowReward(std::function<void(bool)> callback) {
    _currentCallback = std::move(callback);
    // True here means the answer comes later, through OnRewardedAdReceived. On false no such event
    // will follow, so the caller is answered below.
    if (BaseReward::ShowReward()) {
        return;
    }
    // A copy: the callback may ask for another advert, which replaces the stored one.
    auto failed = _currentCallback;
    if (failed) {
        failed(false);
    }
}

void GameReward::OnLoadComplete(const std::string&, const services::ads::AdInfo&) {
    LogMessage("LOAD COMPLETE");
}
void GameReward::OnLoadFailed(const std::string&, const services::ads::AdError&, int) {
    LogMessage("LOAD FAIL");
}
void GameReward::OnDisplay(const std::string&, const services::ads::AdInfo&) {
    LogMessage("DISPLAY");
}
void GameReward::OnFailedToDisplay(const std::string&, const services::ads::AdError&,
                                   const services::ads::AdInfo&) {
    LogMessage("FAILED DISPLAY");
}
void GameReward::OnHidden(const std::string&, const services::ads::AdInfo&) {
    LogMessage("HIDDEN");
}
void GameReward::OnClicked(const std::string&, const services::ads::AdInfo&) {
    LogMessage("CLICKED");
}
void GameReward::OnPaidAdRevenue(const std::string&, const services::ads::AdInfo&) {
    LogMessage("PAID REVENUE");
}
void GameReward::OnRewardedAdReceived(const std::string&, const services::ads::AdReward&,
                                      const services::ads::AdInfo&) {
    LogMessage("REWARD RECIEVE");
    // Copied for the same reason as in ShowReward: a callback that asks for another advert would
    // otherwise overwrite the function while it is still running.
    auto earned = _currentCallback;
    if (earned) {
        earned(true);
    }
}

}  // namespace talebound
