/*
 * Compares a chapter with its translation as plain JSON, without loading either into an engine.
 * The languages come from the file names; the two documents are then walked in step, with blocks
 * matched by name and commands by position. Player texts that are absent, hold no letters or equal
 * the original become report lines, and so do blocks and commands that do not line up. The lines
 * are gathered in the order found and handed back to the caller.
 */
#include "tools/storyctl/TranslationPair.h"

#include <filesystem>
#include <map>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/flow/TextTags.h"
#include "tools/storyctl/LocalizationKeys.h"

namespace storyctl {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The language part of "name.EN.json", and the name without it.
std::optional<std::pair<std::string, std::string>> SplitLanguage(const std::string& file) {
    fs::path path(file);
    if (path.extension() != ".json") {
        return std::nullopt;
    }
    // For dir/name.EN.json the stem is name.EN and its extension .EN; without the dot, EN is
    // looked up among the known languages, and dir/name is returned beside it.
    fs::path stem = path.stem();
    std::string language = stem.extension().string();
    if (language.size() < 2) {
        return std::nullopt;
    }
    language.erase(0, 1);
    for (auto known : LocalizationTable::Languages) {
        if (language == known) {
            return std::make_pair((path.parent_path() / stem.stem()).string(), language);
        }
    }
    return std::nullopt;
}

// Falls back to the file name, so that messages still have something to call the chapter by when
// its name holds no known language.
std::string LanguageOf(const std::string& file) {
    auto split = SplitLanguage(file);
    return split ? split->second : fs::path(file).filename().string();
}

// The fields of a command that hold what the player reads.
bool IsPlayerText(const std::string& name) {
    static const std::set<std::string> names = {"text",          "header",      "message",
                                                "parameterName", "placeholder", "description",
                                                "name",          "title"};
    return names.count(name) > 0;
}

// Letters a player reads, without tags and substituted variables.
int LetterCount(const std::string& text) {
    std::string plain = engine::flow::TagsToPlainText(text);
    int letters = 0;
    bool inVariable = false;
    for (size_t i = 0; i < plain.size(); ++i) {
        // Unsigned, because std::isalpha is undefined for negative values other than EOF and a
        // signed byte could never reach 0xC0.
        unsigned char c = static_cast<unsigned char>(plain[i]);
        // In "Hi {$name}!" the variable is skipped up to its closing brace and the exclamation
        // mark is no letter, which leaves 2.
        if (c == '{' && i + 1 < plain.size() && plain[i + 1] == '$') {
            inVariable = true;
        } else if (inVariable) {
            inVariable = c != '}';
        } else if (std::isalpha(c) != 0 || (c >= 0xC0)) {  // a UTF-8 letter's lead byte
            ++letters;
        }
    }
    return letters;
}

// Stands in for a counterpart the translation lacks. Being static, it can be passed on by
// reference without a copy.
const json& Null() {
    static const json null;
    return null;
}

// The member's list, or an empty one.
const json& ListOf(const json& object, const char* name) {
    // Static, because the returned reference has to outlive the call.
    static const json empty = json::array();
    if (!object.is_object()) {
        return empty;
    }
    auto found = object.find(name);
    return found != object.end() && found->is_array() ? *found : empty;
}

// Holds one comparison: Chapter pairs the blocks, Block pairs their commands, Texts descends to
// the strings and Text judges each one. Messages give the place in the translated file and name
// the original by its language.
class Comparison {
public:
    Comparison(const std::string& file, const std::string& translatedFile)
        : _translatedFile(translatedFile),
          _language(LanguageOf(file)),
          _translatedLanguage(LanguageOf(translatedFile)) {}

    // Follows the original's structure, so members that only the translation has are not reported
    // here. A string directly inside an array is passed over, as it has no field name to tell
    // whether a player reads it.
    void Texts(const json& original, const json& translated, const std::string& place) {
        if (original.is_object()) {
            for (const auto& [name, value] : original.items()) {
                // The lookup needs `contains` first: on a const object, operator[] with an absent
                // key is undefined.
                const json* other = translated.is_object() && translated.contains(name)
                                        ? &translated[name]
                                        : nullptr;
                if (value.is_string()) {
                    if (IsPlayerText(name)) {
                        Text(value.get<std::string>(), other, place, name);
                    }
                } else if (value.is_structured()) {
                    // Without a counterpart the walk goes on against null, so each player text
                    // further down is reported by itself.
                    Texts(value, other != nullptr ? *other : Null(), place);
                }
            }
        } else if (original.is_array()) {
            for (size_t i = 0; i < original.size(); ++i) {
                Texts(original[i],
                      translated.is_array() && i < translated.size() ? translated[i] : Null(),
                      place);
            }
        }
    }

