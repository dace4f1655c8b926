// A story info file through the reader the catalogue's entry loads use, then the series walk the
// menus and the preview page make on what it read.
#include "fuzz/FuzzEngine.h"
#include "game/story/catalogue/StoryInfoReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talebound;
    auto read = ReadStoryInfo(fuzz::Text(data, size), "stories/x/story.EN.json");
    if (!read.Ok()) {
        return 0;
    }
    const StoryDataInfo& info = *read.Value();
    for (const SeriesInfo* series : info.AllSeries()) {
        (void)series;
    }
    (void)info.TotalSeriesCount();
    (void)info.CurrentSeason();
    (void)info.SeriesNumber();
    (void)info.SeasonSeriesCount();
    (void)info.CompleteStory();
    return 0;
}
