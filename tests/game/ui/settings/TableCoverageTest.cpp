/*
 * Looks for localisation keys that would show the player nothing: keys are gathered from the UI
 * prefabs and from the C++ sources, then looked up in the CSV table for a non-empty EN and RU
 * text. One collector walks parsed JSON, the other runs regular expressions over source text, and
 * both fill the same map from key to using files, which a shared checker compares with the table.
 * A key put together at run time is not seen, since the sources are read and not run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/ui/localization/UILocalizationManager.h"

namespace settings_test {
namespace {

namespace fs = std::filesystem;

const fs::path Source{TB_SOURCE_DIR};

// A file that can't be opened reads as empty text, not as an error.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// key → language code → text, as the game's table has them.
std::map<std::string, std::map<std::string, std::string>> Table() {
    std::map<std::string, std::map<std::string, std::string>> table;
    std::istringstream lines(ReadFile(Source / "assets/localization.csv"));
    std::string line;
    // The first row names the language of each column; column 0 holds the key.
    std::getline(lines, line);
    auto header = talebound::UILocalizationManager::SplitCsvLine(line);
    while (std::getline(lines, line)) {
        auto cells = talebound::UILocalizationManager::SplitCsvLine(line);
        // Stops at the shorter of row and header, so a short row simply lacks its last languages.
        // A row with a key alone gets no entry and is later reported as not in the table.
        for (size_t i = 1; i < cells.size() && i < header.size(); ++i) {
            table[cells[0]][header[i]] = cells[i];
        }
    }
    return table;
}

// Where a key is used, for the failure message.
using Uses = std::map<std::string, std::set<std::string>>;

void CollectPrefabKeys(const nlohmann::json& node, const std::string& file, Uses& uses) {
    if (node.is_object()) {
        if (node.value("type", "") == "UILocalizedTMP" && node.contains("key")) {
            uses[node["key"].get<std::string>()].insert(file);
        }
        // This type has default keys, so a prefab that leaves them out still uses ui_theme_light
        // and ui_theme_dark.
        if (node.value("type", "") == "ThemeLabelLocalized") {
            uses[node.value("lightKey", "ui_theme_light")].insert(file);
            uses[node.value("darkKey", "ui_theme_dark")].insert(file);
        }
        // The loading screen's rotating tips are keys too.
        if (node.value("type", "") == "GameManager" && node.contains("loadingPhrases")) {
            for (const auto& phrase : node["loadingPhrases"]) {
                uses[phrase.get<std::string>()].insert(file);
            }
        }
    }
    // True for objects and arrays alike; iterating an object visits its values, so components are
    // found at whatever depth they are nested.
    if (node.is_structured()) {
        for (const auto& child : node) {
            CollectPrefabKeys(child, file, uses);
        }
    }
}

Uses PrefabKeys() {
    Uses uses;
    for (const auto& entry : fs::recursive_directory_iterator(Source / "assets/ui")) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        // With exceptions off, malformed JSON becomes a discarded value, which is neither object
        // nor array and so adds no keys.
        auto json = nlohmann::json::parse(ReadFile(entry.path()), nullptr, false);
        CollectPrefabKeys(json, fs::relative(entry.path(), Source).string(), uses);
    }
    return uses;
}

// Keys the game's code looks up: the first argument of the look-up helpers, the body of a
// localised dialog, and the defaults of key fields.
Uses CodeKeys() {
    // The key must be a literal right after the bracket, in lower case, digits and underscores up
    // to the closing quote: Show("ui_completion") matches, Show("Two words") does not. Only L and
    // F need a word boundary, so the other names also match as the end of a longer one.
    static const std::regex calls(
        R"re((?:\bL|\bF|Btn|Show|ShowText|SetKey|LocalizedOr)\(\s*"([a-z][a-z0-9_]*)")re");
    // The house adverts name their texts through the game's look-up.
    static const std::regex advertTexts(R"re(\bText\(\s*"([a-z][a-z0-9_]*)")re");
    // Takes the second literal of Show, whatever the first one holds; the first is left to the
    // pattern above.
    static const std::regex bodies(R"re(\bShow\(\s*"[^"]*",\s*"([a-z][a-z0-9_]*)")re");
    static const std::regex fields(R"re(std::string \w*[kK]ey\s*=\s*"([a-z][a-z0-9_]*)")re");
    Uses uses;
    auto scan = [&uses](const fs::path& folder, std::initializer_list<const std::regex*> patterns) {
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            auto extension = entry.path().extension();
            if (extension != ".cpp" && extension != ".h") {
                continue;
            }
            // Kept in a variable because the match iterators point into it.
            std::string text = ReadFile(entry.path());
            std::string file = fs::relative(entry.path(), Source).string();
            for (const auto* pattern : patterns) {
                for (std::sregex_iterator it(text.begin(), text.end(), *pattern), end; it != end;
                     ++it) {
                    uses[(*it)[1].str()].insert(file);
                }
            }
        }
    };
    // Text(...) is matched in the adverts alone, so such a call under game adds no key.
    scan(Source / "game", {&calls, &bodies, &fields});
    scan(Source / "services/ads", {&advertTexts});
    return uses;
}

void ExpectInBothLanguages(const Uses& uses, const char* what) {
    auto table = Table();
    for (const auto& [key, files] : uses) {
        std::string where;
        for (const auto& file : files) {
            where += " " + file;
        }
        auto row = table.find(key);
        if (row == table.end()) {
            // Non-fatal, so one run lists all missing keys. The continue is needed because row
            // can't be dereferenced here.
            ADD_FAILURE() << what << " key " << key << " is not in the table (used in" << where
                          << ")";
            continue;
        }
        for (const char* language : {"EN", "RU"}) {
            auto text = row->second.find(language);
            EXPECT_TRUE(text != row->second.end() && !text->second.empty())
                << what << " key " << key << " has no " << language << " text (used in" << where
                << ")";
        }
    }
}

TEST(TableCoverageTest, EveryKeyAPrefabShowsHasAnEnglishAndARussianText) {
    auto uses = PrefabKeys();
    // With no keys collected the final check would pass without testing anything.
    ASSERT_GT(uses.size(), 20U) << "the prefabs were not found";
    EXPECT_TRUE(uses.count("settings_title") == 1 && uses.count("auth_sign_in") == 1);
    EXPECT_EQ(uses.count("tip_chapters"), 1U) << "the loading tips were not seen";
    ExpectInBothLanguages(uses, "prefab");
}

TEST(TableCoverageTest, EveryKeyTheCodeLooksUpHasAnEnglishAndARussianText) {
    auto uses = CodeKeys();
    ASSERT_GT(uses.size(), 20U) << "the sources were not found";
    // Sample keys that must turn up in the scan. If one is absent, the patterns or folders no
    // longer cover the way it is written, and similar keys would go unchecked.
    for (const char* key :
         {"auth_fill_all", "settings_uid_body", "settings_not_auth", "ui_theme_dark",
          "settings_delete_body", "ui_completion", "ui_reconnect_in", "ui_creating_environment",
          "ad_mark", "ad_read_now"}) {
        EXPECT_EQ(uses.count(key), 1U) << key << " was not seen: the scan misses a look-up";
    }
    ExpectInBothLanguages(uses, "code");
}

}  // namespace
}  // namespace settings_test
