/*
 * Checks how the localisation manager turns a comma-separated table into texts, and how it picks,
 * stores and announces the current language. The fixture tests build a manager through Create from
 * one string whose header names the languages, then read it back through Get. The choice of
 * language runs through the preferences language_code and ui_lang as well as the device language.
 * Only one manager can stay alive, so a loop that builds several destroys each before the next.
 */
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/ui/localization/UILocalizationFormat.h"
#include "tests/game/ui/localization/LocalizationFixture.h"

namespace localization_test {
namespace {

using talebound::UILocalizationManager;

TEST(SplitCsvLine, CellsFollowTheQuoteRules) {
    struct Case {
        std::string line;
        std::vector<std::string> cells;
    };
    // The cells come out as if every quote mark were dropped and merely switched whether a comma
    // separates. So a doubled quote leaves no quote in the text, an unclosed one keeps later
    // commas in its cell, and spaces around a quoted part stay. An empty line still gives one
    // empty cell.
    const std::vector<Case> cases = {
        {R"(greeting, "Hello, world" ,Привет)", {"greeting", " Hello, world ", "Привет"}},
        {R"(k,a ""word"" b)", {"k", "a word b"}},
        {R"(k,"""word""")", {"k", "word"}},
        {"k,a,", {"k", "a", ""}},
        {"", {""}},
        {",", {"", ""}},
        {R"(k,"open, never closed)", {"k", "open, never closed"}},
        {"k,  spaced  ", {"k", "  spaced  "}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UILocalizationManager::SplitCsvLine(c.line), c.cells) << c.line;
    }
}

TEST_F(LocalizationTest, LookUpsFallBackAsTheTableAllows) {
    // Rows may be shorter or longer than the header. english_only has no RU cell, so Russian falls
    // back to English; the two spare cells of extra belong to no language and are dropped.
    auto& m = Create(
        "key,EN,RU\n"
        "english_only,Hello\n"
        "empty_english,,Привет\n"
        "both,Yes,Да\n"
        "extra,One,Один,ignored,also ignored\n");
    m.SetLanguage("RU");
    EXPECT_EQ(m.Get("english_only"), "Hello");
    EXPECT_EQ(m.Get("both"), "Да");
    EXPECT_EQ(m.Get("extra"), "Один");
    m.SetLanguage("EN");
    // A cell that is present but empty counts as a text, so the answer is empty and not the key.
    EXPECT_EQ(m.Get("empty_english"), "");
    EXPECT_EQ(m.Get(""), "");
    EXPECT_EQ(m.Get("missing_key"), "missing_key");
}

TEST_F(LocalizationTest, HeaderCodesAreTrimmedEmptyOnesSkippedAndRepeatsCountOnce) {
    // The empty third header drops its cell without shifting the others: RU still reads the fourth
    // cell.
    auto& m = Create(" key , EN ,, RU ,EN\nk,first,skipped,ру,second\n");
    EXPECT_EQ(m.Languages(), (std::vector<std::string>{"EN", "RU"}));
    m.SetLanguage("EN");
    EXPECT_EQ(m.Get("k"), "second");  // the repeated column names the same language
    m.SetLanguage("RU");
    EXPECT_EQ(m.Get("k"), "ру");
}

TEST_F(LocalizationTest, RepeatedKeysMergeTheirLanguages) {
    auto& m = Create("key,EN,RU\nk,old english,old russian\nk,new english\n  ,no key\n");
    m.SetLanguage("RU");
    EXPECT_EQ(m.Get("k"), "old russian");
    m.SetLanguage("EN");
    EXPECT_EQ(m.Get("k"), "new english");
    EXPECT_EQ(m.Get("  "), "  ");  // a line without a key was skipped
}

TEST_F(LocalizationTest, MixedLineEndsAndBlankLinesLoadLikeACleanTable) {
    const std::string clean = "key,EN,RU\na,A,А\nb,\"B, b\",Б\n";
    const std::string messy = "\r\nkey,EN,RU\r\n\r\na,A,А\n\n\nb,\"B, b\",Б\r\n\r\n";
    auto& m = Create(messy);
    m.SetLanguage("EN");
    EXPECT_EQ(m.Get("a"), "A");
    EXPECT_EQ(m.Get("b"), "B, b");
    m.SetLanguage("RU");
    EXPECT_EQ(m.Get("b"), "Б");
    // RU is still the current language when the table is loaded again, and LoadCsv keeps it. Both
    // answers below are Cyrillic, though the А looks like the Latin A expected for EN above.
    m.csvFile = clean;
    m.LoadCsv();
    EXPECT_EQ(m.Get("a"), "А");
    EXPECT_EQ(m.Get("b"), "Б");
}

TEST_F(LocalizationTest, AMissingOrEmptyTableLogsAndAnswersWithKeys) {
    struct Case {
        std::optional<std::string> csv;
        std::string error;
    };
    const std::vector<Case> cases = {
        {std::nullopt, "UILocalizationManager: CSV File is not assigned."},
        {"key,EN,RU\n\r\n", "UILocalizationManager: CSV is empty or has no data rows."},
    };
    for (const auto& c : cases) {
        auto& m = Create(c.csv);
        EXPECT_NE(harness.LogText().find(c.error), std::string::npos);
        EXPECT_EQ(m.Get("ui_ok"), "ui_ok");
        EXPECT_EQ(m.CurrentLanguage(), "EN");
        // The old manager must be gone before the next Create, since a second living one destroys
        // itself. The frame lets the destruction take place, and the fixture's pointer would
        // otherwise outlive its target.
        harness.Engine().Destroy(m.GetNode());
        harness.Frames(1);
        manager = nullptr;
    }
}

TEST_F(LocalizationTest, TheFirstLanguageComesFromTheStoredChoiceOrTheDevice) {
    struct Case {
        std::optional<std::string> stored;
        std::string device;
        std::string language;
        std::string storedAfter;  // "" = no language_code written
        int uiLang;               // -1 = no ui_lang written
    };
    const std::vector<Case> cases = {
        {" RU ", "de", "RU", " RU ", -1},  // used trimmed, not rewritten
        {std::nullopt, "uk", "RU", "RU", 1}, {std::nullopt, "be", "RU", "RU", 1},
        {std::nullopt, "de", "EN", "EN", 0}, {std::nullopt, "", "EN", "EN", 0},
        {"FR", "ru", "RU", "RU", 1},  // a stored code the table lacks is replaced
    };
    for (const auto& c : cases) {
        // Creating a manager can store a language, which the next case would then read as a stored
        // choice.
        ASSERT_TRUE(Prefs().DeleteAll().Ok());
        if (c.stored) {
            ASSERT_TRUE(Prefs().SetString("language_code", *c.stored).Ok());
        }
        deviceLanguage = c.device;
        auto& m = Create("key,EN,RU\nk,a,б\n");
        EXPECT_EQ(m.CurrentLanguage(), c.language) << c.device;
        EXPECT_EQ(Prefs().GetString("language_code", ""), c.storedAfter) << c.device;
        EXPECT_EQ(Prefs().GetInt("ui_lang", -1), c.uiLang) << c.device;
        harness.Engine().Destroy(m.GetNode());
        harness.Frames(1);
        manager = nullptr;
    }
}

TEST_F(LocalizationTest, ATableWithOneLanguageUsesItWhateverTheDeviceSays) {
    deviceLanguage = "en";
    auto& m = Create("key,RU\nk,да\n");
    EXPECT_EQ(m.CurrentLanguage(), "RU");
    EXPECT_EQ(m.Get("k"), "да");
}

TEST_F(LocalizationTest, SetLanguageStoresAnnouncesAndRefusesUnknownCodes) {
    auto& m = Create("key,EN,RU\nk,a,б\n");
    int announced = 0;
    // Subscribing after Create is early enough, because the first announcement waits for a frame.
    // SetLanguage announces at once: the count of 3 below is 1 for creation, 1 for " RU " and 1
    // for the repeated "RU", with no frame in between.
    auto sub = UILocalizationManager::OnLanguageChanged().Subscribe([&] { ++announced; });
    harness.Frames(1);
    EXPECT_EQ(announced, 1) << "creation announces the language one frame later";

    m.SetLanguage(" RU ");
    EXPECT_EQ(m.CurrentLanguage(), "RU");
    EXPECT_EQ(Prefs().GetString("language_code", ""), "RU");
    EXPECT_EQ(Prefs().GetInt("ui_lang", -1), 1);
    m.SetLanguage("RU");
    EXPECT_EQ(announced, 3) << "the same code announces again";

    m.SetLanguage("de");
    m.SetLanguage("");
    EXPECT_EQ(m.CurrentLanguage(), "RU");
    EXPECT_EQ(announced, 3);
    EXPECT_NE(
        harness.LogText().find("UILocalizationManager: language 'de' not found in CSV header."),
        std::string::npos);

    m.SetLanguage("EN");
    EXPECT_EQ(Prefs().GetInt("ui_lang", -1), 0);
}

TEST_F(LocalizationTest, ASecondManagerDestroysItself) {
    auto& first = Create("key,EN\nk,a\n");
    auto* firstPtr = &first;
    auto& node = harness.Engine().CreateRoot("Second");
    node.AddComponent<UILocalizationManager>();
    harness.Frames(1);
    EXPECT_EQ(UILocalizationManager::Instance(), firstPtr);
    EXPECT_EQ(harness.Engine().Find("Second"), nullptr);
}

TEST_F(LocalizationTest, FormatLooksUpAndFallsBackToTheUnformattedText) {
    using talebound::UILocalizationFormat;
    EXPECT_EQ(UILocalizationFormat::L("no_manager_yet"), "no_manager_yet");
    Create("key,EN\nprogress,Chapter {0} of {1}\nbroken,Day {0} {\nplain,Hello\n");
    EXPECT_EQ(UILocalizationFormat::F("progress", 3, 5), "Chapter 3 of 5");
    // Too few arguments, or the stray brace in broken, give back the whole text with nothing
    // filled in, not a half-filled one. A surplus argument is ignored, as the 7 for plain shows.
    EXPECT_EQ(UILocalizationFormat::F("progress", 3), "Chapter {0} of {1}");
    EXPECT_EQ(UILocalizationFormat::F("broken", 1), "Day {0} {");
    EXPECT_EQ(UILocalizationFormat::F("plain", 7), "Hello");
}

}  // namespace
}  // namespace localization_test
