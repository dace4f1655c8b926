#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AssetLoader.h"
#include "engine/core/Result.h"
#include "game/story/catalogue/AssetLoad.h"
#include "game/story/catalogue/StoryDataInfo.h"

namespace talebound {

// The catalogue of one language: references to its story info files, in catalogue order, and the
// entries once every one of them has loaded.
class StoriesCollectList {
public:
    explicit StoriesCollectList(std::vector<std::string> storyInfoAddresses);
    StoriesCollectList(const StoriesCollectList&) = delete;
    StoriesCollectList& operator=(const StoriesCollectList&) = delete;

    std::vector<engine::AssetReference>& StoryInfosAsset() { return storyInfosAsset; }
    // Every entry in catalogue order; empty until all have loaded.
    const std::vector<std::shared_ptr<StoryDataInfo>>& StoryInfos() const;

    // Starts loading every entry and returns the loads in catalogue order; none (an empty list)
    // when the entries are loaded already. StoryInfos is set once all have succeeded and the
    // identifiers are unique; a failed entry leaves it empty. The first form uses the engine's
    // loader.
    std::vector<std::shared_ptr<AssetLoad<StoryDataInfo>>> GetStoriesDatas();
    std::vector<std::shared_ptr<AssetLoad<StoryDataInfo>>> GetStoriesDatas(
        engine::AssetLoader& loader);
    // Releases every entry reference, for a retry.
    void ReleaseAssets();

private:
    struct PendingEntries;
    // Sets StoryInfos once every pending load has succeeded.
    void Settle() const;

    std::vector<engine::AssetReference> storyInfosAsset;
    mutable std::vector<std::shared_ptr<StoryDataInfo>> _storyInfos;
    mutable std::shared_ptr<PendingEntries> _pending;
};

// Reads a catalogue file (docs/catalogue-format.md), as assets/catalogue/EN.json.
engine::Result<std::shared_ptr<StoriesCollectList>> ReadStoriesCollectList(
    std::string_view text, std::string_view address);

// Starts loading a catalogue file by reference.
std::shared_ptr<AssetLoad<StoriesCollectList>> LoadStoriesCollectList(
    engine::AssetReference& reference, engine::AssetLoader& loader);

}  // namespace talebound
