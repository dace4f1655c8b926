/*
 * Pins how integer and flag values live in the preference store: read at construction, written and
 * announced on change, and affected by Save, Clear and the switches of the context. Values of one
 * type on one key follow each other through an event that belongs to the engine, so tests change
 * one object and look at another. Many also alter the store directly, so that a write, or its
 * absence, becomes visible. The last test runs two engines at once to show that they share
 * nothing.
 */
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "game/data/PPSave/BoolPlayerPrefsHandler.h"
#include "game/data/PPSave/IntPlayerPrefsHandler.h"
#include "tests/game/data/PPSave/PPSaveFixture.h"
#include "tests/support/EngineHarness.h"

namespace {

using Nivrel::GameData::PPSave::BaseGenericPlayerPrefsHandler;
using Nivrel::GameData::PPSave::BasePlayerPrefsHandler;
using Nivrel::GameData::PPSave::BoolPlayerPrefsHandler;
using Nivrel::GameData::PPSave::IntPlayerPrefsHandler;
using ppsave_test::PPSaveTest;
using ppsave_test::SaveLine;
using ppsave_test::WrongTypeLine;

using PlayerPrefsHandler = PPSaveTest;

TEST_F(PlayerPrefsHandler, AMissingKeyGetsTheDefaultWrittenAtOnce) {
    IntPlayerPrefsHandler count("Analityc.Event_3", 7);
    BoolPlayerPrefsHandler adsOn("EnableAds", true);
    BoolPlayerPrefsHandler forced("EnableForceAds", false);

    EXPECT_TRUE(count.IsFirstInit());
    EXPECT_TRUE(adsOn.IsFirstInit());
    EXPECT_EQ(count.Value(), 7);
    EXPECT_TRUE(adsOn.Value());
    EXPECT_FALSE(forced.Value());
    // Checked by key, because a stored 0 is easily confused with an absent value. The fallback of
    // -1 in the reads below serves the same end: getting 0 proves that 0 was written.
    ASSERT_TRUE(_store->HasKey("EnableForceAds"));
    EXPECT_EQ(_store->GetInt("Analityc.Event_3", -1), 7);
    EXPECT_EQ(_store->GetInt("EnableAds", -1), 1);
    EXPECT_EQ(_store->GetInt("EnableForceAds", -1), 0);
    // Flags are not one of the store's kinds: each construction warns, once, and nothing else is
    // logged.
    EXPECT_EQ(TakeLog(), WrongTypeLine("bool") + WrongTypeLine("bool"));
    EXPECT_EQ(count.PlayerPrefName(), "Analityc.Event_3");
}

TEST_F(PlayerPrefsHandler, AStoredValueIsKeptAndWrittenBackUnchanged) {
    ASSERT_TRUE(_store->SetInt("Analityc.Event_3", 41));
    ASSERT_TRUE(_store->SetInt("EnableAds", 0));
    IntPlayerPrefsHandler count("Analityc.Event_3", 7);
    // The stored 0 must win over the default of true; an existing "off" is not the same as no
    // value.
    BoolPlayerPrefsHandler adsOn("EnableAds", true);

    EXPECT_FALSE(count.IsFirstInit());
    EXPECT_FALSE(adsOn.IsFirstInit());
    EXPECT_EQ(count.Value(), 41);
    EXPECT_FALSE(adsOn.Value());
    EXPECT_EQ(_store->GetInt("Analityc.Event_3"), 41);
    EXPECT_EQ(_store->GetInt("EnableAds", -1), 0);
}

// The store is read once: later changes behind the value's back are not seen.
TEST_F(PlayerPrefsHandler, TheStoreIsReadOnlyAtConstruction) {
    IntPlayerPrefsHandler count("n", 1);
    ASSERT_TRUE(_store->SetInt("n", 500));
    EXPECT_EQ(count.Value(), 1);
}

TEST_F(PlayerPrefsHandler, AStoredFlagIsTrueOnlyForExactlyOne) {
    struct Case {
        // Empty means that the key is absent, the one case in which the default counts.
        std::optional<int> stored;
        bool defaultValue;
        bool expected;
        int writtenBack;
    };
    // 2 and -1 read as false even with a default of true, and are written back as 0, so the store
    // holds only 0 or 1 after a flag was built on it.
    const Case cases[] = {
        {1, false, true, 1},  {0, true, false, 0},           {2, true, false, 0},
        {-1, true, false, 0}, {std::nullopt, true, true, 1}, {std::nullopt, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "stored " << (c.stored ? std::to_string(*c.stored) : "nothing")
                     << ", default " << c.defaultValue);
        // The cases share a key; without this the "nothing" cases would find the value of the case
        // before.
        ASSERT_TRUE(_store->DeleteAll());
        if (c.stored) {
            ASSERT_TRUE(_store->SetInt("flag", *c.stored));
        }
        BoolPlayerPrefsHandler flag("flag", c.defaultValue);
        EXPECT_EQ(flag.Value(), c.expected);
        // -9 occurs in no case, so getting it would mean that nothing was written.
        EXPECT_EQ(_store->GetInt("flag", -9), c.writtenBack);
    }
}

TEST_F(PlayerPrefsHandler, AChangeIsWrittenAnnouncedAndLogged) {
    IntPlayerPrefsHandler count("Analityc.Event_1", 0);
    BoolPlayerPrefsHandler flag("EnableAds", true);
    std::vector<std::pair<std::string, int>> seen;
    auto subscription = BaseGenericPlayerPrefsHandler<int>::OnCheckUpdateValue(Engine()).Subscribe(
        [&](const std::string& key, const int& value) { seen.emplace_back(key, value); });
    // Drops the type warning logged when the flag was built.
    TakeLog();

    count.Value(5);
    flag.Value(false);
    EXPECT_EQ(count.Value(), 5);
    EXPECT_EQ(_store->GetInt("Analityc.Event_1"), 5);
    EXPECT_EQ(_store->GetInt("EnableAds", -1), 0);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"Analityc.Event_1", 5}}))
        << "the flag's change goes only to flags";
    // The log shows a flag as "False" although the store holds 0. The lines come in the order of
    // the two changes.
    EXPECT_EQ(TakeLog(), SaveLine("Analityc.Event_1", "5") + SaveLine("EnableAds", "False"));
}

