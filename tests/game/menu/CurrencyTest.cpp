/*
 * Covers how the menu gains and shows its two currencies: cards that regenerate with time, and
 * diamonds and cards paid through popups. The card tests store a balance and a period start before
 * booting, then move time with Jump, Restart or a shift of the wall clock alone, and compare the
 * balance, the countdown and the stored start. A period lasts three hours and regeneration stops
 * at three cards, so the expected values are whole periods gone by plus what is left of the
 * current one. The other tests cover the time helpers, the animated counters, and popups that must
 * pay or report once per showing.
 */
#include <optional>
#include <string>

#include "engine/core/Clock.h"
#include "game/menu/AddRewardPopup.h"
#include "game/menu/ClampRewardPopup.h"
#include "game/menu/ClockText.h"
#include "game/menu/MenuCardHandler.h"
#include "game/menu/MenuDiamondHandler.h"
#include "game/menu/WatchAd.h"
#include "tests/game/menu/MenuFixture.h"

namespace menu_test {
namespace {

// In seconds, the unit Jump and Restart are given.
constexpr double Hour = 3600;

// The game started with `cards` cards and, when given, a stored period start (a text, so that
// broken values can be stored too).
class CardIncomeTest : public MenuTest {
protected:
    // Left empty because StartWith has to store the cards and the period start before the game
    // boots.
    void SetUp() override {}

