/*
 * Finds the localisation keys that prefabs and source code use, and tells which languages of the
 * table lack a text for them. The table is read into a map from key to language to text. The key
 * finders work on text alone and know nothing of the table, so a caller joins the two by asking
 * MissingLanguages about each KeyUse. A table that cannot be opened gives nullopt, and prefab text
 * that is not JSON gives no keys.
 */
#include "tools/storyctl/LocalizationKeys.h"

#include <fstream>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/ui/localization/UILocalizationManager.h"

namespace storyctl {
namespace {

std::string Trim(std::string_view text) {
    const char* blanks = " \t\r\n";
    size_t begin = text.find_first_not_of(blanks);
    if (begin == std::string_view::npos) {
        return {};
    }
    size_t end = text.find_last_not_of(blanks);
    return std::string(text.substr(begin, end - begin + 1));
}

void CollectPrefabKeys(const nlohmann::json& node, const std::string& path,
                       std::vector<KeyUse>& keys) {
    if (!node.is_object()) {
        return;
    }
    std::string name = node.contains("name") && node["name"].is_string()
                           ? node["name"].get<std::string>()
                           : std::string("?");
    // The place is the chain of node names from the root, such as "Panel/Title"; a node without a
    // string name shows as "?".
    std::string here = path.empty() ? name : path + "/" + name;
    if (auto components = node.find("components");
        components != node.end() && components->is_array()) {
        for (const auto& component : *components) {
            if (component.is_object() && component.value("type", "") == "UILocalizedTMP" &&
                component.contains("key") && component["key"].is_string()) {
                keys.push_back({component["key"].get<std::string>(), 0, here});
            }
        }
    }
    if (auto children = node.find("children"); children != node.end() && children->is_array()) {
        for (const auto& child : *children) {
            CollectPrefabKeys(child, here, keys);
        }
    }
}

}  // namespace

std::optional<LocalizationTable> LocalizationTable::Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    LocalizationTable table;
    std::vector<std::string> header;
    std::string line;
    while (std::getline(in, line)) {
        // Read in binary, a CRLF file keeps its carriage returns, which would otherwise end up in
        // the last cell.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        auto cells = talebound::UILocalizationManager::SplitCsvLine(line);
        if (header.empty()) {
            header = std::move(cells);
            continue;
        }
        std::string key = Trim(cells[0]);
        if (key.empty()) {
            continue;
        }
        // Rows with the same key share one entry, where the later cells win. A row shorter than
        // the header adds nothing for its last languages.
        auto& entry = table._entries[key];
        for (size_t i = 1; i < cells.size() && i < header.size(); ++i) {
            entry[Trim(header[i])] = cells[i];
        }
    }
    return table;
}

std::vector<std::string> LocalizationTable::MissingLanguages(std::string_view key) const {
    std::vector<std::string> missing;
    auto entry = _entries.find(key);
    for (std::string_view language : Languages) {
        // A key the table does not hold lacks every language, so both EN and RU are returned.
        if (entry == _entries.end()) {
            missing.emplace_back(language);
            continue;
        }
        auto cell = entry->second.find(std::string(language));
        if (cell == entry->second.end() || Trim(cell->second).empty()) {
            missing.emplace_back(language);
        }
    }
    return missing;
}

std::vector<KeyUse> PrefabKeys(std::string_view prefabText) {
    std::vector<KeyUse> keys;
    // With exceptions off, text that does not parse gives a discarded value, which is no object
    // and so yields no keys.
    auto prefab = nlohmann::json::parse(prefabText, nullptr, false);
    CollectPrefabKeys(prefab, "", keys);
    return keys;
}

std::vector<KeyUse> CodeKeys(std::string_view source) {
    // The look-ups whose first argument is a key; Show's second argument is one too.
    static const std::regex firstKey(
        R"re(\b(?:UILocalizationFormat::[LF]|UILocalizedModal::(?:Show|ShowText|Btn)|LocalizedOr|[Ll]ocalization(?:Manager)?\s*->\s*Get)\s*\(\s*"([A-Za-z0-9_.\-]+)")re");
    static const std::regex secondKey(
        R"re(\bUILocalizedModal::Show\s*\(\s*"[^"]*"\s*,\s*"([A-Za-z0-9_.\-]+)")re");
    std::vector<KeyUse> keys;
    std::istringstream lines{std::string(source)};
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        for (const auto* pattern : {&firstKey, &secondKey}) {
            for (std::sregex_iterator it(line.begin(), line.end(), *pattern), end; it != end;
                 ++it) {
                keys.push_back({(*it)[1].str(), number, {}});
            }
        }
    }
    return keys;
}

}  // namespace storyctl
