/*
 * Checks a stored value whose type is a whole record or a plain type, kept as JSON text under one
 * key. The tests build a PPGenericStorage on the fixture's store, act through Value, Save or
 * Clear, and compare both the cached value and the raw text in the store. Two sample records are
 * used: one compared member by member, the other by its version number, which separates a change
 * from a mere difference in content. TakeLog empties the captured log, so where it is called in a
 * test decides which messages the next check sees.
 */
#include "game/data/PPSave/PPGenericStorage.h"

#include <vector>

#include <gtest/gtest.h>

#include "tests/game/data/PPSave/PPSaveFixture.h"

namespace records {

// Members out of alphabetical order, to show the stored text keeps declaration order.
struct PlayTime {
    int zeta = 0;
    std::string alpha;
    float mid = 0.0f;
    // Lets EXPECT_EQ compare whole records; all three members must match.
    bool operator==(const PlayTime&) const = default;
};
// The order of this list is the order of the members in the JSON text: zeta, alpha, mid.
NIVREL_PPSAVE_RECORD(PlayTime, zeta, alpha, mid)

// Compared by version alone: a new note under the same version is not a change.
struct Versioned {
    int version = 0;
    std::string note;
    // Zero means "no change": versions 1 and 1 give 0 whatever the notes hold, versions 2 and 1
    // give 1. There is no operator== here, so the tests compare members or stored text instead.
    int CompareTo(const Versioned& other) const { return version - other.version; }
};
NIVREL_PPSAVE_RECORD(Versioned, version, note)

}  // namespace records

