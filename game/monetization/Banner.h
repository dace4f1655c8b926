#pragma once

#include <string>

#include "engine/core/Component.h"

namespace talebound {

// The banner strip at the bottom of the screen; its height lifts the story screens' content.
class Banner final : public engine::Component {
public:
    std::string AndroidAdUnitId = "YOUR_BANNER_AD_UNIT_ID";
    std::string IOSAdUnitId = "YOUR_BANNER_AD_UNIT_ID";

    void InitializeBannerAds();
    void SetBannerEnable(bool enable);
    // The banner's height while it is enabled, else 0.
    float GetHeight() const;
    bool Enabled() const { return _bannerEnabled; }

private:
    std::string _currentID;
    bool _bannerEnabled = false;
};

}  // namespace talebound
