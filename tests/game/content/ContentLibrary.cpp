/*
 * Loads a language's catalogue and follows the addresses in it to each story's info, items and
 * chapter texts, all under one content root. Failures are collected as messages instead of
 * stopping at the first: an unreadable catalogue ends the load, an unreadable info drops its
 * story, and missing items or chapters leave a gap in a story that is kept.
 */
#include "tests/game/content/ContentLibrary.h"

#include <fstream>
#include <sstream>

#include "game/character/model/ItemCollectionReader.h"
#include "game/story/catalogue/StoriesCollectList.h"
#include "game/story/catalogue/StoryInfoReader.h"

namespace talebound::content_test {
namespace {

// Binary mode keeps the bytes as stored on every platform. On failure out keeps its old content,
// so callers must check the result; an empty file that opens counts as read.
bool ReadFile(const std::string& address, std::string& out) {
    std::ifstream in(ContentRoot() / address, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

}  // namespace

std::filesystem::path ContentRoot() {
    return TB_CONTENT_ROOT;
}

bool ContentFileExists(const std::string& address) {
    return !address.empty() && std::filesystem::is_regular_file(ContentRoot() / address);
}

std::string ReadContentFile(const std::string& address) {
    std::string bytes;
    return ReadFile(address, bytes) ? bytes : std::string();
}

LoadedLanguage LoadLanguage(const std::string& language) {
    LoadedLanguage loaded{language, {}, {}};
    const std::string catalogueAddress = "catalogue/" + language + ".json";
    std::string text;
    if (!ReadFile(catalogueAddress, text)) {
        loaded.errors.push_back(catalogueAddress + ": missing");
        return loaded;
    }
    auto catalogue = ReadStoriesCollectList(text, catalogueAddress);
    if (!catalogue) {
        loaded.errors.push_back(catalogue.Message());
        return loaded;
    }
    for (engine::AssetReference& reference : catalogue.Value()->StoryInfosAsset()) {
        const std::string& address = reference.Address();
        if (!ReadFile(address, text)) {
            loaded.errors.push_back(address + ": missing");
            continue;
        }
        auto info = ReadStoryInfo(text, address);
        if (!info) {
            loaded.errors.push_back(info.Message());
            continue;
        }
        // Items stay null unless their collection reads, so users of a story must check them when
        // errors were reported.
        LoadedStory story{info.Value(), nullptr, {}};
        const std::string& itemsAddress = story.info->itemsAsset.Address();
        if (!ReadFile(itemsAddress, text)) {
            loaded.errors.push_back(itemsAddress + ": missing");
        } else if (auto items = ReadItemCollection(text, itemsAddress)) {
            story.items = items.Value();
        } else {
            loaded.errors.push_back(items.Message());
        }
        for (const SeriesInfo* series : story.info->AllSeries()) {
            const std::string& chapterAddress = series->storyPrefabAsset.Address();
            if (!ReadFile(chapterAddress, text)) {
                loaded.errors.push_back(chapterAddress + ": missing");
                continue;
            }
            // The text is copied because the same buffer takes the next file. A missing chapter is
            // skipped without a placeholder, so later chapters move up and an index here may no
            // longer match the series index.
            story.chapters.push_back({chapterAddress, text});
        }
        loaded.stories.push_back(std::move(story));
    }
    return loaded;
}

}  // namespace talebound::content_test
