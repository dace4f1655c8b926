// The game's own catalogues, read as the game reads them: every story info, item collection and
// chapter they name must load, and the two languages must tell the same stories.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/assets/AssetLoader.h"
#include "game/character/model/ItemCollectionReader.h"
#include "game/story/catalogue/ChapterAsset.h"
#include "game/story/catalogue/StoriesCollectList.h"
#include "game/story/catalogue/StoryInfoReader.h"

namespace {

// TB_CATALOGUE_ASSETS points the check at another content root (a draft of the content).
const std::filesystem::path Assets =
    std::getenv("TB_CATALOGUE_ASSETS") ? std::getenv("TB_CATALOGUE_ASSETS") : TB_ASSETS_DIR;

std::string Read(const std::string& address) {
    std::vector<char> bytes;
    std::string error;
    if (!engine::AssetLoader::ReadNow(Assets, address, bytes, error)) {
        ADD_FAILURE() << address << ": " << error;
        return {};
    }
    return {bytes.begin(), bytes.end()};
}

// storyID → the series count of each season, and the identifiers of the collection.
struct Shape {
    std::vector<int> seasons;
    std::vector<std::string> ids;
};

std::map<std::string, Shape> LoadCatalogue(const std::string& language) {
    std::map<std::string, Shape> shapes;
    const std::string address = "catalogue/" + language + ".json";
    auto list = talebound::ReadStoriesCollectList(Read(address), address);
    if (!list.Ok()) {
        ADD_FAILURE() << list.Message();
        return shapes;
    }
    for (auto& reference : list.Value()->StoryInfosAsset()) {
        auto info = talebound::ReadStoryInfo(Read(reference.Address()), reference.Address());
        if (!info.Ok()) {
            ADD_FAILURE() << info.Message();
            continue;
        }
        Shape& shape = shapes[info.Value()->StoryID()];
        EXPECT_TRUE(shape.seasons.empty())
            << address << " lists " << info.Value()->StoryID() << " twice";
        for (const auto& season : info.Value()->seasons) {
            shape.seasons.push_back(season.SeriesCount());
            for (const auto& series : season.Series()) {
                const auto& chapter = series.storyPrefabAsset.Address();
                auto read = talebound::ReadChapterAsset(Read(chapter), chapter);
                EXPECT_TRUE(read.Ok()) << read.Message();
            }
        }
        const auto& itemsAddress = info.Value()->itemsAsset.Address();
        auto items = talebound::ReadItemCollection(Read(itemsAddress), itemsAddress);
        if (!items.Ok()) {
            ADD_FAILURE() << items.Message();
            continue;
        }
        for (const auto* entry : items.Value()->AllItems()) {
            shape.ids.push_back(entry->GetID());
        }
    }
    return shapes;
}

TEST(GameCatalogueTest, BothCataloguesLoadAndTellTheSameStories) {
    if (!std::filesystem::exists(Assets / "catalogue/EN.json")) {
        GTEST_SKIP() << "the game has no catalogue yet";
    }
    auto english = LoadCatalogue("EN");
    auto russian = LoadCatalogue("RU");
    EXPECT_FALSE(english.empty());
    ASSERT_EQ(english.size(), russian.size());
    for (const auto& [id, shape] : english) {
        ASSERT_TRUE(russian.count(id)) << id << " is missing from the Russian catalogue";
        // Progress is stored by series number and item identifier whatever the language.
        EXPECT_EQ(shape.seasons, russian[id].seasons) << id;
        EXPECT_EQ(shape.ids, russian[id].ids) << id;
    }
}

}  // namespace
