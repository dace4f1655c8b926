#pragma once

#include <optional>
#include <string>
#include <vector>

namespace storyctl {

// The same chapter in another language: "s1e1.EN.json" beside "s1e1.RU.json", for each language
// of the localisation table other than the file's own; empty when the file's name carries no
// language.
std::vector<std::string> TranslationsOf(const std::string& file);

// Compares a chapter with its translation: the same blocks with the same commands in the same
// order, and every text a player reads (said lines, options, headers, messages, names, titles,
// save point descriptions) given in both and not left in the first language. One line per
// finding, at the file that lacks the text: "file:block:command type: message".
std::vector<std::string> CompareTranslation(const std::string& file, const std::string& text,
                                            const std::string& translatedFile,
                                            const std::string& translatedText);

}  // namespace storyctl
