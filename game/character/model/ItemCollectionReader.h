#pragma once

#include <memory>
#include <string_view>

#include "engine/core/Result.h"
#include "game/character/model/ItemCollection.h"

namespace talebound {

// Reads an item collection file (docs/item-collection-format.md). Anything that does not follow
// the format is an error naming `sourceName` and the place in the file.
engine::Result<std::shared_ptr<const ItemCollection>> ReadItemCollection(
    std::string_view text, std::string_view sourceName);

}  // namespace talebound