    // The preferences are written first, since cards for the time away are credited during the
    // start. Without a value for lastCardAddTime the key stays absent, which is a different case
    // from a text that cannot be read.
    void StartWith(int cards, const std::optional<std::string>& lastCardAddTime) {
        ASSERT_TRUE(Prefs().SetInt("IsFirstStart", 0).Ok());
        ASSERT_TRUE(Prefs().SetInt("cards", cards).Ok());
        if (lastCardAddTime) {
            ASSERT_TRUE(Prefs().SetString("lastCardAddTime", *lastCardAddTime).Ok());
        }
        BootToMenu();
    }
    // A second has 1e7 ticks. Negative hours give a time in the future: -5 stores a start five
    // hours ahead, as if the clock had been set back.
    std::string HoursAgo(double hours) {
        return talebound::TicksText(Clock().UtcNow() -
                                    static_cast<engine::Ticks>(hours * Hour * 1e7));
    }
    talebound::MenuCardHandler& Counter() { return *Manager().UIController()->CardHandler(); }
    // Folds a missing label, an inactive one and one under an inactive parent into "hidden", so
    // that visibility and text are checked with one comparison.
    std::string TimerShown() {
        auto& timer = Counter().timerText;
        return timer && timer->GetNode().ActiveInHierarchy() ? timer->GetText() : "hidden";
    }
    std::string CountShown() { return Counter().diamondsCount->GetText(); }
};

TEST(ClockTextTest, CountdownsAndStoredTimesReadAsThePlayerAndTheStoreExpect) {
    EXPECT_EQ(talebound::ClockText(10800), "3:00:00");
    EXPECT_EQ(talebound::ClockText(180), "0:03:00");
    EXPECT_EQ(talebound::ClockText(80), "0:01:20");
    EXPECT_EQ(talebound::ClockText(0), "0:00:00");
    // A countdown that has run past its end reads as zero, not as a negative time.
    EXPECT_EQ(talebound::ClockText(-5), "0:00:00");
    EXPECT_EQ(talebound::ParseTicks("639000000000000000"), 639000000000000000);
    // The whole text has to be a plain number: trailing letters, a leading space and an exponent
    // are refused, and so is a value too large for 64 bits.
    for (const char* broken : {"", "abc", "12x", " 12", "1e9", "99999999999999999999"}) {
        EXPECT_FALSE(talebound::ParseTicks(broken)) << broken;
    }
    // 2.5 s in ticks; the unfinished second is dropped.
    EXPECT_EQ(talebound::WholeSecondsBetween(0, 25'000'000), 2);
    // The true difference does not fit in 64 bits. Wrapped round it would be -1, which is not
    // positive after the division either.
    EXPECT_EQ(talebound::WholeSecondsBetween(INT64_MIN, INT64_MAX) > 0, true) << "saturates";
}

TEST_F(CardIncomeTest, TimeAwayIsCreditedInWholePeriodsUpToTheMaximum) {
    struct Case {
        const char* what;
        int cards;
        // At most one of the two stored forms is given per case; with neither, nothing is stored.
        std::optional<double> storedHoursAgo;
        std::optional<std::string> storedText;
        int expectCards;
        int expectSeconds;  // left in the period when it starts; -1: no period
    };
    // Seven hours hold two whole periods, so one card becomes three and no period runs at the
    // maximum. Four hours hold one period and an hour of the next, which leaves two hours, 7200 s.
    // A start that is unreadable or in the future credits nothing and leaves a full period of
    // 10800 s.
    const Case cases[] = {
        {"two cards, nothing stored", 2, {}, {}, 2, 10800},
        {"seven hours with one card", 1, 7.0, {}, 3, -1},
        {"four hours with one card", 1, 4.0, {}, 2, 7200},
        {"three full cards stay", 3, 10.0, {}, 3, -1},
        {"a stored time that is not a number", 1, {}, "yesterday", 1, 10800},
        {"the clock set back five hours", 1, -5.0, {}, 1, 10800},
        {"the clock set back a year", 0, -24.0 * 365, {}, 0, 10800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the start, so that the time spent loading can be allowed for below.
        const engine::Ticks before = Clock().UtcNow();
        std::optional<std::string> stored = c.storedText;
        if (c.storedHoursAgo) {
            stored = HoursAgo(*c.storedHoursAgo);
        }
        StartWith(c.cards, stored);
        EXPECT_EQ(Cards().Value(), c.expectCards);
        // Lets the counter's animation reach its final number before the text is read.
        Frames(20);
        EXPECT_EQ(CountShown(), std::to_string(c.expectCards));
        if (c.expectSeconds < 0) {
            EXPECT_EQ(TimerShown(), "hidden");
        } else {
            // The start takes game time, as many frames as loading needs (more on a busy
            // machine): at most that much of the period has gone.
            const long long started = talebound::WholeSecondsBetween(before, Clock().UtcNow());
            // If starting took 2 s, the four-hour case may show anything from 7197 to 7200; the
            // extra second allows for dropped fractions.
            EXPECT_LE(Counter().RemainingSeconds(), c.expectSeconds);
            EXPECT_GE(Counter().RemainingSeconds(), c.expectSeconds - started - 1);
            EXPECT_EQ(TimerShown(), talebound::ClockText(Counter().RemainingSeconds()));
        }
        if (!c.storedHoursAgo && !c.storedText) {
            EXPECT_FALSE(Prefs().HasKey("lastCardAddTime"))
                << "no time is stored until a change of the cards starts a period";
        }
        // Clears what this case stored, which the next start would otherwise find.
        ASSERT_TRUE(Prefs().DeleteAll().Ok());
        Restart(0);
    }
}

TEST_F(CardIncomeTest, ASpentCardStartsAPeriodThatSurvivesRestartsAndIsCreditedOnce) {
    StartWith(3, {});
    EXPECT_EQ(TimerShown(), "hidden");
    EXPECT_EQ(Counter().RemainingText(), "0:00:00");

    Cards().SetValue(2);
    Frames(1);
    ASSERT_TRUE(Prefs().HasKey("lastCardAddTime"));
    std::string started = Prefs().GetString("lastCardAddTime");
    // One frame into the period slightly less than 10800 s is left, and the fraction is dropped.
    EXPECT_EQ(TimerShown(), "2:59:59");

    Jump(Hour);
    Cards().SetValue(1);
    Frames(1);
    // Spending another card must not move the start, or each purchase would push the next card
    // further away.
    EXPECT_EQ(Prefs().GetString("lastCardAddTime"), started) << "the running period goes on";
    EXPECT_EQ(Counter().RemainingText(), "1:59:59");

    // Closed for six more hours: seven since the period began, two cards arrive.
    Restart(6 * Hour);
    // Boots directly, because StartWith would overwrite the saved cards this part is about.
    Boot();
    ASSERT_TRUE(FramesUntil([this] { return Manager().IsLoaded(); }, 30));
    Frames(15);
    EXPECT_EQ(Cards().Value(), 3);
    EXPECT_EQ(TimerShown(), "hidden");

    // Four hours with one card give one card, and the credited period is not credited again
    // when the game starts once more an hour later.
    Cards().SetValue(1);
    Frames(1);
    Restart(4 * Hour);
    Boot();
    ASSERT_TRUE(FramesUntil([this] { return Manager().IsLoaded(); }, 30));
    // Four hours credit one period and leave an hour of the next used up, so about two hours
    // remain. Only the hours and minutes are compared, since loading takes a few seconds of its
    // own.
    EXPECT_EQ(Cards().Value(), 2);
    EXPECT_EQ(Counter().RemainingText().substr(0, 4), "1:59");
    Restart(Hour);
    Boot();
    ASSERT_TRUE(FramesUntil([this] { return Manager().IsLoaded(); }, 30));
    // The second start finds two hours gone in the running period, which is less than a whole one.
    // Counting again from the original start would see five hours and add a card.
    EXPECT_EQ(Cards().Value(), 2);
    EXPECT_EQ(Counter().RemainingText().substr(0, 4), "0:59");
}

TEST_F(CardIncomeTest, WhileTheMenuRunsACardArrivesAtTheEndOfEachPeriod) {
    StartWith(3, {});
    Cards().SetValue(0);
    Frames(1);
    Jump(3 * Hour - 10);
    EXPECT_EQ(Cards().Value(), 0);
    // The frame after the spending has already used part of the last ten seconds, so nine whole
    // ones are shown.
    EXPECT_EQ(TimerShown(), "0:00:09");
    Jump(10);
    EXPECT_EQ(Cards().Value(), 1);
    EXPECT_EQ(Counter().RemainingSeconds(), 10799) << "the next period starts at once";
    // Three periods at once (the menu was hidden behind a chapter): both missing cards arrive,
    // then regeneration stops at the maximum.
    Jump(9 * Hour);
    Frames(2);
    EXPECT_EQ(Cards().Value(), 3);
    EXPECT_EQ(TimerShown(), "hidden");
    // Cards from elsewhere may exceed the maximum; nothing regenerates then.
    Cards().SetValue(5);
    Jump(4 * Hour);
    EXPECT_EQ(Cards().Value(), 5);
}

// The wall clock moving on by itself while the game runs is time the game spent in the background:
// it shortens the running period; set back, it changes nothing.
TEST_F(CardIncomeTest, TheWallClockMovedWhileRunningCreditsWholePeriodsAndSetBackMintsNothing) {
    StartWith(3, {});
    Cards().SetValue(2);
    Frames(1);
    Cards().SetValue(1);
    Frames(1);
    Clock().JumpUtc(-5 * 3600 * engine::TicksPerSecond);
    Frames(3);
    // The countdown stays where it was: setting the clock back neither adds a card nor lengthens
    // the wait.
    EXPECT_EQ(Cards().Value(), 1);
    EXPECT_EQ(Counter().RemainingText().substr(0, 4), "2:59");
    // Counts from the set-back clock: two hours off the remaining 2:59 leave 0:59, without first
    // making up the five hours taken away.
    Clock().JumpUtc(2 * 3600 * engine::TicksPerSecond);
    Frames(2);
    EXPECT_EQ(Cards().Value(), 1);
    EXPECT_EQ(Counter().RemainingText().substr(0, 4), "0:59");
    // Seven hours on: both missing cards, and no period runs at the maximum.
    Clock().JumpUtc(7 * 3600 * engine::TicksPerSecond);
    Frames(3);
    EXPECT_EQ(Cards().Value(), 3);
    EXPECT_EQ(TimerShown(), "hidden");
}

TEST_F(MenuTest, CountersPunchAndCountToTheNewValue) {
    auto* diamonds = Manager().UIController()->diamondHandler.Get();
    ASSERT_NE(diamonds, nullptr);
    auto& db = *Manager().FirebaseController()->DataBase;
    EXPECT_EQ(diamonds->diamondsCount->GetText(), "100");
    db.DiamondHandler().SetValue(150);
    // Three frames catch the number part of the way; the twenty that follow are enough for the
    // count to finish and the scale to return to 1.
    Frames(3);
    int midway = std::stoi(diamonds->diamondsCount->GetText());
    EXPECT_GT(midway, 100);
    EXPECT_LT(midway, 150);
    EXPECT_NE(diamonds->diamondsCount->GetNode().Rect().localScale.x, 1.0f) << "the punch runs";
    Frames(20);
    EXPECT_EQ(diamonds->diamondsCount->GetText(), "150");
    EXPECT_FLOAT_EQ(diamonds->diamondsCount->GetNode().Rect().localScale.x, 1.0f);
    // A second change restarts the same animations from the shown value.
    db.DiamondHandler().SetValue(140);
    Frames(20);
    EXPECT_EQ(diamonds->diamondsCount->GetText(), "140");
}

TEST_F(MenuTest, TheDailyRewardPopupPaysWhenClosedAndOnlyOnce) {
    auto* popup = Manager().UIController()->ClampReward();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->IsShown());
    auto& db = *Manager().FirebaseController()->DataBase;
    struct Case {
        talebound::CurrencyType currency;
        int amount;
        std::string countText;
        int diamonds, cards;
    };
    // The balances are running totals, starting from 100 diamonds and 2 cards, so the order of the
    // cases matters. The cards reach 4, since a reward may go above the regeneration maximum of 3.
    const Case cases[] = {
        {talebound::CurrencyType::Diamond, 5, "+ 5", 105, 2},
        {talebound::CurrencyType::Cards, 2, "+ 2", 105, 4},
        {talebound::CurrencyType::Diamond, 0, "+ 1", 105, 4},
    };
    popup->tbRewardMessage->SetText("before");
    for (const auto& c : cases) {
        popup->Show({c.currency, c.amount, "ui/menu/icon-diamond.svg", {}}, "");
        Frames(1);
        EXPECT_TRUE(popup->IsShown());
        EXPECT_EQ(popup->tbRewardCount->GetText(), c.countText);
        EXPECT_EQ(popup->tbRewardMessage->GetText(), "before") << "an empty message keeps it";
        popup->buttonCloseReward->Press();
        popup->Clamp();  // a second tap before it hides
        Frames(1);
        EXPECT_FALSE(popup->IsShown());
        EXPECT_EQ(db.DiamondHandler().Value(), c.diamonds);
        EXPECT_EQ(db.CardHandler().Value(), c.cards);
    }
    popup->Show({talebound::CurrencyType::Diamond, 1, "", {}}, "Reward for day 3");
    EXPECT_EQ(popup->tbRewardMessage->GetText(), "Reward for day 3");
    EXPECT_EQ(db.DiamondHandler().Value(), 105) << "showing pays nothing";
}

TEST_F(MenuTest, TheAdvertOfferReportsOnceAndTheRewardPopupPaysOnClose) {
    auto& offer = *Menu().watchAd;
    auto& popup = *Menu().addRewardPopup;
    EXPECT_FALSE(offer.IsShown());
    EXPECT_FALSE(popup.IsShown());
    int declined = 0, accepted = 0;
    offer.ShowWindow([&](bool watch) { (watch ? accepted : declined)++; });
    EXPECT_TRUE(offer.IsShown());
    offer.closeButton->Press();
    offer.closeButton->Press();
    EXPECT_EQ(declined, 1);
    EXPECT_FALSE(offer.IsShown());
    // Adds 10 where the first callback adds 1, so the totals tell which of them ran. An accepted
    // count of 10 with declined still at 1 shows that the earlier callback was not called again.
    offer.ShowWindow([&](bool watch) { (watch ? accepted : declined) += 10; });
    offer.watchButton->Press();
    EXPECT_EQ(accepted, 10);
    EXPECT_EQ(declined, 1);

    int closed = 0;
    popup.Show(2, [&] { ++closed; });
    EXPECT_EQ(popup.diamondsCount->GetText(), "+2");
    popup.closeButton->Press();
    // Closing a popup that is already closed must not run the callback a second time.
    popup.Close();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(popup.IsShown());
}

}  // namespace
}  // namespace menu_test
