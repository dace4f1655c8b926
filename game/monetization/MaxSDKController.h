#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/data/PPSave/BoolPlayerPrefsHandler.h"
#include "game/monetization/Banner.h"
#include "game/monetization/GameInterstitials.h"
#include "game/monetization/GameReward.h"

namespace talebound {

// The one component the game asks for adverts: rewarded adverts for the menu and the end
// screen, interstitials at their own pace, and the banner's height for the story screens.
class MaxSDKController final : public engine::Component {
public:
    engine::Handle<GameInterstitials> interstitials;
    engine::Handle<GameReward> rewards;
    engine::Handle<Banner> banner;
    std::string SDK_key = "house-ads";
    // Draws the button that opens the mediation debugger.
    bool showDebug = false;

    // The running game's controller, or nullptr.
    static MaxSDKController* Inst();

    void Init();
    // With adverts off the reward is granted at once. `placement` names where the reward is
    // offered, for the analytics of watched adverts.
    void TryShowReward(std::function<void(bool)> callback, const std::string& placement = "reward");
    void TryShowInterstitials();
    void StopAds();
    void StopForceAds();

    bool AdsIsEnable() const { return _adsIsEnable && _adsIsEnable->Value(); }
    bool ForceAdsIsEnable() const { return _forceAdsIsEnable && _forceAdsIsEnable->Value(); }
    float BannerHeight() const { return banner ? banner->GetHeight() : 0.0f; }

    // Raised when a rewarded advert was watched to its end (with its placement), and when an
    // interstitial was watched.
    engine::Event<const std::string&> OnRewardedWatched;
    engine::Event<> OnInterstitialWatched;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnSdkInitialized();

    std::unique_ptr<Nivrel::GameData::PPSave::BoolPlayerPrefsHandler> _adsIsEnable;
    std::unique_ptr<Nivrel::GameData::PPSave::BoolPlayerPrefsHandler> _forceAdsIsEnable;
    engine::Subscription _initialized;
    engine::Subscription _interstitialWatched;
    bool _registered = false;
};

}  // namespace talebound
