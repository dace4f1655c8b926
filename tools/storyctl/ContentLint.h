#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/json/SimdJson.h"
#include "tools/storyctl/LocalizationKeys.h"

namespace talebound {
class ItemCollection;
}

namespace storyctl {

// What a file handed to lint is, told by its name and its top-level members.
enum class ContentKind { Chapter, StoryInfo, ItemCollection, Catalogue, Prefab, Code, Other };
ContentKind ClassifyContent(const std::filesystem::path& file, const std::string& text);
// The kind of a parsed JSON file.
ContentKind ClassifyContent(const engine::json::Element& document);

// The checks across files: the addresses a file names exist under its content root, a
// chapter's items, skins and emotions exist in its story's item collection, and the
// localisation keys of prefabs and code exist in every language of the table. Each finding is
// one line, "file:block:command type: message" for chapters, "file: place: message" otherwise.
class ContentLint {
public:
    // An empty root: each file's own (FindContentRoot).
    explicit ContentLint(std::filesystem::path contentRoot) : _fixedRoot(std::move(contentRoot)) {}

    std::vector<std::string> CheckChapter(const std::string& file, const std::string& text);
    std::vector<std::string> CheckChapter(const std::string& file,
                                          const engine::json::Element& chapter);
    std::vector<std::string> CheckStoryInfo(const std::string& file, const std::string& text);
    std::vector<std::string> CheckItemCollection(const std::string& file, const std::string& text);
    std::vector<std::string> CheckCatalogue(const std::string& file, const std::string& text);
    std::vector<std::string> CheckPrefab(const std::string& file, const std::string& text);
    std::vector<std::string> CheckCode(const std::string& file, const std::string& text);

private:
    struct StoryCollection {
        std::string storyInfo;  // the address of the story info that names the chapter
        std::string itemsAddress;
        std::shared_ptr<const talebound::ItemCollection> items;
        std::string error;  // why the collection could not be read
    };

    std::filesystem::path RootOf(const std::string& file) const;
    // The collections of the story infos under stories/{storyID}/ that list the chapter.
    std::vector<StoryCollection> CollectionsOf(const std::filesystem::path& root,
                                               const std::string& chapterAddress);
    const LocalizationTable* TableOf(const std::filesystem::path& root);
    void CheckKeys(const std::filesystem::path& root, const std::string& prefix,
                   const std::vector<KeyUse>& keys, std::vector<std::string>& lines);

    std::filesystem::path _fixedRoot;
    std::map<std::filesystem::path, std::optional<LocalizationTable>> _tables;
};

}  // namespace storyctl
