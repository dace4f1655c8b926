#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "services/ads/HouseAds.h"

namespace talebound {

// Seconds before the next load after `failures` failed loads in a row: 2, 4, ... 64 at most.
double RetryDelaySeconds(int failures);

// A rewarded placement: keeps one advert loaded (after each display, failed display, and with a
// growing delay after each failed load) and reports the service's events to the subclass.
class BaseReward : public engine::Component {
public:
    void InitializeRewardedAds(const std::string& unit);
    void LoadRewardedAd();
    // True when an advert was shown.
    bool ShowReward();
    bool RewardAwailable() const;
    int RetryAttempt() const { return _retryAttempt; }
    const std::string& AdUnitId() const { return _adUnitId; }

protected:
    virtual void OnLoadComplete(const std::string& unit, const services::ads::AdInfo& info) = 0;
    virtual void OnLoadFailed(const std::string& unit, const services::ads::AdError& error,
                              int tryingNum) = 0;
    virtual void OnDisplay(const std::string& unit, const services::ads::AdInfo& info) = 0;
    virtual void OnFailedToDisplay(const std::string& unit, const services::ads::AdError& error,
                                   const services::ads::AdInfo& info) = 0;
    virtual void OnHidden(const std::string& unit, const services::ads::AdInfo& info) = 0;
    virtual void OnClicked(const std::string& unit, const services::ads::AdInfo& info) = 0;
    virtual void OnPaidAdRevenue(const std::string& unit, const services::ads::AdInfo& info) = 0;
    virtual void OnRewardedAdReceived(const std::string& unit,
                                      const services::ads::AdReward& reward,
                                      const services::ads::AdInfo& info) = 0;
    void LogMessage(const std::string& message) const;

private:
    services::ads::HouseAds* Service() const;

    std::string _adUnitId = "YOUR_AD_UNIT_ID";
    int _retryAttempt = 0;
    std::vector<engine::Subscription> _subscriptions;
};

}  // namespace talebound
