#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace storyctl {

// The localisation table of a content root (localization.csv), read with the game's own CSV
// rules, answering which of the shipped languages lack a key.
class LocalizationTable {
public:
    // The languages every key must have.
    static constexpr std::string_view Languages[] = {"EN", "RU"};

    // Nothing when the file cannot be read.
    static std::optional<LocalizationTable> Read(const std::filesystem::path& file);

    // The languages whose text for `key` is missing or empty, in Languages order.
    std::vector<std::string> MissingLanguages(std::string_view key) const;

private:
    std::map<std::string, std::map<std::string, std::string>, std::less<>> _entries;
};

// A localisation key where a file uses it: the line (from 1) and, for prefabs, the node's path.
struct KeyUse {
    std::string key;
    int line = 0;
    std::string place;
};

// The keys a prefab's UILocalizedTMP components name, each with the path of its node.
std::vector<KeyUse> PrefabKeys(std::string_view prefabText);

// The keys code passes as a literal to the look-ups: UILocalizationFormat::L / F,
// UILocalizedModal::Show / ShowText / Btn, LocalizedOr, and a localisation manager's Get. A key
// chosen at run time (a variable, a ternary) is not seen.
std::vector<KeyUse> CodeKeys(std::string_view source);

}  // namespace storyctl
