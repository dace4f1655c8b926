#pragma once

#include <memory>
#include <string>

#include "engine/assets/AssetLoader.h"
#include "game/story/catalogue/AssetLoad.h"
#include "game/story/catalogue/ChapterAsset.h"

namespace talebound {

// One series (chapter) of a season: its name and its chapter file, loaded on demand and kept.
class SeriesInfo {
public:
    SeriesInfo(std::string chapterName, std::string chapterAddress);

    std::string chapterName;
    engine::AssetReference storyPrefabAsset;

    const std::string& ChapterName() const { return chapterName; }
    // The loaded chapter; empty until loaded, then kept.
    const std::shared_ptr<const ChapterAsset>& StoryGO() const { return _storyGO->value; }

    // Starts loading the chapter when it is not loaded yet and returns the load; none when it is
    // loaded already. A failed load leaves StoryGO empty. The first form uses the engine's loader.
    std::shared_ptr<AssetLoad<const ChapterAsset>> LoadStoryPrefab();
    std::shared_ptr<AssetLoad<const ChapterAsset>> LoadStoryPrefab(engine::AssetLoader& loader);
    void ReleaseStoryPrefab();

private:
    std::shared_ptr<LoadedSlot<const ChapterAsset>> _storyGO =
        std::make_shared<LoadedSlot<const ChapterAsset>>();
};

}  // namespace talebound
