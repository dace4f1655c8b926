/*
 * Plays the daily reward and the bonus calendar through the real menu, with an account on the
 * embedded cloud backend and a clock the tests can move. Two separate tracks are covered: the
 * daily reward, offered in a popup at a start and paid when that closes, and the calendar, whose
 * days are claimed by pressing a button. Both keep their last day and its time in the database
 * handlers, which is why tests can write those values and restart to reach a given state. SignUp
 * comes first wherever a reward is expected, since without an account nothing is paid.
 */
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/menu/ClampRewardPopup.h"
#include "game/menu/ClockText.h"
#include "game/rewards/BonusesMenu.h"
#include "game/rewards/DailyRewardController.h"
#include "game/rewards/DailyRewards.h"
#include "game/ui/localization/UILocalizationManager.h"
#include "services/clouddb/CloudServices.h"
#include "tests/game/menu/MenuFixture.h"

namespace {

using talebound::BonusButton;
using State = talebound::BonusButton::DailyRewardState;
// In seconds, the unit that Jump and Restart take. It is a double so that parts of an hour work
// too: 0.01 hours is 36 seconds.
constexpr double Hour = 3600;

// The game on the embedded backend, as `--cloud embedded` runs it: the player signs up from the
// menu, and a restart keeps the remembered account and its cloud tree.
class DailyRewardsTest : public menu_test::MenuTest {
protected:
    // The cloud goes in before the menu is set up, the same order that RestartAfter keeps with
    // BootToMenu.
    void SetUp() override {
        ProvideCloud();
        MenuTest::SetUp();
    }
    // The backend works in the test's data directory, which is what lets a restart find the same
    // account. A failed ASSERT in a helper like this one leaves only the helper; the calling test
    // goes on with the failure recorded.
    void ProvideCloud() {
        auto cloud = services::MakeCloudServices("embedded", DataDir(), Engine().MainQueue());
        ASSERT_TRUE(cloud.Ok()) << cloud.Message();
        Engine().Provide(std::make_unique<services::CloudServices>(std::move(cloud.Value())));
    }

    // These accessors look their object up again on each call, so after a restart they lead to the
    // objects of the new run. Don't hold a reference across RestartAfter.
    talebound::DailyRewardController& Controller() { return *Manager().dailyRewardController; }
    talebound::DailyRewards& Calendar() { return *Controller().dailyRewards; }
    talebound::BonusesMenu& Bonuses() { return *Manager().UIController()->bonusMenu; }
    talebound::ClampRewardPopup& Popup() { return *Manager().UIController()->ClampReward(); }
    talebound::DBController& Db() { return *Manager().FirebaseController()->DataBase; }
    // Reads the stored balance and not a label on the screen.
    int Diamonds() { return Db().DiamondHandler().Value(); }