TEST_F(PlayerPrefsHandler, SettingTheSameValueDoesNothing) {
    IntPlayerPrefsHandler count("c", 3);
    BoolPlayerPrefsHandler flag("f", true);
    int raised = 0;
    auto ints = BaseGenericPlayerPrefsHandler<int>::OnCheckUpdateValue(Engine()).Subscribe(
        [&](const std::string&, const int&) { ++raised; });
    auto bools = BaseGenericPlayerPrefsHandler<bool>::OnCheckUpdateValue(Engine()).Subscribe(
        [&](const std::string&, const bool&) { ++raised; });
    // Changed behind the values' backs, so that any write would show.
    ASSERT_TRUE(_store->SetInt("c", 99));
    ASSERT_TRUE(_store->SetInt("f", 77));
    TakeLog();

    // Compared with the cached 3, not with the 99 in the store, so this counts as no change and
    // the 99 survives.
    count.Value(3);
    flag.Value(true);
    EXPECT_EQ(_store->GetInt("c"), 99);
    EXPECT_EQ(_store->GetInt("f"), 77);
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(TakeLog(), "");
}

TEST_F(PlayerPrefsHandler, ValuesOfOneTypeOnOneKeyStayInStep) {
    IntPlayerPrefsHandler first("shared", 1);
    IntPlayerPrefsHandler second("shared", 1);
    IntPlayerPrefsHandler elsewhere("other", 1);
    // Built while the store holds 1, so it reads as true.
    BoolPlayerPrefsHandler flagOnSameKey("shared", true);

    first.Value(8);
    // The second value follows through the event, without reading the store again.
    EXPECT_EQ(second.Value(), 8);
    EXPECT_EQ(elsewhere.Value(), 1);
    // The store now holds 8, which a flag would read as false; staying true shows that it neither
    // heard the event nor read again.
    EXPECT_TRUE(flagOnSameKey.Value()) << "a flag is not told about an integer";

    second.Value(1);
    EXPECT_EQ(first.Value(), 1);
    EXPECT_EQ(_store->GetInt("shared"), 1);

    {
        // A value that joins later reads the store, then follows the others.
        IntPlayerPrefsHandler late("shared", 0);
        EXPECT_EQ(late.Value(), 1);
        late.Value(4);
        EXPECT_EQ(first.Value(), 4);
    }
    // The late value has left the class-wide events; changing the others must not reach it.
    first.Value(6);
    EXPECT_EQ(second.Value(), 6);
}

