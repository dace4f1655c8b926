#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/data/progress/StoryData.h"

namespace talebound {

// The identifiers unlocked in each series, in the order the series were first added.
using AwailableItemsMap = std::vector<std::pair<int, std::vector<std::string>>>;

// The stored texts of a story's progress. Lists are joined by TAB. A reader that meets a piece
// that does not follow its format skips that piece, writes an error line naming `key`, and keeps
// everything else.
namespace progress_text {

constexpr char Tab = '\t';

// Identifiers joined by TAB; reading drops empty pieces.
std::string JoinIdentifiers(const std::vector<std::string>& ids);
std::vector<std::string> SplitIdentifiers(std::string_view text);

// "0:a\t2:b,c". Reading appends to the list of an index seen before.
std::string FormatAwailableItems(const AwailableItemsMap& items);
AwailableItemsMap ParseAwailableItems(std::string_view text, std::string_view key);
// Adds `ids` to the list of `series`, creating its entry at the end when missing.
void AppendAwailable(AwailableItemsMap& items, int series, const std::vector<std::string>& ids);
bool ContainsAwailable(const AwailableItemsMap& items, std::string_view id);

// Records joined by TAB.
std::string FormatVariables(const std::vector<StoryData>& variables);
std::vector<StoryData> ParseVariables(std::string_view text, std::string_view key);

// A whole decimal integer that fits in 32 bits, and nothing else.
bool ParseDecimal(std::string_view text, int& value);
// "True" or "False" in any letter case.
bool ParseBool(std::string_view text, bool& value);

}  // namespace progress_text

}  // namespace talebound
