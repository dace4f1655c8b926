/*
 * Checks the text forms in which story progress is kept: identifier lists, items per series,
 * variables, and single numbers and flags. Tabs part the entries, colons the fields within an
 * entry, and commas the items of a series. Writing and reading are tested against each other, and
 * a malformed entry must be dropped with a log line that names its key while its neighbours
 * survive.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/data/progress/ProgressTexts.h"
#include "game/data/progress/StoryData.h"

namespace {

using talebound::AwailableItemsMap;
using talebound::DataType;
using talebound::StoryData;
namespace text = talebound::progress_text;

// Provokes error messages on purpose, so it keeps them off the terminal and captures them for
// searching. The log's settings are global to the process, which is why TearDown restores them for
// the tests that follow.
class ProgressTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetTerminalOutput(false);
        engine::Log::StartCapture();
    }
    void TearDown() override {
        engine::Log::StopCapture();
        engine::Log::SetTerminalOutput(true);
    }
};

TEST_F(ProgressTextsTest, IdentifierListsAreJoinedByTabAndReadWithoutEmptyPieces) {
    EXPECT_EQ(text::JoinIdentifiers({"skin_a", "item_Dress_1"}), "skin_a\titem_Dress_1");
    EXPECT_EQ(text::JoinIdentifiers({}), "");
    // Leading, doubled and trailing tabs vanish, so an empty identifier cannot survive a round
    // trip.
    EXPECT_EQ(text::SplitIdentifiers("\tskin_a\t\titem_Dress_1\t"),
              (std::vector<std::string>{"skin_a", "item_Dress_1"}));
    EXPECT_TRUE(text::SplitIdentifiers("").empty());
}

TEST_F(ProgressTextsTest, AwailableItemsKeepTheOrderTheSeriesWereAddedIn) {
    AwailableItemsMap items;
    text::AppendAwailable(items, 2, {"b"});
    text::AppendAwailable(items, 0, {"a"});
    // Series 2 is already there, so "c" joins its list and does not open a second entry; series 2
    // also stays ahead of 0, because it was added first.
    text::AppendAwailable(items, 2, {"c"});
    EXPECT_EQ(text::FormatAwailableItems(items), "2:b,c\t0:a");

    // Series 0 appears twice: its lists are merged to a, d, e, and the empty piece between the two
    // commas is dropped.
    auto read = text::ParseAwailableItems("0:a\t2:b,c\t0:d,,e", "s1_awailable_items");
    EXPECT_EQ(read, (AwailableItemsMap{{0, {"a", "d", "e"}}, {2, {"b", "c"}}}));
    EXPECT_EQ(text::FormatAwailableItems(text::ParseAwailableItems("0:a\t2:b,c", "k")),
              "0:a\t2:b,c");
    EXPECT_TRUE(text::ContainsAwailable(read, "c"));
    EXPECT_FALSE(text::ContainsAwailable(read, "z"));
    EXPECT_TRUE(text::ParseAwailableItems("", "k").empty());
}

TEST_F(ProgressTextsTest, AMalformedAwailableEntryIsSkippedWithItsKeyAndTheRestKept) {
    // Each breaks one rule: the series must be a plain number without a sign that fits an int,
    // followed by exactly one colon and at least one item.
    for (const char* bad : {"x:a", "3", "3:", ":a", "-1:a", "1:a:b", "+1:a", "99999999999:a"}) {
        // Restarts the capture, so a message from the previous entry cannot satisfy the search
        // below.
        engine::Log::StopCapture();
        engine::Log::StartCapture();
        // The bad entry stands between two good ones, so reading must go on after it, not stop at
        // it.
        auto read =
            text::ParseAwailableItems(std::string("0:a\t") + bad + "\t2:b", "s1_awailable_items");
        EXPECT_EQ(read, (AwailableItemsMap{{0, {"a"}}, {2, {"b"}}})) << bad;
        auto log = engine::Log::Captured();
        EXPECT_NE(log.find("s1_awailable_items: skipped the entry \"" + std::string(bad) + "\""),
                  std::string::npos)
            << bad << "\n"
            << log;
    }
}

TEST_F(ProgressTextsTest, VariablesAreNameValueAndTypeNumber) {
    StoryData x{"x", "3", DataType::Int};
    // The last field is the type number: 0 for Int, 1 for Float, 2 for String, 3 for Bool.
    EXPECT_EQ(x.Serialize(), "x:3:0");
    EXPECT_EQ(x.ToString(), "x: 3 (Int)");
    EXPECT_EQ((StoryData{"name", "Mira", DataType::String}).ToString(), "name: Mira (String)");
    EXPECT_EQ((StoryData{"f", "0.5", DataType::Float}).Serialize(), "f:0.5:1");
    EXPECT_EQ((StoryData{"b", "True", DataType::Bool}).Serialize(), "b:True:3");
    // An empty value is legal and keeps its place between the colons, unlike an empty piece in an
    // identifier list.
    EXPECT_EQ((StoryData{"empty", "", DataType::String}).Serialize(), "empty::2");

    std::vector<StoryData> vars{
        x, {"name", "Mira", DataType::String}, {"empty", "", DataType::String}};
    EXPECT_EQ(text::FormatVariables(vars), "x:3:0\tname:Mira:2\tempty::2");
    EXPECT_EQ(text::ParseVariables("x:3:0\tname:Mira:2\tempty::2", "k"), vars);

    using Kind = engine::flow::VariableType;
    // The engine's variable kinds are matched one by one to the stored types, whose numbers end up
    // in saved text.
    EXPECT_EQ(StoryData::GetDataType(Kind::Integer), DataType::Int);
    EXPECT_EQ(StoryData::GetDataType(Kind::Float), DataType::Float);
    EXPECT_EQ(StoryData::GetDataType(Kind::Text), DataType::String);
    EXPECT_EQ(StoryData::GetDataType(Kind::Bool), DataType::Bool);
}

TEST_F(ProgressTextsTest, ColonsTabsAndPercentsInsideATextComeBackAsWritten) {
    // A name the player typed may hold the separators; the plain format would lose it.
    StoryData name{"heroine:name", "Mi:ra\t100%", DataType::String};
    // A colon becomes %3A, a tab %09 and the percent sign itself %25. The last is needed too:
    // otherwise a typed "%3A" would come back as a colon.
    EXPECT_EQ(name.Serialize(), "heroine%3Aname:Mi%3Ara%09100%25:2");
    auto back = StoryData::Deserialize(name.Serialize());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, name);
    // A '%' that escapes nothing stays as it was written.
    EXPECT_EQ(StoryData::Deserialize("p:50%:2")->Value, "50%");
    // Only one digit follows the '%' before the field ends, so this is no complete escape either.
    EXPECT_EQ(StoryData::Deserialize("p:%3:2")->Value, "%3");
}

TEST_F(ProgressTextsTest, AMalformedVariableIsSkippedWithItsKeyAndTheRestKept) {
    struct Case {
        const char* record;
        bool readable;
    };
    // Fewer than three fields, a type that is not a bare number, or a number without a type (7,
    // -1) make a record unreadable. A surplus fourth field does not.
    const std::vector<Case> cases = {
        {"x:3", false},    {"x", false},      {"x:3:int", false},    {"x:3:7", false},
        {"x:3:-1", false}, {"x:3: 0", false}, {"x:3:0:extra", true},
    };
    for (const auto& c : cases) {
        engine::Log::StopCapture();
        engine::Log::StartCapture();
        EXPECT_EQ(StoryData::Deserialize(c.record).has_value(), c.readable) << c.record;
        // The good neighbours a and b make the count tell the result: 3 when the record is
        // readable, 2 when it was skipped.
        auto read =
            text::ParseVariables(std::string("a:1:0\t") + c.record + "\tb:2:0", "s1/2/data");
        ASSERT_EQ(read.size(), c.readable ? 3u : 2u) << c.record;
        EXPECT_EQ(read.front().Name, "a");
        EXPECT_EQ(read.back().Name, "b");
        EXPECT_EQ(
            engine::Log::Captured().find("s1/2/data: skipped the variable") != std::string::npos,
            !c.readable)
            << c.record;
    }
}

// 2147483647 is the largest 32-bit int; one more is refused instead of wrapping round. A minus
// sign is accepted, but a plus sign, a leading space or trailing letters are not.
TEST_F(ProgressTextsTest, NumbersAndFlagsReadOnlyInTheirExactForms) {
    struct IntCase {
        const char* text;
        bool ok;
        int value;
    };
    for (const auto& c : std::vector<IntCase>{{"0", true, 0},
                                              {"42", true, 42},
                                              {"-3", true, -3},
                                              {"2147483647", true, 2147483647},
                                              {"2147483648", false, 0},
                                              {"", false, 0},
                                              {"4x", false, 0},
                                              {" 4", false, 0},
                                              {"+4", false, 0}}) {
        int value = 0;
        EXPECT_EQ(text::ParseDecimal(c.text, value), c.ok) << c.text;
        // The output is checked only on success; what it holds after a refusal is left open.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    struct BoolCase {
        const char* text;
        bool ok;
        bool value;
    };
    // Only the words true and false count, in any mix of upper and lower case; "1" and "yes" are
    // refused.
    for (const auto& c : std::vector<BoolCase>{{"True", true, true},
                                               {"FALSE", true, false},
                                               {"tRuE", true, true},
                                               {"1", false, false},
                                               {"yes", false, false},
                                               {"", false, false}}) {
        // Starts as the opposite of the expected value, so a reader that reports success without
        // setting it fails: "FALSE" begins at true.
        bool value = !c.value;
        EXPECT_EQ(text::ParseBool(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

}  // namespace
