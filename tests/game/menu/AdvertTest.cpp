/*
 * Plays the menu's rewarded, banner and interstitial adverts end to end against house adverts
 * whose fill, latency and length the tests set. Apart from the load-failure test, the tests boot
 * through BootWith, which waits for the manager and then gives the first adverts time to load.
 * AcceptOffer and WatchOneAdvert then drive the button, the offer, the advert and the reward popup
 * in the order a player meets them. Results are read from the diamond balance, the stored
 * preferences, the menu's timer and the analytics file. Preferences carry the state across a
 * Restart, which has to be followed by another BootWith before the menu is used.
 */
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "game/analytics/AdjustEventSender.h"
#include "game/analytics/NativeNotificationController.h"
#include "game/menu/AddRewardPopup.h"
#include "game/menu/ClockText.h"
#include "game/menu/WatchAd.h"
#include "game/monetization/MaxSDKController.h"
#include "game/story/controller/StorySession.h"
#include "services/ads/HouseAds.h"
#include "tests/game/menu/MenuFixture.h"

namespace menu_test {
namespace {

using services::ads::AdFormat;
using services::ads::AdsSettings;
using services::ads::HouseAds;

// The game booted with house adverts of known behaviour.
class AdvertTest : public MenuTest {
protected:
    // Left empty so that a test can write preferences before the game boots; BootWith does the
    // booting.
    void SetUp() override {}

    // The adverts are looked up in the running engine, so they can be configured only after Boot,
    // and that has to happen before the wait, during which the first requests may go out.
    void BootWith(const AdsSettings& settings) {
        ASSERT_TRUE(Prefs().SetInt("IsFirstStart", 0).Ok());
        Boot();
        Ads().Configure(settings);
        ASSERT_TRUE(FramesUntil([this] { return Manager().IsLoaded(); }, 30));
        // One second at 30 frames a second, twice the 0.5 s latency of Quick, so the first adverts
        // have time to arrive.
        Frames(30);
    }
    // A fill rate of 1 lets loads succeed, where the load-failure test uses 0 to make them fail.
    // The waits in the tests are tuned to these values: Advance(5.1) outlasts the 5 s advert,
    // Advance(1) outlasts the 0.5 s latency.
    static AdsSettings Quick() {
        AdsSettings s;
        s.fillRate = 1;
        s.latencySeconds = 0.5;
        s.lengthSeconds = 5;
        return s;
    }
    HouseAds& Ads() { return *HouseAds::Find(Engine()); }
    talebound::MaxSDKController& Controller() { return *talebound::MaxSDKController::Inst(); }
    int Diamonds() { return Manager().FirebaseController()->DataBase->DiamondHandler().Value(); }

