#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace talebound {

// A loaded chapter: the text of its chapter file (docs/chapter-format.md), checked to be a
// chapter, ready to be loaded into a flowchart each time the chapter is opened.
struct ChapterAsset {
    std::string address;
    std::string text;
};

// Text that is not JSON, not an object or has no blocks is an error naming `address`.
engine::Result<std::shared_ptr<const ChapterAsset>> ReadChapterAsset(std::string_view text,
                                                                     std::string_view address);

}  // namespace talebound
