/*
 * Answers where the player is in a story from a single number, the store's series counted across
 * all seasons. Each position query starts from that number clamped to the existing series and
 * walks the season sizes to split it into a season and a place within it. The moves and resets go
 * the other way, writing a new number to the store. Queries work without a store and then answer
 * for series 0, but the moves and resets need Init or Bind first.
 */
#include "game/story/catalogue/StoryDataInfo.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "game/character/model/ItemCollectionReader.h"
#include "game/data/DBController.h"
#include "game/data/progress/StoryDataHandler.h"

namespace talebound {

bool StoryDataInfo::InGroup(StoryGroup group) const {
    return std::find(mainMenuGroups.begin(), mainMenuGroups.end(), group) != mainMenuGroups.end();
}

std::vector<const SeriesInfo*> StoryDataInfo::AllSeries() const {
    std::vector<const SeriesInfo*> all;
    for (const auto& season : seasons) {
        for (const auto& series : season.seriesInfo) {
            // The pointers lead into `seasons` and hold only while its vectors are unchanged.
            all.push_back(&series);
        }
    }
    return all;
}

int StoryDataInfo::TotalSeriesCount() const {
    int total = 0;
    for (const auto& season : seasons) {
        total += season.SeriesCount();
    }
    return total;
}

int StoryDataInfo::StoreSeries() const {
    return _storyDataHandler != nullptr ? _storyDataHandler->Series() : 0;
}

int StoryDataInfo::ClampedSeries() const {
    // With 5 series a store value of 5 becomes 4. The inner max keeps the upper bound at 0 for an
    // empty story, since std::clamp needs its bounds in order.
    return std::clamp(StoreSeries(), 0, std::max(TotalSeriesCount() - 1, 0));
}

bool StoryDataInfo::CompleteStory() const {
    return StoreSeries() >= TotalSeriesCount();
}

// Adds up season sizes until the sum passes the series. With seasons of 3 and 2 series, series 3
// is not below 3, so the sum grows to 5 and the answer is season 1.
int StoryDataInfo::CurrentSeason() const {
    const int series = ClampedSeries();
    const int seasonCount = static_cast<int>(seasons.size());
    int season = 0;
    int counted = seasonCount > 0 ? seasons[0].SeriesCount() : 0;
    while (series >= counted && season + 1 < seasonCount) {
        ++season;
        counted += seasons[static_cast<size_t>(season)].SeriesCount();
    }
    return season;
}

int StoryDataInfo::SeriesBefore(int season) const {
    int before = 0;
    for (int i = 0; i < season && i < static_cast<int>(seasons.size()); ++i) {
        before += seasons[static_cast<size_t>(i)].SeriesCount();
    }
    return before;
}

int StoryDataInfo::SeriesNumber() const {
    // In seasons of 3 and 2 series, series 4 gives 4 - 3 = 1, the second series of season 1.
    return ClampedSeries() - SeriesBefore(CurrentSeason());
}

int StoryDataInfo::SeasonSeriesCount() const {
    if (seasons.empty()) {
        return 0;
    }
    return seasons[static_cast<size_t>(CurrentSeason())].SeriesCount();
}

SeriesInfo& StoryDataInfo::CurrentSeriesInfo() {
    // The reader refuses a story without series, so there is always one to answer with.
    const int season = CurrentSeason();
    return seasons[static_cast<size_t>(season)]
        .seriesInfo[static_cast<size_t>(ClampedSeries() - SeriesBefore(season))];
}

bool StoryDataInfo::Unlocked() const {
    return _storyDataHandler != nullptr && _storyDataHandler->SeriesUnlocked();
}

void StoryDataInfo::Init(DBController& db) {
    _db = &db;
    _storyDataHandler = &db.AddStoryDataHandler<StoryDataHandler>(storyID);
}

void StoryDataInfo::SetUnlocked(bool unlocked) {
    _storyDataHandler->SetSeriesUnlocked(unlocked);
}

void StoryDataInfo::NextStory() {
    _storyDataHandler->SetSeries(_storyDataHandler->Series() + 1);
    _storyDataHandler->SetSeriesUnlocked(false);
}

void StoryDataInfo::ResetStory(std::function<void()> onComplete) {
    _storyDataHandler->ResetSeasonData(0, std::move(onComplete));
}

void StoryDataInfo::ResetSeason(std::function<void()> onComplete) {
    _storyDataHandler->ResetSeasonData(SeriesBefore(CurrentSeason()), std::move(onComplete));
}

void StoryDataInfo::ResetSeries(std::function<void()> onComplete) {
    // A complete story has no current series to reset, so its store goes back to the last one: 5
    // of 5 becomes 4.
    if (_storyDataHandler->Series() < TotalSeriesCount()) {
        _storyDataHandler->ResetSeriesData(std::move(onComplete));
    } else {
        _storyDataHandler->ResetSeasonData(TotalSeriesCount() - 1, std::move(onComplete));
    }
}

std::shared_ptr<AssetLoad<const ItemCollection>> StoryDataInfo::LoadItems() {
    return LoadItems(engine::Engine::Current().Service<engine::AssetLoader>());
}

std::shared_ptr<AssetLoad<const ItemCollection>> StoryDataInfo::LoadItems(
    engine::AssetLoader& loader) {
    if (_items->value) {
        return nullptr;
    }
    return StartLoadInto<const ItemCollection>(_items, itemsAsset.LoadAsync(loader),
                                               &ReadItemCollection);
}

void StoryDataInfo::ReleaseItems() {
    itemsAsset.ReleaseAsset();
}

}  // namespace talebound