    void SignUp() {
        // Stays empty until the callback answers, so the failure text can tell "no answer" from
        // "refused". Success is not asserted on its own: a refused sign-up shows as a timeout,
        // because the account does not become ready.
        std::optional<bool> done;
        // The counter gives a new name to each sign-up of a test, so a second one would not
        // collide with the first.
        Manager().FirebaseController()->Auth->CreateEmailUser(
            "reader" + std::to_string(++_accounts) + "@example.com", "secret-1",
            [&](const talebound::AuthMessageData& answer) { done = answer.Success; });
        ASSERT_TRUE(FramesUntil(
            [&] {
                return done.has_value() && Controller().Started() && Controller().IsAccountReady();
            },
            120))
            << "signed up: " << (done ? (*done ? "yes" : "refused") : "no answer");
        // Callers look for the popup straight after this helper, so it is given two frames to
        // appear.
        Frames(2);
    }
    // Closes the game and starts it `hours` later on the same data directory and account.
    void RestartAfter(double hours) {
        // Negative hours set the clock back, and zero restarts without moving it. For example, 30
        // becomes 108000 seconds.
        Restart(hours * Hour);
        // The services have to be provided again for the restarted game, before the menu boots and
        // looks for the account.
        ProvideCloud();
        ASSERT_TRUE(Prefs().SetInt("IsFirstStart", 0).Ok());
        BootToMenu();
        ASSERT_TRUE(FramesUntil(
            [&] { return Controller().Started() && Controller().IsAccountReady(); }, 120));
        Frames(2);
    }
    // Pressing the button is what pays and records a daily reward, so balances are compared after
    // this call.
    void ClosePopup() {
        ASSERT_TRUE(Popup().IsShown());
        Popup().buttonCloseReward->Press();
        Frames(1);
    }
    std::vector<State> States() {
        std::vector<State> states;
        for (const auto& button : Bonuses().Buttons()) {
            states.push_back(button->state);
        }
        return states;
    }
    // Days count from 1 and the list from 0, so Day(1) is Buttons()[0]. There is no range check:
    // the menu must have built its buttons, and day must lie between 1 and their number. Fetch the
    // button again after a rebuild.
    BonusButton& Day(int day) { return *Bonuses().Buttons()[static_cast<size_t>(day - 1)]; }
    std::string TimeDue() { return Bonuses().textTimeDue->GetText(); }

private:
    int _accounts = 0;
};

TEST_F(DailyRewardsTest, APlayerWithoutAnAccountGetsNothingUntilSigningIn) {
    Frames(60);
    EXPECT_FALSE(Controller().Started());
    EXPECT_FALSE(Popup().IsShown());
    Manager().UIController()->OpenBonusMenu();
    Frames(1);
    ASSERT_TRUE(Bonuses().IsShown());
    ASSERT_EQ(Bonuses().Buttons().size(), Calendar().rewards.size());
    for (auto state : States()) {
        EXPECT_EQ(state, State::UNCLAIMED_UNAVAILABLE);
    }
    EXPECT_FALSE(Day(1).clickArea->interactable);
    EXPECT_EQ(TimeDue(), "Sign in to collect a reward every day");
    // Calls the controller directly, past the disabled button, to show that the claim itself is
    // refused without an account and the balance stays at 100.
    Controller().ClaimBonusReward();
    Frames(1);
    EXPECT_EQ(Diamonds(), 100);
    Bonuses().buttonClose->Press();
    Frames(1);
    EXPECT_FALSE(Bonuses().IsShown());

    // The first start after signing in: day 1 pops up and pays when the popup closes.
    SignUp();
    ASSERT_TRUE(Popup().IsShown());
    EXPECT_EQ(Popup().tbRewardMessage->GetText(), "Reward for day 1");
    EXPECT_EQ(Popup().tbRewardCount->GetText(), "+ 5");
    EXPECT_EQ(Diamonds(), 100) << "showing pays nothing";
    ClosePopup();
    EXPECT_EQ(Diamonds(), 105);
    EXPECT_EQ(Db().LastRewardHandler().Value(), 1);

    // Bonus day 1 is claimable and pays at once; the next day comes 24 hours later.
    Manager().UIController()->OpenBonusMenu();
    Frames(1);
    EXPECT_EQ(Day(1).state, State::UNCLAIMED_AVAILABLE);
    EXPECT_TRUE(Day(1).baseAwailable->ActiveSelf());
    EXPECT_FALSE(Day(1).baseUnawailable->ActiveSelf());
    EXPECT_EQ(Day(2).state, State::UNCLAIMED_UNAVAILABLE);
    EXPECT_EQ(Day(1).awailableDayText->GetText(), "Day 1");
    EXPECT_EQ(TimeDue(), "You can collect the reward!");
    Day(1).clickArea->Press();
    Frames(1);
    // 105 from the daily popup plus 5 for the first calendar day. No popup has to be closed for
    // this one.
    EXPECT_EQ(Diamonds(), 110);
    EXPECT_EQ(Day(1).state, State::CLAIMED);
    EXPECT_TRUE(Day(1).baseClaimed->ActiveSelf());
    EXPECT_FALSE(Day(1).clickArea->interactable);
    EXPECT_EQ(Day(2).state, State::UNCLAIMED_UNAVAILABLE);
    // The frame run since the claim has used part of the first second, so the countdown already
    // reads one below 24:00:00.
    EXPECT_EQ(TimeDue(), "Next reward in 23:59:59");

    // A second claim in the same day pays nothing and says why in the log.
    Controller().ClaimBonusReward();
    Frames(1);
    EXPECT_EQ(Diamonds(), 110);
    EXPECT_NE(LogText().find("Error! The player is trying to claim the same reward twice."),
              std::string::npos);

    // While the game runs, the timer counts down and the next day opens at zero.
    Jump(24 * Hour - 2);
    Frames(1);
    // The jump covered 86398 of the 86400 seconds and the frames since the claim took a little
    // more, so less than two seconds are left and the text shows one.
    EXPECT_EQ(TimeDue(), "Next reward in 00:00:01");
    Jump(2);
    Frames(1);
    EXPECT_EQ(TimeDue(), "You can collect the reward!");
    EXPECT_EQ(Day(2).state, State::UNCLAIMED_AVAILABLE);
    EXPECT_FALSE(Popup().IsShown()) << "the daily reward comes once per start";
}

TEST_F(DailyRewardsTest, TheNextStartGivesTheNextStreakDayOrRestartsAtDayOne) {
    // An empty shownDay means that no popup may appear, and streakAfter is the last day that must
    // then be on record, once a shown popup has been closed.
    struct Case {
        const char* what;
        double hoursAway;
        const char* storedTime;  // written instead of the claim's time, when set
        std::optional<int> shownDay;
        int streakAfter;
    };
    // With day 1 claimed, 30 hours is past one day and continues with day 2, while 50 hours is too
    // long and starts over at day 1. After 10 hours it is too early. A clock set back also gives
    // nothing but keeps the streak. A time that cannot be read is handled like a broken streak, so
    // day 1 is offered.
    const Case cases[] = {
        {"30 hours later", 30, nullptr, 2, 2},
        {"50 hours later", 50, nullptr, 1, 1},
        {"10 hours later", 10, nullptr, std::nullopt, 1},
        {"the clock set back 30 hours", -30, nullptr, std::nullopt, 1},
        {"a stored time that is not a number", 1, "yesterday", 1, 1},
    };
    SignUp();
    ClosePopup();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a streak at day 1, claimed now.
        Db().LastRewardHandler().SetValue(1);
        // The claim time is stored as text holding ticks, so a word like "yesterday" can be put in
        // its place to act as damaged data.
        Db().LastRewardTimeHandler().SetValue(
            c.storedTime != nullptr ? c.storedTime : talebound::TicksText(Clock().UtcNow()));
        // The cases share one account and its balance carries over, so payments are measured
        // against the value before the restart.
        int before = Diamonds();
        RestartAfter(c.hoursAway);
        if (!c.shownDay) {
            EXPECT_FALSE(Popup().IsShown());
            // This bound matters for the clock set back: a claim that lies 30 hours ahead would
            // otherwise leave 24 + 30 = 54 hours to wait.
            EXPECT_LE(Calendar().DailySecondsLeft(), 24 * 3600) << "no countdown beyond a day";
            EXPECT_GT(Calendar().DailySecondsLeft(), 0);
        } else {
            ASSERT_TRUE(Popup().IsShown());
            EXPECT_EQ(Popup().tbRewardMessage->GetText(),
                      "Reward for day " + std::to_string(*c.shownDay));
            ClosePopup();
            // Days 1 and 2 both pay 5, so one figure serves the cases that show a popup.
            EXPECT_EQ(Diamonds(), before + 5);
        }
        EXPECT_EQ(Db().LastRewardHandler().Value(), c.streakAfter);
    }
}

