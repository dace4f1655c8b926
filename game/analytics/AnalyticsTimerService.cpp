/*
 * Measures play time across runs and raises an event when the count of whole minutes changes.
 * Begin loads the stored record and opens a session; Update adds real elapsed time to a running
 * total, and ending the session on pause or destruction copies that total into the record and
 * saves it. Real time measures play, while UTC time measures the gap between sessions and so
 * decides whether a new one is counted.
 */
#include "game/analytics/AnalyticsTimerService.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/DebugX.h"
#include "game/data/PPSave/BasePlayerPrefsHandler.h"

namespace Nivrel::Analytics {

namespace {

constexpr engine::Color Yellow{1.0f, 0.9215686f, 0.0156863f, 1.0f};

}  // namespace

engine::Micros AnalyticsTimerService::RealNow() const {
    return GetEngine().GetClock().RealSinceStart();
}

void AnalyticsTimerService::LogLine(const std::string& message) const {
    talebound::DebugX::ColorMessage(
        talebound::DebugX::ColorPart("[AnalyticsTimerService]", Yellow) + ": " + message);
}

void AnalyticsTimerService::Init() {
    // Only a root node is marked to survive scene loads; under a parent, the service leaves this
    // setting alone.
    if (GetNode().Parent() == nullptr) {
        GetNode().SetSurvivesSceneLoad(true);
    }
    _record = {};
    if (auto* prefs = GetEngine().Find<engine::PreferenceStore>(); prefs != nullptr) {
        std::string text = prefs->GetString(StorageKey, "");
        if (!text.empty()) {
            // With exceptions turned off, malformed text gives a discarded value, which is not an
            // object and so takes the error branch with the record still zero.
            auto stored = nlohmann::ordered_json::parse(text, nullptr, false);
            if (stored.is_object()) {
                _record = stored.get<AnalitycData>();
            } else {
                engine::Log::Error(fmt::format(
                    "[AnalyticsTimerService]: the stored '{}' is not a record; starting from zero",
                    StorageKey));
            }
        }
    }
    // Begin checks this flag, so calling Init beforehand does not load or subscribe twice.
    _loaded = true;
    _clearSubscription =
        GameData::PPSave::BasePlayerPrefsHandler::OnClearAll(GetEngine()).Subscribe([this] {
            Clear();
        });
}

void AnalyticsTimerService::Clear() {
    _record = {};
    if (auto* prefs = GetEngine().Find<engine::PreferenceStore>(); prefs != nullptr) {
        (void)prefs->DeleteKey(StorageKey);  // a failure is logged by the store
    }
    // Closing the session without SessionEnd keeps the old running total from being written back
    // into the cleared record. Update then adds nothing until SessionStart runs again.
    _isSessionActive = false;
}

void AnalyticsTimerService::Save() {
    if (auto* prefs = GetEngine().Find<engine::PreferenceStore>(); prefs != nullptr) {
        // A failed write is logged by the store.
        (void)prefs->SetString(StorageKey, nlohmann::ordered_json(_record).dump());
    }
}

void AnalyticsTimerService::Begin() {
    if (!_loaded) {
        Init();
    }
    LogLine("Begin");
    // Zero marks a record that has never begun, so the date is written once and kept until the
    // record is cleared.
    if (_record.FirstRunDate == 0) {
        _record.FirstRunDate = GetEngine().GetClock().UtcNow();
        Save();
    }
    _isInitialized = true;
    SessionStart();
    ReportMinutes();
}

void AnalyticsTimerService::OnApplicationPause(bool paused) {
    // Pause notices that arrive before Begin must not open or close a session.
    if (!_isInitialized) {
        return;
    }
    if (paused) {
        SessionEnd();
    } else {
        SessionStart();
    }
}

void AnalyticsTimerService::SessionStart() {
    if (_isSessionActive) {
        return;
    }
    LogLine("Start");
    // Restarting the reference time here keeps the paused period out of the play time.
    _prevTime = RealNow();
    _totalTime = _record.TotalTimeStorage;
    _lastSessionTime = _record.LastSessionTime;
    double elapsedMinutes =
        static_cast<double>(GetEngine().GetClock().UtcNow() - _lastSessionTime) /
        static_cast<double>(engine::TicksPerSecond) / 60.0;
    // Only a long enough break counts as a new session; the gap is rounded down, so 4.9 minutes
    // count as 4. A shorter one resumes play under the same session number. A stored time of 0
    // makes the gap the whole clock reading.
    if (std::isfinite(elapsedMinutes) && std::floor(elapsedMinutes) >= MinSessionPauseMin) {
        ++_record.SessionsNum;
        Save();
        ReportMinutes();
    }
    _isSessionActive = true;
}

void AnalyticsTimerService::SessionEnd() {
    if (!_isSessionActive) {
        return;
    }
    LogLine("End");
    // The running total reaches the record only here, and it holds the time up to the last Update.
    _record.TotalTimeStorage = _totalTime;
    _record.LastSessionTime = GetEngine().GetClock().UtcNow();
    Save();
    _isSessionActive = false;
}

void AnalyticsTimerService::Update() {
    if (!_isSessionActive || !_isInitialized) {
        return;
    }
    engine::Micros now = RealNow();
    _totalTime += engine::MicrosToSeconds(now - _prevTime);
    _prevTime = now;
    ReportMinutes();
}

void AnalyticsTimerService::ReportMinutes() {
    double minutes = std::floor(_totalTime / SecondsPerMinute);
    // Written as a negated comparison so that NaN is refused too, before the cast to int.
    if (!(minutes < MaxTrackingMinutes) || minutes < 0) {
        return;
    }
    int currentMinute = static_cast<int>(minutes);
    // Compares for change, not for the next minute: a long frame that goes from minute 2 to minute
    // 5 raises one event, with 5.
    if (currentMinute == _record.LastReportedMinutes) {
        return;
    }
    // The minute is recorded and saved before the event is raised, so a listener that leads back
    // here does not report it twice.
    _record.LastReportedMinutes = currentMinute;
    Save();
    OnMinutePassed.Raise(currentMinute, _record.SessionsNum);
    LogLine(talebound::DebugX::ColorPart("ReportMinutes", Yellow) +
            fmt::format(" OnMinutePassed minutes = {0} sessionsNum = {1}", currentMinute,
                        _record.SessionsNum));
}

void AnalyticsTimerService::OnDestroy() {
    if (_isInitialized) {
        LogLine("Shutdown");
        SessionEnd();
    }
}

}  // namespace Nivrel::Analytics
