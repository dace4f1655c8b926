#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "services/ads/HouseAds.h"

namespace talebound {

// The interstitial placement: keeps one advert loaded, and opens an opportunity to show one at
// start and then interstitialsInterval + 30 s (real time) after each use of it.
class GameInterstitials final : public engine::Component {
public:
    std::string adUnitId = "YOUR_AD_UNIT_ID";
    int interstitialsInterval = 120;

    void Init();
    bool ReadyToShow() const { return _readyToShow; }
    // Uses the opportunity: clears it and shows an advert if one is loaded.
    bool UseOpportunity();
    void LoadInterstitial();
    bool ShowInterstitial();
    int RetryAttempt() const { return _retryAttempt; }
    // Raised when an interstitial shown here has been watched and closed.
    engine::Event<> OnWatched;

private:
    engine::Routine CheckTimeForInterstitialsCorr();
    void LogMessage(const std::string& message) const;

    std::string _adUnitId = "YOUR_AD_UNIT_ID";
    int _retryAttempt = 0;
    bool _readyToShow = false;
    std::vector<engine::Subscription> _subscriptions;
};

}  // namespace talebound
