#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/analytics/AnalitycData.h"

namespace Nivrel::Analytics {

// Play time in the foreground, summed across runs, with a session count: every new whole minute
// of play (up to 599) is reported. A pause of five minutes or more starts a new session.
class AnalyticsTimerService final : public engine::Component {
public:
    static constexpr int SecondsPerMinute = 60;
    static constexpr int MinSessionPauseMin = 5;
    static constexpr int MaxTrackingMinutes = 600;
    static constexpr const char* StorageKey = "AnalitycTimer";

    // currentMinute, sessionNum.
    engine::Event<int, int> OnMinutePassed;

    // Loads the stored record (all zero when there is none or it cannot be read).
    void Init();
    // Starts counting: the first run's date, a session, and the minute reports.
    void Begin();
    // The app went to the background (true) or came back (false); ignored before Begin.
    void OnApplicationPause(bool paused);

    int CompletedMinuts() const { return _record.LastReportedMinutes; }
    int CurrentSessionNum() const { return _record.SessionsNum; }
    const AnalitycData& Record() const { return _record; }
    bool IsSessionActive() const { return _isSessionActive; }
    double TotalSeconds() const { return _totalTime; }

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void SessionStart();
    void SessionEnd();
    void ReportMinutes();
    void Save();
    void Clear();
    void LogLine(const std::string& message) const;
    engine::Micros RealNow() const;

    AnalitycData _record;
    double _totalTime = 0;
    engine::Micros _prevTime = 0;
    std::int64_t _lastSessionTime = 0;
    bool _isSessionActive = false;
    bool _isInitialized = false;
    bool _loaded = false;
    engine::Subscription _clearSubscription;
};

}  // namespace Nivrel::Analytics
