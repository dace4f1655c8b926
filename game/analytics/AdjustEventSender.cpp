/*
 * Collects play-time minutes and game moments as named events with text parameters and appends
 * them as JSON lines to a file in the data directory. Init connects it to the timer, whose minute
 * event then arrives through a subscription, and loads the stored counters; the other events come
 * from direct calls. All of them end in SendEvent. The progress and tutorial events share one
 * stored running number.
 */
#include "game/analytics/AdjustEventSender.h"

#include <fstream>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/analytics/AnalyticsTimerService.h"
#include "game/data/PPSave/BoolPlayerPrefsHandler.h"
#include "game/data/PPSave/IntPlayerPrefsHandler.h"

namespace Nivrel::Analytics {

namespace {

// Set by Init, not by the constructor, so a sender that was only created is not found. The last
// one initialised holds the slot.
AdjustEventSender* gInstance = nullptr;

}  // namespace

AdjustEventSender* AdjustEventSender::InstObj() {
    return gInstance;
}

std::filesystem::path AdjustEventSender::EventsFile(const std::filesystem::path& dataDir) {
    return dataDir / "analytics" / "events.jsonl";
}

AdjustEventSender::AdjustEventSender() = default;

AdjustEventSender::~AdjustEventSender() {
    if (gInstance == this) {
        gInstance = nullptr;
    }
}

void AdjustEventSender::OnDestroy() {
    // Only the registered sender clears the slot; one that was replaced must not unregister its
    // successor.
    if (gInstance == this) {
        gInstance = nullptr;
    }
    _minuteSubscription.Reset();
}

void AdjustEventSender::Init(AnalyticsTimerService& timer) {
    _timer = &timer;
    gInstance = this;
    // The callback holds a bare this, so the subscription has to be dropped in OnDestroy. Minutes
    // raised before this point are not received.
    _minuteSubscription = timer.OnMinutePassed.Subscribe(
        [this](int currentMinute, int sessionNum) { MinutePassed(currentMinute, sessionNum); });
    auto& engine = GetEngine();
    _progressEventNumber =
        std::make_unique<GameData::PPSave::IntPlayerPrefsHandler>(engine, EventNumberKey, 1);
    _isFirstPurchase =
        std::make_unique<GameData::PPSave::BoolPlayerPrefsHandler>(engine, FirstPurchaseKey, true);
    if (_isFirstPurchase->IsFirstInit()) {
        _isFirstPurchase->OnSave();
    }
    _isLoaded = true;
}

engine::WaitUntil AdjustEventSender::WaitForLoaded() const {
    // The wait may outlive this component, so it holds a handle and tests it before reading the
    // flag; the condition stays false once the sender is gone.
    engine::Handle<AdjustEventSender> self(const_cast<AdjustEventSender*>(this));
    return engine::WaitUntil([self] { return self && self->_isLoaded; });
}

int AdjustEventSender::CurrentGameplayTime() const {
    return _timer != nullptr ? _timer->CompletedMinuts() : 0;
}

// Returns the stored number and saves the next one: the first calls on a fresh store give 1, 2, 3.
// Before Init there is no counter, so the result is 1 and nothing is advanced.
int AdjustEventSender::TakeEventNumber() {
    if (!_progressEventNumber) {
        return 1;
    }
    int number = _progressEventNumber->Value();
    _progressEventNumber->Value(number + 1);
    return number;
}

void AdjustEventSender::SendProgress(const std::string& level, const std::string& place_name,
                                     bool isWin) {
    EventParameters parameters{{"event_n", std::to_string(TakeEventNumber())},
                               {"level", level},
                               {"place_name", place_name},
                               {"status", isWin ? "win" : "lose"},
                               {"time", std::to_string(CurrentGameplayTime())}};
    SendEvent("progress", parameters);
}

void AdjustEventSender::SendTutorialProgress(const std::string& tutorialName, int tutorialStep) {
    // The step is padded to three digits, so 7 is written as 007 and 1234 stays as it is.
    EventParameters parameters{{"event_n", std::to_string(TakeEventNumber())},
                               {"step", fmt::format("{:03}", tutorialStep)},
                               {"step_name", tutorialName},
                               {"status", "completed"},
                               {"time", std::to_string(CurrentGameplayTime())}};
    SendEvent("tutorial", parameters);
}

void AdjustEventSender::MinutePassed(int currentMinute, int /*sessionNum*/) {
    // Uses the minute carried by the event rather than asking the timer again; the session number
    // is not sent.
    SendEvent("play_minute", {{"time", std::to_string(currentMinute)}});
}

void AdjustEventSender::SendWatchInterstitialsComplete() {
    SendEvent("interstitial_watched", {{"time", std::to_string(CurrentGameplayTime())}});
}

void AdjustEventSender::SendCompleteWatchingRewardVideo(const std::string& rewardName) {
    SendEvent("rewarded_watched",
              {{"placement", rewardName}, {"time", std::to_string(CurrentGameplayTime())}});
}

void AdjustEventSender::SendEvent(const std::string& eventName, const EventParameters& parameters) {
    auto& engine = GetEngine();
    // Without a data directory there is nowhere to write, and the event is dropped silently.
    if (engine.DataDir().empty()) {
        return;
    }
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    for (const auto& [name, value] : parameters) {
        // Keeps the order in which parameters were added; a repeated name keeps its first place
        // but takes the last value.
        values[name] = value;
    }
    nlohmann::ordered_json line{
        {"event", eventName}, {"utc", engine.GetClock().UtcNow()}, {"parameters", values}};
    auto file = EventsFile(engine.DataDir());
    std::error_code ec;
    // The error code is ignored because a folder that could not be made shows up as a failed open,
    // which the stream check below reports.
    std::filesystem::create_directories(file.parent_path(), ec);
    // The file is opened in append mode for each event, so earlier lines stay and no handle is
    // held between events.
    std::ofstream out(file, std::ios::app);
    out << line.dump() << '\n';
    if (!out) {
        engine::Log::Warning(
            fmt::format("[AdjustEventSender]: cannot append to {}", file.string()));
    }
}

}  // namespace Nivrel::Analytics
