#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/character/model/ItemCollection.h"
#include "game/story/catalogue/StoryDataInfo.h"

namespace talebound::content_test {

// One chapter file as the catalogue names it: its address and text.
struct ChapterFile {
    std::string address;
    std::string text;
};

// One story of one language's catalogue, read through the game's own readers.
struct LoadedStory {
    std::shared_ptr<StoryDataInfo> info;
    std::shared_ptr<const ItemCollection> items;
    std::vector<ChapterFile> chapters;  // every series, in reading order
};

// The content of one language: its catalogue and every story it lists. `errors` names every file
// that is missing or does not read; the stories hold what did read.
struct LoadedLanguage {
    std::string language;
    std::vector<LoadedStory> stories;
    std::vector<std::string> errors;
};

std::filesystem::path ContentRoot();
bool ContentFileExists(const std::string& address);
// The file's bytes, or empty when it cannot be read.
std::string ReadContentFile(const std::string& address);
LoadedLanguage LoadLanguage(const std::string& language);

}  // namespace talebound::content_test