TEST_F(PlayerPrefsHandler, ClearResetsToTheDefaultAndRemovesTheKey) {
    struct Case {
        const char* name;
        int setTo;
        // Whether Clear logs a save line: going from 12 to 4 is a change, going from 4 to 4 is
        // not.
        bool logged;
    };
    const Case cases[] = {{"changed value", 12, true}, {"value already at its default", 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(_store->DeleteAll());
        IntPlayerPrefsHandler value("Analityc.Event_2", 4);
        // Follows the value on the same key, so it must show the default after the other one is
        // cleared.
        IntPlayerPrefsHandler twin("Analityc.Event_2", 4);
        int cleared = 0;
        auto subscription = value.OnClear.Subscribe([&] {
            ++cleared;
            EXPECT_FALSE(_store->HasKey("Analityc.Event_2"))
                << "OnClear runs after the key is gone";
        });
        value.Value(c.setTo);
        TakeLog();

        // In the second case no change is made or logged, yet the key must still go and OnClear
        // must still run once.
        value.Clear();
        EXPECT_EQ(value.Value(), 4);
        EXPECT_EQ(twin.Value(), 4);
        EXPECT_FALSE(_store->HasKey("Analityc.Event_2"));
        EXPECT_EQ(cleared, 1);
        EXPECT_EQ(TakeLog(), c.logged ? SaveLine("Analityc.Event_2", "4") : "");
    }
}

TEST_F(PlayerPrefsHandler, SaveObeysCanSaveDataButAChangeAlwaysWrites) {
    IntPlayerPrefsHandler value("v", 10);
    // Makes the store differ from the cached 10, so that a write by Save would show.
    ASSERT_TRUE(_store->SetInt("v", 55));

    Context().canSaveData = false;
    value.Save();
    EXPECT_EQ(_store->GetInt("v"), 55);
    // The switch holds back Save only: 11 reaches the store while canSaveData is still false.
    value.Value(11);
    EXPECT_EQ(_store->GetInt("v"), 11);

    ASSERT_TRUE(_store->SetInt("v", 55));
    Context().canSaveData = true;
    // Writes the cached 11 over the 55 without any change of value.
    value.Save();
    EXPECT_EQ(_store->GetInt("v"), 11);
}

TEST_F(PlayerPrefsHandler, ClearAllClearsEveryLivingValue) {
    // The optional lets the test end this value's life before the event is raised.
    std::optional<IntPlayerPrefsHandler> gone;
    gone.emplace("gone", 1);
    gone.reset();
    // The key stays behind when its value is destroyed, and only a value still listening would
    // remove it.
    ASSERT_TRUE(_store->SetInt("gone", 2));
    IntPlayerPrefsHandler count("count", 3);
    BoolPlayerPrefsHandler flag("flag", false);
    count.Value(30);
    flag.Value(true);
    // No value object was built on this key, so it must survive: clearing all goes through the
    // living values and does not empty the store.
    ASSERT_TRUE(_store->SetInt("unbound", 9));

    BasePlayerPrefsHandler::OnClearAll(Engine()).Raise();
    EXPECT_EQ(count.Value(), 3);
    EXPECT_FALSE(flag.Value());
    EXPECT_FALSE(_store->HasKey("count"));
    EXPECT_FALSE(_store->HasKey("flag"));
    EXPECT_TRUE(_store->HasKey("gone")) << "a destroyed value has left OnClearAll";
    EXPECT_TRUE(_store->HasKey("unbound"));
}

TEST_F(PlayerPrefsHandler, IgnoringOldDataStartsFromTheDefault) {
    ASSERT_TRUE(_store->SetInt("old", 70));
    ASSERT_TRUE(_store->SetInt("oldFlag", 1));
    // Has to be set before the values are built, because the old data is read, or passed over, in
    // their construction.
    Context().dontLoadOldData = true;
    IntPlayerPrefsHandler value("old", 5);
    BoolPlayerPrefsHandler flag("oldFlag", false);
    // Reported as a first start although the key exists.
    EXPECT_TRUE(value.IsFirstInit());
    EXPECT_EQ(value.Value(), 5);
    EXPECT_FALSE(flag.Value());
    // The old 70 is not just ignored but overwritten by the default at once, so switching the flag
    // back does not recover it.
    EXPECT_EQ(_store->GetInt("old"), 5);
    EXPECT_EQ(_store->GetInt("oldFlag", -1), 0);
}

TEST_F(PlayerPrefsHandler, TypeCodeFollowsTheStoresKinds) {
    IntPlayerPrefsHandler count("i", 0);
    BoolPlayerPrefsHandler flag("b", false);
    EXPECT_EQ(count.TypeCode(), 0);
    EXPECT_EQ(flag.TypeCode(), -1);
    // The code derived from the type is only a starting value and can be replaced.
    count.TypeCode(2);
    EXPECT_EQ(count.TypeCode(), 2);
}

TEST_F(PlayerPrefsHandler, AValueOnAKeyOfAnotherKindStartsFromItsDefault) {
    ASSERT_TRUE(_store->SetString("mixed", "12"));
    IntPlayerPrefsHandler value("mixed", 3);
    // The test for a first start looks at the key alone, not at whether its content could be read
    // as an integer.
    EXPECT_FALSE(value.IsFirstInit()) << "the key exists, only as text";
    EXPECT_EQ(value.Value(), 3);
    EXPECT_EQ(_store->GetInt("mixed"), 3) << "the default replaced the text";
}

// The values find their store, events and flags through their engine: two engines side by side
// in one process share none of them.
TEST(PlayerPrefsHandlerInEngine, TwoEnginesSideBySideShareNothing) {
    testing_support::EngineHarness first;
    testing_support::EngineHarness second;
    first.InstallStandardServices();
    second.InstallStandardServices();
    auto& firstStore = first.Engine().Service<engine::PreferenceStore>();
    auto& secondStore = second.Engine().Service<engine::PreferenceStore>();
    // Only the second store gets old data, so the two values built on the same key below start
    // apart, at 0 and 2.
    ASSERT_TRUE(secondStore.SetInt("Analityc.Event_5", 2));
    auto& firstContext = Nivrel::GameData::PPSave::PlayerPrefsContext::Of(first.Engine());
    // Both switches are set on the first engine alone; the second keeps loading and saving.
    firstContext.canSaveData = false;
    firstContext.dontLoadOldData = true;
    int seenByFirst = 0;
    auto listener = BaseGenericPlayerPrefsHandler<int>::OnCheckUpdateValue(first.Engine())
                        .Subscribe([&](const std::string&, const int&) { ++seenByFirst; });

    // With two engines alive, the values are told which one they belong to.
    IntPlayerPrefsHandler inFirst(first.Engine(), "Analityc.Event_5", 0);
    IntPlayerPrefsHandler inSecond(second.Engine(), "Analityc.Event_5", 0);
    EXPECT_EQ(inSecond.Value(), 2) << "old data is loaded: the first engine's flag stays there";
    inSecond.Value(3);
    EXPECT_EQ(secondStore.GetInt("Analityc.Event_5"), 3);
    EXPECT_EQ(inFirst.Value(), 0) << "a value of the same key in the other engine is not told";
    EXPECT_EQ(firstStore.GetInt("Analityc.Event_5"), 0);
    EXPECT_EQ(seenByFirst, 0);

    // The change raises the first engine's event once; the second value keeps its own 3.
    inFirst.Value(4);
    EXPECT_EQ(seenByFirst, 1);
    EXPECT_EQ(inSecond.Value(), 3);
    // Both stores get a 9 that matches neither cached value (3 and 4), so each Save leaves a
    // visible result.
    ASSERT_TRUE(secondStore.SetInt("Analityc.Event_5", 9));
    ASSERT_TRUE(firstStore.SetInt("Analityc.Event_5", 9));
    inSecond.Save();
    inFirst.Save();
    EXPECT_EQ(secondStore.GetInt("Analityc.Event_5"), 3) << "Save is allowed in the second engine";
    EXPECT_EQ(firstStore.GetInt("Analityc.Event_5"), 9) << "and switched off in the first";

    // Clears the values of the second engine only: the first keeps its key and its cached 4.
    BasePlayerPrefsHandler::OnClearAll(second.Engine()).Raise();
    EXPECT_FALSE(secondStore.HasKey("Analityc.Event_5"));
    EXPECT_TRUE(firstStore.HasKey("Analityc.Event_5"));
    EXPECT_EQ(inFirst.Value(), 4);
}

}  // namespace
