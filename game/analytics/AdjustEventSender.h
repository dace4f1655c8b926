#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"

namespace Nivrel::GameData::PPSave {
class IntPlayerPrefsHandler;
class BoolPlayerPrefsHandler;
}  // namespace Nivrel::GameData::PPSave

namespace Nivrel::Analytics {

class AnalyticsTimerService;

// An event's text parameters, in the order they were added.
using EventParameters = std::vector<std::pair<std::string, std::string>>;

// Turns the play-time minutes and a few game moments into analytics events. Delivery appends
// each event as one JSON line ({"event", "utc", "parameters"}) to analytics/events.jsonl in the
// data directory: what an analytics service would be sent.
class AdjustEventSender final : public engine::Component {
public:
    static constexpr const char* EventNumberKey = "Analityc.Event_N";
    static constexpr const char* FirstPurchaseKey = "Analityc.IsFirstPurchase";

    // The initialised sender, or nullptr.
    static AdjustEventSender* InstObj();
    // The file events are appended to.
    static std::filesystem::path EventsFile(const std::filesystem::path& dataDir);

    void Init(AnalyticsTimerService& timer);
    bool IsLoaded() const { return _isLoaded; }
    // A wait that ends once the sender is initialised.
    engine::WaitUntil WaitForLoaded() const;
    int CurrentGameplayTime() const;

    void SendProgress(const std::string& level, const std::string& place_name, bool isWin);
    void SendTutorialProgress(const std::string& tutorialName, int tutorialStep);
    void MinutePassed(int currentMinute, int sessionNum);
    void SendWatchInterstitialsComplete();
    void SendCompleteWatchingRewardVideo(const std::string& rewardName);
    // The single way out towards the analytics service.
    void SendEvent(const std::string& eventName, const EventParameters& parameters);

    AdjustEventSender();
    ~AdjustEventSender() override;

protected:
    void OnDestroy() override;

private:
    int TakeEventNumber();

    AnalyticsTimerService* _timer = nullptr;
    std::unique_ptr<GameData::PPSave::IntPlayerPrefsHandler> _progressEventNumber;
    std::unique_ptr<GameData::PPSave::BoolPlayerPrefsHandler> _isFirstPurchase;
    bool _isLoaded = false;
    engine::Subscription _minuteSubscription;
};

}  // namespace Nivrel::Analytics