    // Taps the advert button and accepts the offer.
    void AcceptOffer() {
        Menu().adButton->Press();
        Frames(1);
        ASSERT_TRUE(Menu().watchAd->IsShown());
        Menu().watchAd->watchButton->Press();
        Frames(1);
    }
    // One advert watched to its end and closed, and the reward popup closed.
    void WatchOneAdvert() {
        AcceptOffer();
        ASSERT_TRUE(Ads().Showing());
        // 5.1 s is 153 frames, three more than the 150 the advert lasts, so its countdown has
        // certainly reached zero.
        Advance(5.1);
        EXPECT_EQ(Ads().SecondsLeft(), 0);
        Ads().PressClose();
        Frames(1);
        ASSERT_TRUE(Menu().addRewardPopup->IsShown());
        Menu().addRewardPopup->closeButton->Press();
        Frames(1);
        // The next advert loads behind it.
        Advance(1);
    }
    // Rounds instead of truncating, so that a product landing just under a whole number does not
    // lose a frame.
    void Advance(double seconds) { Frames(static_cast<int>(std::lround(seconds * 30))); }
};

TEST_F(AdvertTest, ARunOfThreeRewardsPaysEachOnCloseAndStartsACooldownThatSurvivesARestart) {
    BootWith(Quick());
    EXPECT_TRUE(Menu().adButton->interactable);
    WatchOneAdvert();
    // The balance starts at 100 and a reward adds 2: 102 after one advert, 106 after three.
    EXPECT_EQ(Diamonds(), 102);
    EXPECT_EQ(Prefs().GetInt("rewardsInARow"), 1);
    WatchOneAdvert();
    EXPECT_EQ(Prefs().GetInt("rewardsInARow"), 2);
    // Two rewards leave the button usable; the cooldown belongs to the third.
    EXPECT_FALSE(Menu().TimerRunning());
    WatchOneAdvert();
    EXPECT_EQ(Diamonds(), 106);
    EXPECT_EQ(Prefs().GetInt("rewardsInARow"), 0) << "the third resets the run";
    EXPECT_TRUE(Menu().TimerRunning());
    EXPECT_FALSE(Menu().adButton->interactable);
    // While the cooldown runs the countdown stands in for the advert label; the label is back once
    // it has ended.
    EXPECT_TRUE(Menu().baseTimer->ActiveSelf());
    EXPECT_FALSE(Menu().adsText->ActiveSelf());

    // Back 99 s later (about 1 s of the cooldown passed in this run). The start itself takes game
    // time, as much as the catalogue's loading needs: whatever has passed since the cooldown
    // began is what is missing from it (100 s away shows 0:01:20).
    auto began = talebound::ParseTicks(Prefs().GetString("lastRewardTime"));
    ASSERT_TRUE(began.has_value());
    Restart(99);
    BootWith(Quick());
    ASSERT_TRUE(Menu().TimerRunning());
    int left = Menu().TimerRemainingSeconds();
    // Measured from the stored start rather than from the 99 s passed to Restart, so the time
    // spent loading is counted too. With 100 s gone, 180 - 100 leaves 80; the tolerance of 1
    // covers fractions dropped on either side.
    long long away = talebound::WholeSecondsBetween(*began, Clock().UtcNow());
    EXPECT_GE(away, 100);
    EXPECT_NEAR(left, 180 - away, 1);
    EXPECT_EQ(Menu().timerText->GetText(), talebound::ClockText(left));
    // Jumping by exactly the seconds shown must be enough to end the cooldown; the frame after it
    // lets the menu react.
    Jump(left);
    Frames(1);
    EXPECT_FALSE(Menu().TimerRunning());
    EXPECT_TRUE(Menu().adButton->interactable);
    EXPECT_TRUE(Menu().adsText->ActiveSelf());
}

TEST_F(AdvertTest, TheRunOfRewardsSchedulesOneReminderThatTheNextStartCancels) {
    BootWith(Quick());
    auto* notifications = Manager().notificationController.Get();
    ASSERT_NE(notifications, nullptr);
    auto& service = *notifications->Service();
    EXPECT_EQ(service.Channels().at(0).id, "channel_1");
    for (int i = 0; i < 3; ++i) {
        WatchOneAdvert();
    }
    // Three adverts make one run, so there is one reminder and not three.
    ASSERT_EQ(service.Notifications().size(), 1u);
    const auto& reminder = service.Notifications()[0];
    EXPECT_EQ(reminder.id, 10000);
    EXPECT_EQ(reminder.title, "The time has come!");
    EXPECT_EQ(reminder.text, "It's time to watch ads and collect diamonds!");
    // The difference is in ticks, and the division drops the fraction of a second. WatchOneAdvert
    // runs on for about a second after closing the popup, so slightly less than the full 180 s is
    // left; 175 gives slack.
    long long inSeconds = (reminder.fireTime - Clock().UtcNow()) / engine::TicksPerSecond;
    EXPECT_GE(inSeconds, 175);
    EXPECT_LE(inSeconds, 180);

    // Ten seconds is well inside the 180 s cooldown, so the reminder is still pending when the
    // game starts again, and an empty list means the start removed it.
    Restart(10);
    BootWith(Quick());
    EXPECT_TRUE(Manager().notificationController->Service()->Notifications().empty())
        << "every start removes the reminder";

    // A player who turned notifications off gets none.
    ASSERT_TRUE(Prefs().SetInt("notify", 0).Ok());
    // 200 s outlasts the cooldown left by the first run, so the advert button can be used again.
    Restart(200);
    BootWith(Quick());
    for (int i = 0; i < 3; ++i) {
        WatchOneAdvert();
    }
    // The cooldown did start, so the list is empty because of the setting and not because the run
    // was never completed.
    EXPECT_TRUE(Menu().TimerRunning());
    EXPECT_TRUE(Manager().notificationController->Service()->Notifications().empty());
}

TEST_F(AdvertTest, AnAdvertClosedEarlyOrDeclinedPaysNothing) {
    BootWith(Quick());
    Menu().adButton->Press();
    Frames(1);
    // The declined case: the offer is closed before any advert starts.
    Menu().watchAd->closeButton->Press();
    Frames(1);
    EXPECT_FALSE(Ads().Showing());

    AcceptOffer();
    ASSERT_TRUE(Ads().Showing());
    Advance(2);
    EXPECT_GT(Ads().SecondsLeft(), 0);
    Ads().PressClose();
    // Longer than the whole 5 s advert, so a reward that came late would be seen here, and long
    // enough for the next advert to load.
    Advance(7);
    EXPECT_FALSE(Ads().Showing());
    EXPECT_FALSE(Menu().addRewardPopup->IsShown());
    EXPECT_EQ(Diamonds(), 100);
    EXPECT_EQ(Prefs().GetInt("rewardsInARow"), 0);
    EXPECT_TRUE(Ads().IsAdReady(AdFormat::Rewarded, "house-rewarded")) << "the next one loaded";
}

// The game manager starts the play-time analytics once loaded; what would be sent lands in the
// data directory, one JSON line an event.
TEST_F(AdvertTest, AWatchedRewardAndEachMinuteOfPlayAreDeliveredAsAnalyticsEvents) {
    BootWith(Quick());
    WatchOneAdvert();
    AcceptOffer();
    Advance(1);
    Ads().PressClose();  // closed early: no event
    Advance(7);
    // About 75 s have now been played since loading ended: roughly 7 for the boot wait and the
    // first advert, 8 around the second, and these 60. That holds one full minute and stays clear
    // of a second one at 120 s.
    Advance(60);
    std::vector<std::string> lines;
    std::ifstream in(Nivrel::Analytics::AdjustEventSender::EventsFile(DataDir()));
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    int rewarded = 0, minutes = 0;
    for (const auto& line : lines) {
        // The comparison adds 1 for a line holding both fragments and 0 otherwise. The search is
        // on raw text, so it depends on JSON written without spaces.
        rewarded += line.find(R"("event":"rewarded_watched")") != std::string::npos &&
                    line.find(R"("placement":"menu_diamonds")") != std::string::npos;
        // Also fixes the field order: "utc" has to follow the event name directly.
        minutes += line.find(R"("event":"play_minute","utc")") != std::string::npos;
    }
    EXPECT_EQ(rewarded, 1) << lines.size() << " lines";
    EXPECT_EQ(minutes, 1);
}

TEST_F(AdvertTest, FailedLoadsRetryAfterGrowingDelaysAndASuccessResetsThem) {
    auto settings = Quick();
    settings.fillRate = 0;
    // Without latency the time between two failures is the retry delay alone.
    settings.latencySeconds = 0;
    std::vector<double> failures;
    ASSERT_TRUE(Prefs().SetInt("IsFirstStart", 0).Ok());
    Boot();
    Ads().Configure(settings);
    auto sub =
        Ads()
            .Events(AdFormat::Rewarded)
            .OnAdLoadFailedEvent.Subscribe([&](const std::string&, const services::ads::AdError&) {
                // Divided by 1e6 to give seconds, the unit of the expected delays.
                failures.push_back(static_cast<double>(Engine().GetClock().RealSinceStart()) / 1e6);
            });
    // Eight failures enclose seven gaps, 2 + 4 + 8 + 16 + 32 + 64 + 64 = 190 s in all, well inside
    // the limit of 400.
    ASSERT_TRUE(FramesUntil([&] { return failures.size() >= 8; }, 400));
    // The delay doubles from 2 s and stops growing at 64; the repeated last value checks that cap.
    const std::vector<int> expected = {2, 4, 8, 16, 32, 64, 64};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(failures[i + 1] - failures[i], expected[i], 0.1) << "after failure " << i + 1;
    }
    // One success resets the count; the next failure waits 2 s again.
    settings.fillRate = 1;
    Ads().Configure(settings);
    // After the eighth failure the next try is again 64 s away, so the limit has to be above that.
    ASSERT_TRUE(
        FramesUntil([&] { return Ads().IsAdReady(AdFormat::Rewarded, "house-rewarded"); }, 70));
    EXPECT_EQ(Controller().rewards->RetryAttempt(), 0);
    settings.fillRate = 0;
    Ads().Configure(settings);
    Ads().ShowAd(AdFormat::Rewarded, "house-rewarded");
    Ads().PressClose();  // skipped: hidden, and the next load fails
    // Counting from here, the first failure is the load that follows the closed advert and the
    // second is its retry. Their gap must be back at 2 s instead of 64.
    size_t before = failures.size();
    ASSERT_TRUE(FramesUntil([&] { return failures.size() >= before + 2; }, 10));
    EXPECT_NEAR(failures[before + 1] - failures[before], 2, 0.1);
    EXPECT_NE(LogText().find("LOAD FAIL"), std::string::npos);
}

TEST_F(AdvertTest, WithAdvertsSwitchedOffRewardsComeAtOnceAndNothingShows) {
    // Written before the boot, because the adverts must not even be initialized when it is 0.
    ASSERT_TRUE(Prefs().SetInt("EnableAds", 0).Ok());
    BootWith(Quick());
    EXPECT_FALSE(Ads().IsInitialized());
    EXPECT_EQ(Controller().BannerHeight(), 0.0f);
    int answers = 0;
    // An earned answer adds 1 and a refused one 100, so a total of 1 proves a single call that
    // granted the reward; two grants would give 2. No frame runs before the check, so the answer
    // has to come within the call itself.
    Controller().TryShowReward([&](bool earned) { answers += earned ? 1 : 100; });
    EXPECT_EQ(answers, 1);
    Controller().TryShowInterstitials();
    Frames(2);
    EXPECT_FALSE(Ads().Showing());
}

TEST_F(AdvertTest, TheBannerLiftsTheStoryScreensUntilAdvertsAreStopped) {
    BootWith(Quick());
    EXPECT_TRUE(Ads().BannerShown());
    EXPECT_EQ(talebound::StorySession::Of(Engine()).bannerHeight, 150.0f);
    Controller().StopAds();
    Frames(1);
    EXPECT_FALSE(Ads().BannerShown());
    EXPECT_EQ(talebound::StorySession::Of(Engine()).bannerHeight, 0.0f);
    // Read with a default of 1, so a preference that was never written would fail the check.
    EXPECT_EQ(Prefs().GetInt("EnableAds", 1), 0) << "stopped for good";
}

TEST_F(AdvertTest, InterstitialsComeOncePerOpportunityAndReadNowOpensTheStory) {
    BootWith(Quick());
    ASSERT_TRUE(Controller().interstitials->ReadyToShow());
    Controller().TryShowInterstitials();
    Frames(1);
    ASSERT_TRUE(Ads().Showing());
    Ads().PressClose();
    EXPECT_TRUE(Ads().Showing()) << "an interstitial runs to its end";
    Controller().TryShowInterstitials();  // within the cooldown: nothing
    // Unlike the close button, this ends the running interstitial, and it opens the page of the
    // advertised story.
    Ads().PressReadNow();
    Frames(2);
    EXPECT_FALSE(Ads().Showing());
    ASSERT_TRUE(Page().IsShown());
    EXPECT_EQ(Page().CurrentStory()->StoryID(), "lighthouse");
    EXPECT_FALSE(Controller().interstitials->ReadyToShow());
    // Two seconds are enough for another advert to load, so it is the cooldown that keeps the next
    // call from showing one.
    Advance(2);
    Controller().TryShowInterstitials();
    Frames(1);
    EXPECT_FALSE(Ads().Showing());
}

TEST_F(AdvertTest, ACooldownStoredInTheFutureNeverShowsMoreThanOneCooldown) {
    ASSERT_TRUE(
        Prefs()
            .SetString("lastRewardTime",
                       talebound::TicksText(Clock().UtcNow() + 3600LL * engine::TicksPerSecond))
            .Ok());
    // The stored time lies an hour ahead. Taken as it stands it would leave 3600 + 180 = 3780 s to
    // wait, so the remainder has to be capped at 180.
    BootWith(Quick());
    EXPECT_TRUE(Menu().TimerRunning());
    EXPECT_LE(Menu().TimerRemainingSeconds(), 180);
    Restart(0);
    ASSERT_TRUE(Prefs().SetString("lastRewardTime", "soon").Ok());
    BootWith(Quick());
    EXPECT_FALSE(Menu().TimerRunning()) << "a stored time that is not a number counts as none";
}

}  // namespace
}  // namespace menu_test