namespace {

using Nivrel::GameData::PPSave::BaseGenericPlayerPrefsHandler;
using Nivrel::GameData::PPSave::PPGenericStorage;
using ppsave_test::PPSaveTest;
using ppsave_test::SaveLine;
using ppsave_test::WrongTypeLine;
using records::PlayTime;
using records::Versioned;

using PPGenericStorageTest = PPSaveTest;

TEST_F(PPGenericStorageTest, ARecordIsStoredAsJsonInDeclarationOrder) {
    // 0.5 and 1.25 are exact in binary, so their JSON text is short and can be compared literally.
    const PlayTime start{3, "a", 0.5f};
    {
        PPGenericStorage<PlayTime> record("AnalitycTimer", start);
        EXPECT_TRUE(record.IsFirstInit());
        EXPECT_EQ(record.Value(), start);
        EXPECT_EQ(record.TypeCode(), -1);
        EXPECT_EQ(_store->GetString("AnalitycTimer"), R"({"zeta":3,"alpha":"a","mid":0.5})");
        // Construction has already written the default, yet only the type warning is logged; a
        // save line comes with a later change.
        EXPECT_EQ(TakeLog(), WrongTypeLine("records::PlayTime"));

        record.Value(PlayTime{4, "b", 1.25f});
        EXPECT_EQ(_store->GetString("AnalitycTimer"), R"({"zeta":4,"alpha":"b","mid":1.25})");
        EXPECT_EQ(TakeLog(), SaveLine("AnalitycTimer", R"({"zeta":4,"alpha":"b","mid":1.25})"));
    }
    // The first object is gone by now, so zeta 4 can only come from the store; the default passed
    // here has zeta 3.
    PPGenericStorage<PlayTime> again("AnalitycTimer", start);
    EXPECT_FALSE(again.IsFirstInit());
    EXPECT_EQ(again.Value(), (PlayTime{4, "b", 1.25f}));
}

TEST_F(PPGenericStorageTest, TheComparisonDecidesWhatIsAChange) {
    PPGenericStorage<Versioned> record("notes", Versioned{1, "first"});
    // Drops the type warning of the construction, so the empty log below speaks for the assignment
    // alone.
    TakeLog();
    record.Value(Versioned{1, "same version"});
    // The new object is refused as a whole: the cached note stays as well as the stored one.
    EXPECT_EQ(record.Value().note, "first");
    EXPECT_EQ(_store->GetString("notes"), R"({"version":1,"note":"first"})");
    EXPECT_EQ(TakeLog(), "");

    record.Value(Versioned{2, "second"});
    EXPECT_EQ(_store->GetString("notes"), R"({"version":2,"note":"second"})");
}

// Changing the cached record in place needs Save(): assigning it back compares equal.
TEST_F(PPGenericStorageTest, SaveWritesARecordChangedInPlace) {
    PPGenericStorage<Versioned> record("notes", Versioned{1, "first"});
    auto copy = record.Value();
    copy.note = "edited";
    record.Value(copy);
    EXPECT_EQ(_store->GetString("notes"), R"({"version":1,"note":"first"})");

    // Through a value the owner keeps in step, as an owner of a record does after editing it.
    PPGenericStorage<Versioned> owner("notes", Versioned{});
    // Raising the event by hand replaces the cached record without a comparison and without a
    // write. The cache then holds "edited" while the store still holds "first", the state in which
    // only Save() can bring the two together.
    BaseGenericPlayerPrefsHandler<Versioned>::OnCheckUpdateValue(Engine()).Raise(
        "notes", Versioned{1, "edited"});
    EXPECT_EQ(owner.Value().note, "edited");
    Context().canSaveData = false;
    owner.Save();
    EXPECT_EQ(_store->GetString("notes"), R"({"version":1,"note":"first"})");
    Context().canSaveData = true;
    owner.Save();
    EXPECT_EQ(_store->GetString("notes"), R"({"version":1,"note":"edited"})");
}

TEST_F(PPGenericStorageTest, AStoredTextThatIsNotTheRecordGivesTheDefault) {
    struct Case {
        const char* name;
        std::string stored;
        PlayTime expected;
        bool error;
    };
    const PlayTime fallback{9, "default", 2.0f};
    const Case cases[] = {
        {"not JSON", "{zeta: 1", fallback, true},
        {"a member of the wrong type", R"({"zeta":"many","alpha":"x","mid":1})", fallback, true},
        {"an array", "[1,2,3]", fallback, true},
        {"an empty text", "", fallback, true},
        // The text is parsed into a new record: what it lacks keeps the type's initial value.
        {"a missing member keeps the record type's own initial value", R"({"zeta":5})",
         PlayTime{5, "", 0.0f}, false},
        {"an empty object", "{}", PlayTime{}, false},
        {"an unknown member is ignored", R"({"zeta":5,"alpha":"y","mid":0.25,"extra":true})",
         PlayTime{5, "y", 0.25f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text has to be in place before the construction, which is when it is read. All cases
        // share one key, each overwriting what the last left.
        ASSERT_TRUE(_store->SetString("rec", c.stored));
        TakeLog();
        PPGenericStorage<PlayTime> record("rec", fallback);
        EXPECT_EQ(record.Value(), c.expected);
        std::string log = TakeLog();
        // A search, not an equality, because the construction logs the type warning too.
        EXPECT_EQ(log.find("error: [PlayerPrefs]: the stored value of 'rec'") != std::string::npos,
                  c.error)
            << log;
        // The text is normalised on reading: {"zeta":5} becomes a text with all three members, and
        // the unknown "extra" is lost. ordered_json is needed for the comparison, as the plain
        // json type sorts members by name.
        EXPECT_EQ(_store->GetString("rec"), nlohmann::ordered_json(c.expected).dump())
            << "the value read is written back";
    }
}

TEST_F(PPGenericStorageTest, PlainTypesKeepTheirJsonAndTypeCode) {
    PPGenericStorage<std::string> text("lastRewardTime", "0");
    PPGenericStorage<float> rate("rate", 0.5f);
    PPGenericStorage<int> number("number", 3);
    EXPECT_EQ(text.TypeCode(), 2);
    EXPECT_EQ(rate.TypeCode(), 1);
    EXPECT_EQ(number.TypeCode(), 0);
    EXPECT_EQ(TakeLog(), "") << "the store's own kinds do not warn";
    // Text is stored as a JSON string, quotes included, and a number as its digits in a text
    // entry, not as an integer entry.
    EXPECT_EQ(_store->GetString("lastRewardTime"), R"("0")");
    EXPECT_EQ(_store->GetString("number"), "3");

    text.Value("638000000000000000");
    EXPECT_EQ(_store->GetString("lastRewardTime"), R"("638000000000000000")");
    EXPECT_EQ(TakeLog(), SaveLine("lastRewardTime", R"("638000000000000000")"));
}

// A record value and an integer value on one key are different types: neither is told of the other.
TEST_F(PPGenericStorageTest, OnCheckUpdateValueIsPerType) {
    PPGenericStorage<Versioned> a("k", Versioned{1, "a"});
    PPGenericStorage<PlayTime> b("k2", PlayTime{});
    int versioned = 0;
    int playTimes = 0;
    auto s1 = BaseGenericPlayerPrefsHandler<Versioned>::OnCheckUpdateValue(Engine()).Subscribe(
        [&](const std::string&, const Versioned&) { ++versioned; });
    auto s2 = BaseGenericPlayerPrefsHandler<PlayTime>::OnCheckUpdateValue(Engine()).Subscribe(
        [&](const std::string&, const PlayTime&) { ++playTimes; });
    // Version 2 against 1 is a change, so one event is raised. Both listeners were added after the
    // constructions, so nothing earlier is counted.
    a.Value(Versioned{2, "b"});
    EXPECT_EQ(versioned, 1);
    EXPECT_EQ(playTimes, 0);
}

TEST_F(PPGenericStorageTest, ClearGivesANewRecordEqualToTheDefault) {
    PPGenericStorage<PlayTime> record("AnalitycTimer", PlayTime{1, "x", 0.0f});
    record.Value(PlayTime{2, "y", 3.0f});
    int cleared = 0;
    auto subscription = record.OnClear.Subscribe([&] { ++cleared; });
    // Going back to the default is not the last step: the key must also be absent at the end, and
    // OnClear raised once.
    record.Clear();
    EXPECT_EQ(record.Value(), (PlayTime{1, "x", 0.0f}));
    EXPECT_FALSE(_store->HasKey("AnalitycTimer"));
    EXPECT_EQ(cleared, 1);
}

}  // namespace
