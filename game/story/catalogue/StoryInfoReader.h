#pragma once

#include <memory>
#include <string_view>

#include "engine/core/Result.h"
#include "game/story/catalogue/StoryDataInfo.h"

namespace talebound {

// Reads a story info file (docs/story-info-format.md). Anything that does not follow the format is
// an error naming `address` and the place in the file.
engine::Result<std::shared_ptr<StoryDataInfo>> ReadStoryInfo(std::string_view text,
                                                             std::string_view address);

}  // namespace talebound
