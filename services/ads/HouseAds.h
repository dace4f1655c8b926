#pragma once

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "services/ads/AdsSettings.h"

namespace engine {
class Engine;
class Node;
}  // namespace engine

namespace services::ads {

// One of our own stories, as an advert shows it.
struct Promotion {
    std::string storyId;
    std::string title;
    std::string headerArt;
};

struct AdInfo {
    std::string adUnitId;
    std::string storyId;
};
struct AdError {
    int code = 0;
    std::string message;
};
struct AdReward {
    std::string label;
    int amount = 0;
};

enum class AdFormat { Rewarded, Interstitial };

// The house-ads mediation service: full-screen promotions of our own stories. It answers loads
// after the configured latency, fills them at the configured rate, runs a shown advert for the
// configured length (real time) and only then lets it be closed; a rewarded advert rewards when
// it has run to its end. The banner is a strip at the bottom of the screen. Every answer comes on
// the main thread, from the service's own frame update.
class HouseAds final : public engine::Component {
public:
    // The engine's service, made on first use on a root that survives scene loads.
    static HouseAds& Of(engine::Engine& engine);
    static HouseAds* Find(engine::Engine& engine);

    void Configure(const AdsSettings& settings);
    const AdsSettings& Settings() const { return _settings; }
    void SetPromotions(std::vector<Promotion> promotions);
    // Texts of the overlay by key ("ad_read_now", "ad_close", "ad_mark"); English without one.
    std::function<std::string(const std::string& key)> localize;
    // What "Read now" does with the promoted story's identifier.
    std::function<void(const std::string& storyId)> openStory;

    // Start-up.
    void SetSdkKey(std::string key) { _sdkKey = std::move(key); }
    void SetTestDeviceAdvertisingIdentifiers(std::vector<std::string> ids) {
        _testDevices = std::move(ids);
    }
    void InitializeSdk();
    bool IsInitialized() const { return _initialized; }
    engine::Event<> OnSdkInitializedEvent;

    // Full-screen formats, each with its own events.
    void LoadAd(AdFormat format, const std::string& unit);
    bool IsAdReady(AdFormat format, const std::string& unit) const;
    void ShowAd(AdFormat format, const std::string& unit);
    struct FormatEvents {
        engine::Event<const std::string&, const AdInfo&> OnAdLoadedEvent;
        engine::Event<const std::string&, const AdError&> OnAdLoadFailedEvent;
        engine::Event<const std::string&, const AdInfo&> OnAdDisplayedEvent;
        engine::Event<const std::string&, const AdError&, const AdInfo&> OnAdDisplayFailedEvent;
        engine::Event<const std::string&, const AdInfo&> OnAdClickedEvent;
        engine::Event<const std::string&, const AdInfo&> OnAdHiddenEvent;
        engine::Event<const std::string&, const AdInfo&> OnAdRevenuePaidEvent;
        engine::Event<const std::string&, const AdReward&, const AdInfo&> OnAdReceivedRewardEvent;
    };
    FormatEvents& Events(AdFormat format) {
        return format == AdFormat::Rewarded ? _rewardedEvents : _interstitialEvents;
    }

    // The banner.
    void CreateBanner(const std::string& unit);
    void SetBannerExtraParameter(const std::string& unit, const std::string& key,
                                 const std::string& value);
    void SetBannerBackgroundColor(const std::string& unit, engine::Color color);
    void StartBannerAutoRefresh(const std::string& unit);
    void ShowBanner(const std::string& unit);
    void HideBanner(const std::string& unit);
    bool BannerShown() const { return _bannerShown; }
    float GetAdaptiveBannerHeight(float width) const;

    // The mediation debugger: a panel of the service's state over everything.
    void ShowMediationDebugger();
    void HideMediationDebugger();
    std::string DebuggerText() const;

    // The advert on screen, for the player's taps (and tests).
    bool Showing() const { return _showing.active; }
    // Seconds until the shown advert may be closed (0 once it may).
    int SecondsLeft() const;
    // The countdown pill: before the end it skips a rewarded advert (no reward); after it, and
    // on an interstitial only after it, it closes.
    void PressClose();
    void PressReadNow();

protected:
    void Update() override;

private:
    struct Pending {
        engine::Micros due;
        std::function<void()> fn;
    };
    struct Unit {
        bool loading = false;
        bool ready = false;
        Promotion promotion;
    };
    struct Shown {
        bool active = false;
        AdFormat format = AdFormat::Rewarded;
        std::string unit;
        Promotion promotion;
        engine::Micros started = 0;
        bool completed = false;
    };

    engine::Micros Now() const;
    void After(double seconds, std::function<void()> fn);
    void AnswerLoad(AdFormat format, const std::string& unit);
    Unit& UnitOf(AdFormat format, const std::string& unit);
    AdInfo InfoOf(const std::string& unit, const Promotion& promotion) const;
    void BuildOverlay(const Promotion& promotion, AdFormat format);
    void CloseShown(bool clicked);
    void RefreshBanner();
    std::string Text(const std::string& key) const;

    AdsSettings _settings;
    std::mt19937 _random{1};
    std::vector<Promotion> _promotions;
    // Loads that came before there was anything to promote; answered once there is.
    std::vector<std::pair<AdFormat, std::string>> _waitingForPromotions;
    size_t _nextPromotion = 0;
    std::string _sdkKey;
    std::vector<std::string> _testDevices;
    bool _initialized = false;
    bool _initializing = false;
    std::vector<Pending> _pending;
    std::map<std::string, Unit> _rewardedUnits;
    std::map<std::string, Unit> _interstitialUnits;
    FormatEvents _rewardedEvents;
    FormatEvents _interstitialEvents;
    Shown _showing;
    engine::Handle<engine::Node> _overlay;
    engine::Handle<engine::Node> _debugger;
    std::vector<engine::Subscription> _overlayClicks;
    engine::Subscription _debuggerClick;
    std::string _bannerUnit;
    bool _bannerShown = false;
    engine::Color _bannerColor = engine::Color::White();
    engine::Handle<engine::Node> _banner;
    int _loadsAnswered = 0;
    int _fills = 0;
};

}  // namespace services::ads
