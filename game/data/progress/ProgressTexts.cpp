/*
 * Turns the lists of a story's progress into single strings for storage and back into lists. The
 * formatters put separators between elements, and the readers share one splitter, which drops
 * empty pieces, so an empty text reads as an empty list. Unlocked items nest three levels: TAB
 * between series, ':' after the series number, ',' between identifiers. Identifiers are written as
 * they are, so they must not contain these separators; story variables do their own escaping in
 * StoryData. Nothing here keeps state between calls.
 */
#include "game/data/progress/ProgressTexts.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/core/Log.h"

namespace talebound::progress_text {

namespace {

// The pieces of `text` between `separator`s, empty ones dropped.
std::vector<std::string_view> Pieces(std::string_view text, char separator) {
    // The views point into the caller's text, so that text must outlive the returned vector.
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        // A separator at `start` gives end == start and adds nothing: "a,,b" split at ',' yields
        // "a" and "b". After the last piece, `start` becomes size + 1, which ends the loop.
        if (end > start) {
            pieces.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return pieces;
}

void Skipped(std::string_view key, std::string_view what, std::string_view piece) {
    std::string line = "[DataHandler]: ";
    line += key;
    line += ": skipped ";
    line += what;
    line += " \"";
    line += piece;
    line += '"';
    engine::Log::Error(line);
}

}  // namespace

std::string JoinIdentifiers(const std::vector<std::string>& ids) {
    std::string out;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) {
            out += Tab;
        }
        out += ids[i];
    }
    return out;
}

std::vector<std::string> SplitIdentifiers(std::string_view text) {
    std::vector<std::string> ids;
    for (auto piece : Pieces(text, Tab)) {
        ids.emplace_back(piece);
    }
    return ids;
}

std::string FormatAwailableItems(const AwailableItemsMap& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            out += Tab;
        }
        out += std::to_string(items[i].first);
        out += ':';
        for (size_t j = 0; j < items[i].second.size(); ++j) {
            if (j > 0) {
                out += ',';
            }
            out += items[i].second[j];
        }
    }
    return out;
}

// An existing entry keeps its place in the list and a new one goes to the end, so entries are in
// order of first use, not sorted by number. Duplicates are not filtered here; SetAwailableItems
// does that before calling.
void AppendAwailable(AwailableItemsMap& items, int series, const std::vector<std::string>& ids) {
    auto entry = std::find_if(items.begin(), items.end(),
                              [series](const auto& e) { return e.first == series; });
    if (entry == items.end()) {
        items.emplace_back(series, ids);
        return;
    }
    entry->second.insert(entry->second.end(), ids.begin(), ids.end());
}

bool ContainsAwailable(const AwailableItemsMap& items, std::string_view id) {
    return std::any_of(items.begin(), items.end(), [id](const auto& entry) {
        return std::find(entry.second.begin(), entry.second.end(), id) != entry.second.end();
    });
}

AwailableItemsMap ParseAwailableItems(std::string_view text, std::string_view key) {
    AwailableItemsMap items;
    for (auto entry : Pieces(text, Tab)) {
        auto parts = Pieces(entry, ':');
        int series = 0;
        // "2:b,c" passes with two pieces. "2:" leaves one piece, "2:b:c" three, and "x:b" has no
        // number, so each of these is logged and skipped while the remaining entries are still
        // read.
        if (parts.size() != 2 || !ParseDecimal(parts[0], series) || series < 0) {
            Skipped(key, "the entry", entry);
            continue;
        }
        std::vector<std::string> ids;
        for (auto id : Pieces(parts[1], ',')) {
            ids.emplace_back(id);
        }
        // Going through AppendAwailable folds a repeated series into one entry: "0:a", TAB, "0:b"
        // reads as series 0 with a and b.
        AppendAwailable(items, series, ids);
    }
    return items;
}

std::string FormatVariables(const std::vector<StoryData>& variables) {
    std::string out;
    for (size_t i = 0; i < variables.size(); ++i) {
        if (i > 0) {
            out += Tab;
        }
        out += variables[i].Serialize();
    }
    return out;
}

std::vector<StoryData> ParseVariables(std::string_view text, std::string_view key) {
    std::vector<StoryData> variables;
    for (auto record : Pieces(text, Tab)) {
        // One unreadable record costs that variable alone; the others keep their order.
        if (auto data = StoryData::Deserialize(record)) {
            variables.push_back(std::move(*data));
        } else {
            Skipped(key, "the variable", record);
        }
    }
    return variables;
}

// `value` counts only when the result is true: for "12a" it already holds 12 although the call
// fails. A minus sign is accepted, so callers that need a non-negative number test for that
// themselves.
bool ParseDecimal(std::string_view text, int& value) {
    if (text.empty()) {
        return false;
    }
    const char* begin = text.data();
    if (*begin == '+') {
        return false;
    }
    auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    // Reaching the end of the text rules out trailing characters, and the error code rules out a
    // number too large for int.
    return error == std::errc() && end == text.data() + text.size();
}

bool ParseBool(std::string_view text, bool& value) {
    auto equalsIgnoringCase = [text](std::string_view word) {
        return text.size() == word.size() &&
               std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) {
                   // std::tolower needs a value in the unsigned char range, hence the cast for
                   // bytes above 127. Only the text is lowered, so `word` must be given in lower
                   // case.
                   return std::tolower(static_cast<unsigned char>(a)) == b;
               });
    };
    if (equalsIgnoringCase("true")) {
        value = true;
        return true;
    }
    if (equalsIgnoringCase("false")) {
        value = false;
        return true;
    }
    return false;
}

}  // namespace talebound::progress_text