TEST_F(DailyRewardsTest, AGameClosedWhileTheDailyRewardShowsOffersItAgainAndPaysItOnce) {
    SignUp();
    ASSERT_TRUE(Popup().IsShown());
    EXPECT_EQ(Db().LastRewardHandler().Value(), 0) << "nothing is recorded before it is paid";
    RestartAfter(0.01);
    ASSERT_TRUE(Popup().IsShown()) << "the unpaid reward is offered again";
    EXPECT_EQ(Popup().tbRewardMessage->GetText(), "Reward for day 1");
    EXPECT_EQ(Diamonds(), 100);
    ClosePopup();
    EXPECT_EQ(Diamonds(), 105);
    EXPECT_EQ(Db().LastRewardHandler().Value(), 1);
    // The reward was paid 36 seconds earlier on the game's clock, so this start is too early for
    // another one and the balance must not move.
    RestartAfter(0.01);
    EXPECT_FALSE(Popup().IsShown());
    EXPECT_EQ(Diamonds(), 105);
}

TEST_F(DailyRewardsTest, TheCalendarOpensOneDayAtATimeAndEndsWithItsLastDay) {
    SignUp();
    ClosePopup();
    auto& ui = *Manager().UIController();
    ui.OpenBonusMenu();
    Day(1).clickArea->Press();
    Frames(1);
    int afterDayOne = Diamonds();

    // Missed days are not caught up: 60 hours later only day 2 opens.
    RestartAfter(60);
    // Whether a daily reward is due is not the point here, so the popup is closed if it came and
    // not demanded.
    if (Popup().IsShown()) {
        ClosePopup();
    }
    // The result is a day number counted from 1, and 0 means that nothing can be claimed, as the
    // end of this test shows.
    EXPECT_EQ(Controller().AvailableBonusReward(), 2);
    std::vector<State> expected(Calendar().rewards.size(), State::UNCLAIMED_UNAVAILABLE);
    expected[0] = State::CLAIMED;
    expected[1] = State::UNCLAIMED_AVAILABLE;
    Manager().UIController()->OpenBonusMenu();
    Frames(1);
    EXPECT_EQ(States(), expected);
    // Day 2 has not been pressed yet, so the rise comes from the daily popup closed after the
    // restart.
    EXPECT_GT(Diamonds(), afterDayOne);

    // The day before the last, claimed a day ago: the last day opens, pays its configured
    // reward, and nothing opens after it.
    int days = static_cast<int>(Calendar().rewards.size());
    // The handler holds the last claimed day, so days - 1 makes the final day the next one without
    // playing through the whole calendar.
    Db().LastBonusRewardHandler().SetValue(days - 1);
    // Ticks are 100 nanoseconds long, 1e7 to a second, so 25 hours are 9e11 ticks. The extra hour
    // puts the claim clearly past the 24 hours that open the next day.
    Db().LastBonusRewardTimeHandler().SetValue(
        talebound::TicksText(Clock().UtcNow() - static_cast<engine::Ticks>(25 * Hour * 1e7)));
    RestartAfter(0);
    if (Popup().IsShown()) {
        ClosePopup();
    }
    Manager().UIController()->OpenBonusMenu();
    Frames(1);
    ASSERT_EQ(Day(days).state, State::UNCLAIMED_AVAILABLE);
    // Position 0 is the end of the list. The value is a float from scrolling, so it is checked
    // within 0.01 on both sides.
    EXPECT_GT(Bonuses().scrollRect->VerticalNormalizedPosition(), -0.01f);
    EXPECT_LT(Bonuses().scrollRect->VerticalNormalizedPosition(), 0.01f)
        << "the list is scrolled to the last day";
    int before = Diamonds();
    Day(days).clickArea->Press();
    Frames(1);
    EXPECT_EQ(Diamonds(), before + Calendar().rewards.back().amount);
    // Three more days go by to show that the calendar neither opens another day nor starts again
    // from day 1.
    Jump(72 * Hour);
    Frames(2);
    EXPECT_EQ(Controller().AvailableBonusReward(), 0);
    EXPECT_EQ(Day(days).state, State::CLAIMED);
    EXPECT_EQ(TimeDue(), "Every day is collected");
}

