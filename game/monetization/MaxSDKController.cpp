/*
 * Puts one front on rewarded adverts, interstitials and the banner, and gates them with two stored
 * switches. Init builds the switches and starts the advert service; once that reports ready,
 * OnSdkInitialized starts the three placements. Requests then go to the placement concerned, and
 * watched adverts come back out as this class's own events.
 */
#include "game/monetization/MaxSDKController.h"

#include "engine/core/Canvas.h"
#include "engine/core/Engine.h"
#include "engine/ui/UiSystem.h"
#include "services/ads/HouseAds.h"

namespace talebound {

namespace {
MaxSDKController* gInstance = nullptr;
}

MaxSDKController* MaxSDKController::Inst() {
    return gInstance;
}

void MaxSDKController::Awake() {
    // The first controller to awake keeps the slot; a later one stays unregistered, so destroying
    // it does not clear the pointer to the first.
    if (gInstance == nullptr) {
        gInstance = this;
        _registered = true;
    }
}

void MaxSDKController::OnDestroy() {
    if (_registered && gInstance == this) {
        gInstance = nullptr;
    }
}

void MaxSDKController::Init() {
    using Nivrel::GameData::PPSave::BoolPlayerPrefsHandler;
    auto& engine = GetEngine();
    // Both switches must exist before the check below, since AdsIsEnable answers false while its
    // handler is null.
    _adsIsEnable = std::make_unique<BoolPlayerPrefsHandler>(engine, "EnableAds", true);
    _forceAdsIsEnable = std::make_unique<BoolPlayerPrefsHandler>(engine, "EnableForceAds", true);
    if (!AdsIsEnable()) {
        return;
    }
    auto& service = services::ads::HouseAds::Of(engine);
    // Subscribed before InitializeSdk, so the event is not missed even if it is raised during that
    // call.
    _initialized = service.OnSdkInitializedEvent.Subscribe([this] { OnSdkInitialized(); });
    service.SetSdkKey(SDK_key);
    service.SetTestDeviceAdvertisingIdentifiers({});
    service.InitializeSdk();
}

void MaxSDKController::OnSdkInitialized() {
    if (interstitials) {
        interstitials->Init();
        _interstitialWatched =
            interstitials->OnWatched.Subscribe([this] { OnInterstitialWatched.Raise(); });
    }
    if (rewards) {
        rewards->Init();
    }
    if (banner) {
        banner->InitializeBannerAds();
    }
}

void MaxSDKController::TryShowReward(std::function<void(bool)> callback,
                                     const std::string& placement) {
    if (!AdsIsEnable()) {
        if (callback) {
            callback(true);
        }
        return;
    }
    if (rewards) {
        // The advert can outlast this controller, so the lambda checks a handle before raising the
        // event. The caller's callback runs either way, after the event.
        engine::Handle<MaxSDKController> self(this);
        rewards->ShowReward([self, placement, callback = std::move(callback)](bool earned) {
            if (earned && self) {
                self->OnRewardedWatched.Raise(placement);
            }
            if (callback) {
                callback(earned);
            }
        });
    } else if (callback) {
        callback(false);
    }
}

void MaxSDKController::TryShowInterstitials() {
    if (!AdsIsEnable() || !ForceAdsIsEnable() || !interstitials) {
        return;
    }
    interstitials->UseOpportunity();
}

void MaxSDKController::StopAds() {
    // From here on TryShowReward grants its reward without an advert and TryShowInterstitials does
    // nothing. StopForceAds turns off the interstitials alone.
    if (_adsIsEnable) {
        _adsIsEnable->Value(false);
    }
    if (banner) {
        banner->SetBannerEnable(false);
    }
}

void MaxSDKController::StopForceAds() {
    if (_forceAdsIsEnable) {
        _forceAdsIsEnable->Value(false);
    }
}

void MaxSDKController::Update() {
    if (!showDebug) {
        return;
    }
    auto& engine = GetEngine();
    auto* ui = engine.Find<engine::ui::UiSystem>();
    auto* service = services::ads::HouseAds::Find(engine);
    if (ui != nullptr && service != nullptr &&
        ui->Debug().Button({engine::CanvasWidth - 170, 10, 160, 40}, "ShowDebugConsole")) {
        service->ShowMediationDebugger();
    }
}

}  // namespace talebound
