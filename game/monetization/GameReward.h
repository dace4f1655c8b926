#pragma once

#include <functional>
#include <string>

#include "game/monetization/BaseReward.h"

namespace talebound {

// The game's rewarded placement. The callback learns true once per earned reward; an advert
// closed early or failing on screen never calls it.
class GameReward final : public BaseReward {
public:
    std::string AndroidAdUnitId = "YOUR_BANNER_AD_UNIT_ID";
    std::string IOSAdUnitId = "YOUR_BANNER_AD_UNIT_ID";

    void Init();
    // Replaces any earlier callback; false at once when no advert can be shown.
    void ShowReward(std::function<void(bool)> callback);

protected:
    void OnLoadComplete(const std::string&, const services::ads::AdInfo&) override;
    void OnLoadFailed(const std::string&, const services::ads::AdError&, int) override;
    void OnDisplay(const std::string&, const services::ads::AdInfo&) override;
    void OnFailedToDisplay(const std::string&, const services::ads::AdError&,
                           const services::ads::AdInfo&) override;
    void OnHidden(const std::string&, const services::ads::AdInfo&) override;
    void OnClicked(const std::string&, const services::ads::AdInfo&) override;
    void OnPaidAdRevenue(const std::string&, const services::ads::AdInfo&) override;
    void OnRewardedAdReceived(const std::string&, const services::ads::AdReward&,
                              const services::ads::AdInfo&) override;

private:
    std::string _currentID;
    std::function<void(bool)> _currentCallback;
};

}  // namespace talebound
