#pragma once

#include <vector>

#include "game/story/catalogue/SeriesInfo.h"

namespace talebound {

// One season of a story: its series in reading order.
struct Season {
    std::vector<SeriesInfo> seriesInfo;

    const std::vector<SeriesInfo>& Series() const { return seriesInfo; }
    std::vector<SeriesInfo>& Series() { return seriesInfo; }
    int SeriesCount() const { return static_cast<int>(seriesInfo.size()); }
};

}  // namespace talebound
