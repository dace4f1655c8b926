/*
 * Reads the reward table in three ways: the shipped file through Load, a small correct text
 * through Parse, and a row of broken texts that Parse has to refuse. Failure comes back as a
 * result whose message names the faulty entry, so the person editing the file can find it.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/rewards/RewardTable.h"
#include "tests/support/TempDir.h"

namespace {

TEST(RewardTableTest, TheShippedTableReadsAndBrokenTablesAreRefusedWithTheEntry) {
    auto shipped = talebound::RewardTable::Load(testing_support::SourceDir() / "assets",
                                                "config/rewards.json");
    ASSERT_TRUE(shipped.Ok()) << shipped.Message();
    EXPECT_FALSE(shipped.Value().daily.empty());
    EXPECT_EQ(shipped.Value().daily.front().day, 1);
    EXPECT_GE(shipped.Value().calendar.size(), 7u);

    // The second daily entry sets its optional fields and the calendar entry leaves them out,
    // which shows that the currency falls back to Diamond.
    auto good = talebound::RewardTable::Parse(
        R"({"daily": [{"day": 1, "amount": 5}, {"day": 7, "currency": "Cards", "amount": 2,
            "picture": "p.svg", "color": "#FF0000"}], "calendar": [{"amount": 3}]})");
    ASSERT_TRUE(good.Ok()) << good.Message();
    EXPECT_EQ(good.Value().daily[1].day, 7);
    EXPECT_EQ(good.Value().daily[1].reward.currency, talebound::CurrencyType::Cards);
    EXPECT_EQ(good.Value().daily[1].reward.amount, 2);
    EXPECT_EQ(good.Value().daily[1].reward.picture, "p.svg");
    EXPECT_FLOAT_EQ(good.Value().daily[1].reward.color.g, 0.0f);
    EXPECT_EQ(good.Value().calendar[0].currency, talebound::CurrencyType::Diamond);

    // says is a fragment that the message must contain, not the whole message.
    struct Case {
        const char* text;
        const char* says;
    };
    // Indexes count from zero, so of two entries for day 2 the second, daily[1], is blamed.
    const Case broken[] = {
        {"[1, 2]", "not a JSON object"},
        {R"({"daily": {}})", "must be lists"},
        {R"({"daily": [{"day": 2, "amount": 1}, {"day": 2, "amount": 1}]})", "daily[1]"},
        {R"({"daily": [{"day": 0, "amount": 1}]})", "daily[0]"},
        {R"({"calendar": [{"amount": -1}]})", "calendar[0]"},
        {R"({"calendar": [{"amount": 1.5}]})", "calendar[0]"},
        {R"({"calendar": [{"currency": "Gold", "amount": 1}]})", "Gold"},
        {R"({"calendar": [{"amount": 1, "color": "red"}]})", "color"},
        {R"({"calendar": [7]})", "calendar[0]"},
    };
    for (const auto& c : broken) {
        auto table = talebound::RewardTable::Parse(c.text);
        ASSERT_FALSE(table.Ok()) << c.text;
        EXPECT_NE(table.Message().find(c.says), std::string::npos) << table.Message();
    }
}

}  // namespace