    void Chapter(const json& original, const json& translated) {
        for (const char* part : {"characters", "fields"}) {
            if (original.contains(part)) {
                Texts(original[part], translated.contains(part) ? translated[part] : Null(),
                      fmt::format("{}: {}", _translatedFile, part));
            }
        }
        const json& blocks = ListOf(original, "blocks");
        // Starts with the translation's blocks and loses each one that is matched, so what remains
        // after the loop below exists in the translation alone. Of blocks sharing a name, the last
        // is kept.
        std::map<std::string, const json*> byName;
        for (const auto& block : ListOf(translated, "blocks")) {
            if (block.is_object()) {
                byName[block.value("name", "")] = &block;
            }
        }
        for (const auto& block : blocks) {
            if (!block.is_object()) {
                continue;
            }
            std::string name = block.value("name", "");
            auto found = byName.find(name);
            if (found == byName.end()) {
                Line(fmt::format("{}: block {} of the {} chapter is missing", _translatedFile, name,
                                 _language));
                continue;
            }
            Block(name, block, *found->second);
            byName.erase(found);
        }
        for (const auto& [name, block] : byName) {
            Line(fmt::format("{}:{}: the block is not in the {} chapter", _translatedFile, name,
                             _language));
        }
    }

    std::vector<std::string> lines;

private:
    void Block(const std::string& name, const json& block, const json& translated) {
        const json& commands = ListOf(block, "commands");
        const json& translatedCommands = ListOf(translated, "commands");
        // Runs to the longer list, so an extra command at the end of either meets an empty type.
        // With three typed commands against two, index 2 is reported as (none) in the translation.
        for (size_t i = 0; i < commands.size() || i < translatedCommands.size(); ++i) {
            std::string type =
                i < commands.size() && commands[i].is_object() ? commands[i].value("type", "") : "";
            std::string translatedType =
                i < translatedCommands.size() && translatedCommands[i].is_object()
                    ? translatedCommands[i].value("type", "")
                    : "";
            if (type != translatedType) {
                Line(fmt::format(
                    "{}:{}:{} {}: the {} chapter has {} here: the chapters differ "
                    "from this command on",
                    _translatedFile, name, i, translatedType.empty() ? "(none)" : translatedType,
                    _language, type.empty() ? "no command" : type));
                // After the first mismatch the positions no longer correspond, and comparing on
                // could report every later command.
                return;
            }
            Texts(commands[i], translatedCommands[i],
                  fmt::format("{}:{}:{} {}", _translatedFile, name, i, type));
        }
    }

    void Text(const std::string& original, const json* translated, const std::string& place,
              const std::string& field) {
        int letters = LetterCount(original);
        // Bare punctuation or a lone variable leaves nothing to translate.
        if (letters == 0) {
            return;
        }
        // Sizes are in bytes: a text of 60 stays whole, one of 61 is cut to 57 plus three dots.
        std::string quoted = original.size() > 60 ? original.substr(0, 57) + "..." : original;
        if (translated == nullptr || !translated->is_string() ||
            LetterCount(translated->get<std::string>()) == 0) {
            Line(fmt::format("{}: {} has no {} translation ({}: \"{}\")", place, field,
                             _translatedLanguage, _language, quoted));
        } else if (letters >= 2 && translated->get<std::string>() == original) {
            // A single letter may well be the same in both languages, so equal texts count only
            // from two letters on.
            Line(fmt::format("{}: {} is not translated: the same text as in {} (\"{}\")", place,
                             field, _language, quoted));
        }
    }

    void Line(std::string line) { lines.push_back(std::move(line)); }

    // Kept by reference: the string must outlive this object, as the parameter of
    // CompareTranslation does.
    const std::string& _translatedFile;
    std::string _language;
    std::string _translatedLanguage;
};

}  // namespace

// Only builds names and does not look on disk, so a caller has to find out which of them exist. A
// file without a known language in its name gives an empty list.
std::vector<std::string> TranslationsOf(const std::string& file) {
    std::vector<std::string> others;
    auto split = SplitLanguage(file);
    if (!split) {
        return others;
    }
    for (auto language : LocalizationTable::Languages) {
        if (language != split->second) {
            others.push_back(fmt::format("{}.{}.json", split->first, language));
        }
    }
    return others;
}

std::vector<std::string> CompareTranslation(const std::string& file, const std::string& text,
                                            const std::string& translatedFile,
                                            const std::string& translatedText) {
    // With exceptions turned off, a text that does not parse becomes a discarded value, which is
    // not an object and so ends in the early return below.
    auto original = json::parse(text, nullptr, false);
    auto translated = json::parse(translatedText, nullptr, false);
    Comparison comparison(file, translatedFile);
    if (!original.is_object() || !translated.is_object()) {
        return comparison.lines;  // loading either chapter says what is wrong with it
    }
    comparison.Chapter(original, translated);
    return comparison.lines;
}

}  // namespace storyctl
