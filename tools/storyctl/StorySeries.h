#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace storyctl {

// The story a chapter belongs to, as a story info under {root}/stories/{storyID}/ lists it: its
// chapters in series order (every season's, one after the other), by content address.
struct StorySeries {
    std::string storyInfo;  // the story info's address
    std::vector<std::string> chapters;
    // The chapter's place in `chapters`.
    size_t index = 0;
};

// The first story info (by file name) of the chapter's story folder that lists it; none when the
// chapter is not under stories/ or no story info lists it.
std::optional<StorySeries> SeriesOf(const std::filesystem::path& root,
                                    const std::string& chapterAddress);

}  // namespace storyctl
