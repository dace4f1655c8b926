/*
 * Creates and configures one banner with the ad service, then shows or hides it on request. Until
 * InitializeBannerAds has found the service, the unit id stays empty, SetBannerEnable does nothing
 * and the height is 0.
 */
#include "game/monetization/Banner.h"

#include "engine/core/Canvas.h"
#include "engine/core/Engine.h"
#include "services/ads/HouseAds.h"

namespace talebound {

void Banner::InitializeBannerAds() {
    auto* service = services::ads::HouseAds::Find(GetEngine());
    if (service == nullptr) {
        return;
    }
    // Must be set before SetBannerEnable below, which returns early on an empty id.
    _currentID = AndroidAdUnitId;
    service->CreateBanner(_currentID);
    service->SetBannerExtraParameter(_currentID, "adaptive_banner", "true");
    service->SetBannerBackgroundColor(_currentID, {0.9450981f, 0.9450981f, 0.9450981f, 1});
    service->StartBannerAutoRefresh(_currentID);
    SetBannerEnable(true);
}

void Banner::SetBannerEnable(bool enable) {
    auto* service = services::ads::HouseAds::Find(GetEngine());
    if (_currentID.empty() || service == nullptr) {
        return;
    }
    // The service is called only when the state changes, so repeating the same request is
    // harmless.
    if (enable && !_bannerEnabled) {
        service->ShowBanner(_currentID);
    } else if (!enable && _bannerEnabled) {
        service->HideBanner(_currentID);
    }
    _bannerEnabled = enable;
}

float Banner::GetHeight() const {
    auto* service = services::ads::HouseAds::Find(GetEngine());
    if (!_bannerEnabled || service == nullptr) {
        return 0;
    }
    return service->GetAdaptiveBannerHeight(engine::CanvasWidth);
}

}  // namespace talebound