TEST_F(DailyRewardsTest, TheClockSetBackMintsNoBonusDayAndNeverCountsDownMoreThanADay) {
    SignUp();
    ClosePopup();
    Manager().UIController()->OpenBonusMenu();
    Day(1).clickArea->Press();
    Frames(1);
    RestartAfter(-100);
    EXPECT_EQ(Controller().AvailableBonusReward(), 0);
    EXPECT_FALSE(Popup().IsShown());
    Manager().UIController()->OpenBonusMenu();
    Frames(2);
    EXPECT_EQ(Day(2).state, State::UNCLAIMED_UNAVAILABLE);
    // The claim counts as made when the set-back clock was first seen, a few frames ago.
    EXPECT_GT(Calendar().BonusSecondsLeft(), 24 * 3600 - 5);
    // Taken as stored, the claim would lie 100 hours in the future and leave 124 hours to wait.
    // Instead the wait is held to one day, 86400 seconds.
    EXPECT_LE(Calendar().BonusSecondsLeft(), 24 * 3600);
    // rfind with position 0 tests for a prefix. The last digit is left open because it depends on
    // how many frames have run since the restart.
    EXPECT_EQ(TimeDue().rfind("Next reward in 23:59:5", 0), 0u) << TimeDue();
    // A day on the set-back clock opens the next day.
    Jump(24 * Hour);
    Frames(1);
    EXPECT_EQ(Day(2).state, State::UNCLAIMED_AVAILABLE);
}

