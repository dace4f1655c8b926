/*
 * Shows full-screen adverts no more often than a timer allows. Init subscribes to the ad service,
 * starts the first load and launches the routine that opens an opportunity by setting
 * _readyToShow. UseOpportunity spends it and tries to show an advert; the routine then notices the
 * cleared flag, waits out the interval and opens the next one. Loading runs independently of this
 * timer, with a new request after each closing or failure.
 */
#include "game/monetization/GameInterstitials.h"

#include "engine/core/Engine.h"
#include "game/monetization/AdPlacementLog.h"
#include "game/monetization/BaseReward.h"

namespace talebound {

using services::ads::AdFormat;

void GameInterstitials::Init() {
    _adUnitId = adUnitId;
    auto* service = services::ads::HouseAds::Find(GetEngine());
    if (service != nullptr) {
        auto& events = service->Events(AdFormat::Interstitial);
        // Interstitial events may concern other units, so each handler filters by this placement's
        // id.
        auto mine = [this](const std::string& u) { return u == _adUnitId; };
        _subscriptions.clear();
        _subscriptions.push_back(events.OnAdLoadedEvent.Subscribe(
            [this, mine](const std::string& u, const services::ads::AdInfo&) {
                if (mine(u)) {
                    _retryAttempt = 0;
                    LogMessage("LOAD COMPLETE");
                }
            }));
        _subscriptions.push_back(events.OnAdLoadFailedEvent.Subscribe(
            [this, mine](const std::string& u, const services::ads::AdError&) {
                if (mine(u)) {
                    ++_retryAttempt;
                    // Uses the same growing delay as the rewarded adverts: 2 s after the first
                    // failure in a row, 64 s at most.
                    Invoke("LoadInterstitial", RetryDelaySeconds(_retryAttempt),
                           [this] { LoadInterstitial(); });
                    LogMessage("LOAD FAILED");
                }
            }));
        _subscriptions.push_back(events.OnAdDisplayedEvent.Subscribe(
            [this, mine](const std::string& u, const services::ads::AdInfo&) {
                if (mine(u)) {
                    LogMessage("DISPLAY");
                }
            }));
        _subscriptions.push_back(events.OnAdClickedEvent.Subscribe(
            [this, mine](const std::string& u, const services::ads::AdInfo&) {
                if (mine(u)) {
                    LogMessage("CLICKED");
                }
            }));
        _subscriptions.push_back(events.OnAdHiddenEvent.Subscribe(
            [this, mine](const std::string& u, const services::ads::AdInfo&) {
                if (mine(u)) {
                    LoadInterstitial();
                    LogMessage("HIDDEN");
                    // Raised only when an advert closes; a failed display just loads the next one.
                    OnWatched.Raise();
                }
            }));
        _subscriptions.push_back(events.OnAdDisplayFailedEvent.Subscribe(
            [this, mine](const std::string& u, const services::ads::AdError&,
                         const services::ads::AdInfo&) {
                if (mine(u)) {
                    LoadInterstitial();
                    LogMessage("FAILED TO DISPLAY");
                }
            }));
        LoadInterstitial();
    }
    // Started even without an ad service: opportunities still come round, but ShowInterstitial
    // returns false for them.
    StartRoutine(CheckTimeForInterstitialsCorr());
}

void GameInterstitials::LoadInterstitial() {
    if (auto* service = services::ads::HouseAds::Find(GetEngine())) {
        service->LoadAd(AdFormat::Interstitial, _adUnitId);
    }
}

// Ignores the timer and leaves _readyToShow alone; callers that should respect the interval go
// through UseOpportunity.
bool GameInterstitials::ShowInterstitial() {
    auto* service = services::ads::HouseAds::Find(GetEngine());
    if (service != nullptr && service->IsAdReady(AdFormat::Interstitial, _adUnitId)) {
        service->ShowAd(AdFormat::Interstitial, _adUnitId);
        LogMessage("Показ рекламы");
        return true;
    }
    LogMessage("Не удалось показать объявление");
    return false;
}

bool GameInterstitials::UseOpportunity() {
    if (!_readyToShow) {
        return false;
    }
    // Cleared before the attempt, so an opportunity is spent even if no advert was ready, and the
    // full wait follows either way.
    _readyToShow = false;
    return ShowInterstitial();
}

// The first opportunity opens without a wait. The pause is counted from the moment one is used,
// not from when it was opened, so unused opportunities do not add up.
engine::Routine GameInterstitials::CheckTimeForInterstitialsCorr() {
    while (true) {
        LogMessage("Interstitials is Ready");
        _readyToShow = true;
        // Holds here until UseOpportunity clears the flag.
        co_await engine::WaitWhile([this] { return _readyToShow; });
        // The wait is 30 s longer than the configured interval: an interval of 60 gives 90 s.
        co_await engine::WaitForSecondsRealtime(interstitialsInterval + 30.0);
    }
}

void GameInterstitials::LogMessage(const std::string& message) const {
    LogAdMessage("[INTERSTITIALS]", message);
}

}  // namespace talebound
