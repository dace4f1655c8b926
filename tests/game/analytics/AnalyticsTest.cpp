/*
 * Drives the play-time timer and the event sender through a harness engine and judges them by the
 * timer's getters, the stored preferences and the event file, read back line by line as JSON. The
 * fixture prepares a run before each test but leaves it unstarted, so a test can first plant a
 * stored record or jump the clock and then call Start. Frames are advanced for time played and the
 * UTC clock is jumped for time away. Building a second run over the same temporary directory plays
 * the part of a restart, which is how the tests check what survives in the preferences.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Node.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/analytics/AdjustEventSender.h"
#include "game/analytics/AnalyticsTimerService.h"
#include "game/data/PPSave/BasePlayerPrefsHandler.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/TempDir.h"

namespace {

using Nivrel::Analytics::AdjustEventSender;
using Nivrel::Analytics::AnalyticsTimerService;
using Json = nlohmann::ordered_json;

// The analytics pair on a real engine and preference store, started as the game manager starts
// it; a second run on the same data directory is a restart of the game.
class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override { NewRun(); }

    void NewRun() {
        // The old harness has to go first: make_unique alone would build the new one while the old
        // still held the same data directory.
        run.reset();
        run = std::make_unique<testing_support::EngineHarness>(data.Path());
        run->InstallStandardServices();
        auto& node = run->Engine().CreateRoot("Analytics");
        // Both pointers lead into the engine owned by run, so a copy kept from before NewRun
        // dangles afterwards.
        timer = &node.AddComponent<AnalyticsTimerService>();
        sender = &node.AddComponent<AdjustEventSender>();
    }
    void Start() {
        // The sender is given an initialised timer, and gets it before Begin, so it is already
        // connected when the timer starts running.
        timer->Init();
        sender->Init(*timer);
        timer->Begin();
    }
    engine::PreferenceStore& Prefs() { return run->Engine().Service<engine::PreferenceStore>(); }
    // Every event delivered so far, oldest first.
    std::vector<Json> Events() {
        std::vector<Json> events;
        // The file is read afresh on each call. If it does not exist yet, the first getline fails
        // and the list is empty, which the checks for no events rely on; a malformed line makes
        // parse throw and fails the test.
        std::ifstream in(AdjustEventSender::EventsFile(data.Path()));
        for (std::string line; std::getline(in, line);) {
            events.push_back(Json::parse(line));
        }
        return events;
    }
    std::vector<Json> EventsNamed(const std::string& name) {
        std::vector<Json> named;
        for (auto& e : Events()) {
            if (e["event"] == name) {
                named.push_back(e);
            }
        }
        return named;
    }
    void JumpUtcMinutes(double minutes) {
        // Fractions of a minute are allowed: 4.6 becomes 276 seconds' worth of ticks.
        run->Clock().JumpUtc(static_cast<engine::Ticks>(minutes * 60 * engine::TicksPerSecond));
    }

    // Members are destroyed in reverse order, so the directory must be declared before run to
    // outlive the engine that uses it.
    testing_support::TempDir data;
    std::unique_ptr<testing_support::EngineHarness> run;
    AnalyticsTimerService* timer = nullptr;
    AdjustEventSender* sender = nullptr;
};

TEST_F(AnalyticsTest, AFreshInstallCountsOneSessionAndReportsEachWholeMinuteOnce) {
    // Taken before Start, with no frame in between, so the stored first-run date can be compared
    // exactly.
    engine::Ticks started = run->Clock().UtcNow();
    Start();
    EXPECT_EQ(timer->Record().FirstRunDate, started);
    EXPECT_EQ(timer->CurrentSessionNum(), 1);
    EXPECT_TRUE(EventsNamed("play_minute").empty()) << "minute 0 is the stored one";
    run->Advance(59.9);
    EXPECT_TRUE(EventsNamed("play_minute").empty());
    // 59.9 + 0.2 makes 60.1 seconds, just past the first whole minute.
    run->Advance(0.2);
    auto minutes = EventsNamed("play_minute");
    ASSERT_EQ(minutes.size(), 1u);
    EXPECT_EQ(minutes[0]["parameters"].dump(), R"({"time":"1"})");
    EXPECT_EQ(timer->CompletedMinuts(), 1);
    run->Advance(60);
    EXPECT_EQ(EventsNamed("play_minute").size(), 2u);
    EXPECT_NE(run->LogText().find("[AnalyticsTimerService]"), std::string::npos);
    EXPECT_NE(run->LogText().find("OnMinutePassed minutes = 2 sessionsNum = 1"), std::string::npos);

    // The record is kept: the next run goes on from the stored total, with its first run's date.
    NewRun();
    // The jump comes before Start so that it counts as time away from the game and not as play.
    JumpUtcMinutes(10);
    Start();
    EXPECT_EQ(timer->Record().FirstRunDate, started);
    EXPECT_EQ(timer->CurrentSessionNum(), 2) << "ten minutes away is a new session";
    EXPECT_GE(timer->TotalSeconds(), 120.0);
    EXPECT_EQ(timer->CompletedMinuts(), 2);
}

TEST_F(AnalyticsTest, APauseOfFiveMinutesOrMoreStartsANewSessionAndPausedTimeIsNotCounted) {
    struct Case {
        double awayMinutes;
        int sessions;
    };
    // The ten seconds of frames while paused are part of the time away.
    const Case cases[] = {{3, 1}, {4.6, 1}, {4.9, 2}, {30, 3}};
    Start();
    // The rows build on each other, since the session number carries over. 4.6 minutes plus the
    // ten seconds is 286 seconds, under the limit of 300; 4.9 minutes gives 304 and opens session
    // 2, and the 30 minute row then opens session 3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.awayMinutes);
        double before = timer->TotalSeconds();
        timer->OnApplicationPause(true);
        EXPECT_FALSE(timer->IsSessionActive());
        run->Advance(10);  // frames while paused count nothing
        JumpUtcMinutes(c.awayMinutes);
        timer->OnApplicationPause(false);
        EXPECT_TRUE(timer->IsSessionActive());
        EXPECT_EQ(timer->CurrentSessionNum(), c.sessions);
        EXPECT_NEAR(timer->TotalSeconds(), before, 0.05);
        run->Advance(1);
        EXPECT_NEAR(timer->TotalSeconds(), before + 1, 0.05);
    }
    // Clearing the preferences ends the session until the next start.
    Nivrel::GameData::PPSave::BasePlayerPrefsHandler::OnClearAll(run->Engine()).Raise();
    EXPECT_FALSE(timer->IsSessionActive());
    EXPECT_FALSE(Prefs().HasKey(AnalyticsTimerService::StorageKey));
}

TEST_F(AnalyticsTest, TenHoursOfPlayEndTheMinuteReportsAndADamagedRecordStartsFromZero) {
    // 35990 seconds is 599 whole minutes and 50 seconds, ten seconds short of ten hours. The 120
    // seconds played below cross that mark, yet no report is sent and the completed minutes stay
    // at 599.
    ASSERT_TRUE(Prefs()
                    .SetString(AnalyticsTimerService::StorageKey,
                               R"({"FirstRunDate": 5, "TotalTimeStorage": 35990.0,
                                   "LastReportedMinutes": 599, "SessionsNum": 7,
                                   "LastSessionTime": 0})")
                    .Ok());
    Start();
    EXPECT_EQ(timer->CurrentSessionNum(), 8);
    run->Advance(120);
    EXPECT_TRUE(EventsNamed("play_minute").empty());
    EXPECT_EQ(timer->CompletedMinuts(), 599);

    NewRun();
    // Overwrites the record the first half left in the same directory, so the session number 1 and
    // the new date below can only come from a fresh record.
    ASSERT_TRUE(Prefs().SetString(AnalyticsTimerService::StorageKey, "not a record").Ok());
    Start();
    EXPECT_EQ(timer->CompletedMinuts(), 0);
    EXPECT_EQ(timer->CurrentSessionNum(), 1);
    EXPECT_NE(timer->Record().FirstRunDate, 5);
}

TEST_F(AnalyticsTest, EventsCarryTheirParametersInOrderAndShareOneNumbering) {
    Start();
    EXPECT_TRUE(sender->IsLoaded());
    EXPECT_EQ(AdjustEventSender::InstObj(), sender);
    EXPECT_EQ(Prefs().GetInt(AdjustEventSender::FirstPurchaseKey, 0), 1)
        << "written with its default";
    sender->SendProgress("night-archive", "Chapter 1", true);
    sender->SendProgress("night-archive", "Chapter 2", false);
    // The stored value is the next number to hand out: 3 after events 1 and 2.
    EXPECT_EQ(Prefs().GetInt(AdjustEventSender::EventNumberKey), 3);
    // Steps are padded to three digits, so 7 is sent as "007", while 1234 is kept whole.
    sender->SendTutorialProgress("intro", 7);
    sender->SendTutorialProgress("intro", 1234);
    sender->SendWatchInterstitialsComplete();
    sender->SendCompleteWatchingRewardVideo("menu_diamonds");
    std::vector<std::string> parameters;
    for (auto& e : Events()) {
        // Comparing dumped text also checks the order of the parameters, which works because
        // ordered_json keeps members as they stood in the file.
        parameters.push_back(e["event"].get<std::string>() + " " + e["parameters"].dump());
    }
    EXPECT_EQ(
        parameters,
        (std::vector<std::string>{
            R"(progress {"event_n":"1","level":"night-archive","place_name":"Chapter 1","status":"win","time":"0"})",
            R"(progress {"event_n":"2","level":"night-archive","place_name":"Chapter 2","status":"lose","time":"0"})",
            R"(tutorial {"event_n":"3","step":"007","step_name":"intro","status":"completed","time":"0"})",
            R"(tutorial {"event_n":"4","step":"1234","step_name":"intro","status":"completed","time":"0"})",
            R"(interstitial_watched {"time":"0"})",
            R"(rewarded_watched {"placement":"menu_diamonds","time":"0"})",
        }));
    // No frame has run since the events were sent, so the clock still shows their time.
    EXPECT_EQ(Events()[0]["utc"].get<long long>(), run->Clock().UtcNow());
}

}  // namespace