TEST_F(DailyRewardsTest, SwitchingTheLanguageRebuildsTheDaysInTheNewLanguage) {
    SignUp();
    ClosePopup();
    Manager().UIController()->OpenBonusMenu();
    Frames(1);
    EXPECT_EQ(Day(3).dayText->GetText(), "Day 3");
    talebound::UILocalizationManager::Instance()->SetLanguage("RU");
    Frames(2);
    // The menu stays open during the switch. Its size is checked first because Day does not check
    // its index, and because rows left over from the old language would make the list longer.
    ASSERT_EQ(Bonuses().Buttons().size(), Calendar().rewards.size());
    EXPECT_EQ(Day(3).dayText->GetText(), "День 3");
    EXPECT_EQ(Day(1).state, State::UNCLAIMED_AVAILABLE) << "the states survive the rebuild";
    EXPECT_EQ(TimeDue(), "Можно забрать награду!");
}

}  // namespace

namespace {

TEST_F(DailyRewardsTest, TheDailyTableIsReadByStreakDayAndAnEmptyTableRecordsButPaysNothing) {
    auto reward = [](int amount) {
        talebound::RewardEntry r;
        r.amount = amount;
        return r;
    };
    Controller().dailyRewardList = {{1, reward(5)}, {7, reward(20)}};
    struct Case {
        int day, amount;
    };
    // A row holds from its day until the next row begins: day 6 still gets the 5 of row 1, and day
    // 30 gets the 20 of the last row. Day 0 lies before the first row and falls back to it.
    for (const Case& c : {Case{0, 5}, Case{1, 5}, Case{6, 5}, Case{7, 20}, Case{30, 20}}) {
        EXPECT_EQ(Controller().DailyRewardFor(c.day).amount, c.amount) << "day " << c.day;
    }
    Controller().dailyRewardList = {{3, reward(9)}};
    EXPECT_EQ(Controller().DailyRewardFor(1).amount, 9) << "before the first row: the first row";

    // Hours are not folded into days, so 86400 gives 24:00:00, and 3661 is one hour, one minute
    // and one second. A negative rest shows as zero.
    for (const auto& [seconds, text] :
         std::vector<std::pair<long long, std::string>>{{86400, "24:00:00"},
                                                        {86399, "23:59:59"},
                                                        {3661, "01:01:01"},
                                                        {0, "00:00:00"},
                                                        {-5, "00:00:00"}}) {
        EXPECT_EQ(talebound::DailyRewards::FormatTimeLeft(seconds), text);
    }

    // Emptied before signing up, because the first daily reward is worked out once the account is
    // ready. The streak moves on to day 1 although no popup appears and nothing is paid.
    Controller().dailyRewardList.clear();
    SignUp();
    Frames(5);
    EXPECT_FALSE(Popup().IsShown());
    EXPECT_EQ(Db().LastRewardHandler().Value(), 1) << "the claim is recorded";
    EXPECT_EQ(Diamonds(), 100);
}

}  // namespace
