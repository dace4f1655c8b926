#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetLoader.h"
#include "game/character/model/ItemCollection.h"
#include "game/story/catalogue/AssetLoad.h"
#include "game/story/catalogue/Season.h"
#include "game/story/catalogue/StoryGroup.h"

namespace talebound {

class DBController;
class StoryDataHandler;

// One story of the catalogue: its texts, its art (addresses under the content root), its seasons
// of series and its item collection. Once bound to its progress store it answers where the player
// is in the story and forwards the moves of that position. Series are counted across all seasons
// from 0; a story always has at least one season with at least one series.
class StoryDataInfo {
public:
    StoryDataInfo() = default;
    StoryDataInfo(const StoryDataInfo&) = delete;
    StoryDataInfo& operator=(const StoryDataInfo&) = delete;

    // Configured fields, as the story info file gives them.
    std::string storyName;
    std::string storyID;
    std::vector<std::string> tags;
    std::vector<StoryGroup> mainMenuGroups;
    std::string decription;
    std::string header;
    std::string image;
    std::string background;
    std::vector<std::string> loadingBackgrounds;
    float changeInterval = 1.0f;
    float fadeTime = 1.0f;
    std::string endScreenBackground;
    std::vector<Season> seasons;
    engine::AssetReference itemsAsset;
    bool isNew = false;
    // The file the entry was read from, for messages.
    std::string sourceAddress;

    const std::string& StoryName() const { return storyName; }
    const std::string& StoryID() const { return storyID; }
    const std::vector<std::string>& Tags() const { return tags; }
    const std::vector<StoryGroup>& MainMenuGroups() const { return mainMenuGroups; }
    bool InGroup(StoryGroup group) const;
    const std::string& Decription() const { return decription; }
    const std::string& Header() const { return header; }
    const std::string& Image() const { return image; }
    const std::string& Background() const { return background; }
    const std::vector<std::string>& LoadingBackgrounds() const { return loadingBackgrounds; }
    float ChangeInterval() const { return changeInterval; }
    float FadeTime() const { return fadeTime; }
    const std::string& EndScreenBackground() const { return endScreenBackground; }
    bool IsNew() const { return isNew; }

    // The loaded collection; empty until LoadItems has completed, then kept.
    const std::shared_ptr<const ItemCollection>& Items() const { return _items->value; }
    // Empty until Init.
    StoryDataHandler* GetStoryDataHandler() const { return _storyDataHandler; }

    // Every series of every season, in reading order (built anew on each call).
    std::vector<const SeriesInfo*> AllSeries() const;
    int TotalSeriesCount() const;
    // The store's series has passed the last one.
    bool CompleteStory() const;
    // Derived from the store's series clamped to 0 … total − 1: the season that holds it, its
    // place within that season and that season's series count.
    int CurrentSeason() const;
    int SeriesNumber() const;
    int SeasonSeriesCount() const;
    // The series at the clamped position: a complete story answers with its last series.
    SeriesInfo& CurrentSeriesInfo();
    // Whether the current series has been opened.
    bool Unlocked() const;

    // Creates the story's progress store in the database controller and binds it.
    void Init(DBController& db);
    // Binds an existing store (tests, tools).
    void Bind(StoryDataHandler& store) { _storyDataHandler = &store; }
    void SetUnlocked(bool unlocked);
    // The next series, locked.
    void NextStory();
    // Restart from series 0, from the first series of the current season, or the current series
    // (on a complete story: from its last series). `onComplete` runs when the store is done.
    void ResetStory(std::function<void()> onComplete);
    void ResetSeason(std::function<void()> onComplete);
    void ResetSeries(std::function<void()> onComplete);

    // Starts loading the item collection when it is not loaded and returns the load; none when it
    // is loaded already. A failed load leaves Items empty. The first form uses the engine's loader.
    std::shared_ptr<AssetLoad<const ItemCollection>> LoadItems();
    std::shared_ptr<AssetLoad<const ItemCollection>> LoadItems(engine::AssetLoader& loader);
    void ReleaseItems();

private:
    int StoreSeries() const;
    int ClampedSeries() const;
    // The number of series in the seasons before `season`.
    int SeriesBefore(int season) const;

    std::shared_ptr<LoadedSlot<const ItemCollection>> _items =
        std::make_shared<LoadedSlot<const ItemCollection>>();
    StoryDataHandler* _storyDataHandler = nullptr;
    DBController* _db = nullptr;
};

}  // namespace talebound
