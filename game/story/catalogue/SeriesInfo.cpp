/*
 * Loads a chapter file into a slot shared with the running load, so a chapter already in the slot
 * is not fetched again. Releasing the asset reference leaves the slot's chapter in place.
 */
#include "game/story/catalogue/SeriesInfo.h"

#include "engine/core/Engine.h"

namespace talebound {

SeriesInfo::SeriesInfo(std::string name, std::string chapterAddress)
    : chapterName(std::move(name)), storyPrefabAsset(std::move(chapterAddress)) {}

std::shared_ptr<AssetLoad<const ChapterAsset>> SeriesInfo::LoadStoryPrefab() {
    return LoadStoryPrefab(engine::Engine::Current().Service<engine::AssetLoader>());
}

std::shared_ptr<AssetLoad<const ChapterAsset>> SeriesInfo::LoadStoryPrefab(
    engine::AssetLoader& loader) {
    // A null result means the chapter is already there.
    if (_storyGO->value) {
        return nullptr;
    }
    return StartLoadInto<const ChapterAsset>(_storyGO, storyPrefabAsset.LoadAsync(loader),
                                             &ReadChapterAsset);
}

void SeriesInfo::ReleaseStoryPrefab() {
    storyPrefabAsset.ReleaseAsset();
}

}  // namespace talebound
