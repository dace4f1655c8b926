/*
 * Finds the story that lists a chapter. The second part of the chapter's address names the story
 * folder, whose JSON files are tried in name order until one reads as a story info and contains
 * that address.
 */
#include "tools/storyctl/StorySeries.h"

#include <algorithm>

#include "game/story/catalogue/StoryDataInfo.h"
#include "game/story/catalogue/StoryInfoReader.h"
#include "tools/storyctl/ContentLint.h"
#include "tools/storyctl/ContentRoot.h"
#include "tools/storyctl/TextFile.h"

namespace storyctl {
namespace fs = std::filesystem;

std::optional<StorySeries> SeriesOf(const fs::path& root, const std::string& chapterAddress) {
    fs::path address(chapterAddress);
    auto part = address.begin();
    // Leaves `part` on the second element: for stories/a/b.json that is a, the folder searched
    // below.
    if (address.empty() || *part != "stories" || ++part == address.end()) {
        return std::nullopt;
    }
    std::error_code error;
    std::vector<fs::path> infos;
    // With the error code, a missing folder gives an empty range instead of an exception, and the
    // search ends with none.
    for (const auto& entry : fs::directory_iterator(root / "stories" / *part, error)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") {
            infos.push_back(entry.path());
        }
    }
    // Directory order is unspecified; sorting makes the same story info win each time.
    std::sort(infos.begin(), infos.end());
    for (const auto& infoFile : infos) {
        auto text = ReadTextFile(infoFile);
        if (!text || ClassifyContent(infoFile, *text) != ContentKind::StoryInfo) {
            continue;
        }
        auto info = talebound::ReadStoryInfo(*text, infoFile.string());
        if (!info) {
            continue;  // linting the story info itself reports it
        }
        StorySeries series;
        series.storyInfo = AddressUnder(root, infoFile);
        for (const auto* chapter : info.Value()->AllSeries()) {
            series.chapters.push_back(chapter->storyPrefabAsset.Address());
        }
        auto found = std::find(series.chapters.begin(), series.chapters.end(), chapterAddress);
        if (found != series.chapters.end()) {
            series.index = static_cast<size_t>(found - series.chapters.begin());
            return series;
        }
    }
    return std::nullopt;
}

}  // namespace storyctl
