#pragma once

#include "cloud/Store.h"

#include <string>
#include <string_view>
#include <vector>

namespace cloud {

// Turns a JSON value written at `path` (below users/{uid}, `depth` segments deep in all) into
// leaves: objects become their members' paths, nulls and empty objects vanish, scalars and arrays
// are leaves. BadJson when the text does not parse, BadPath when a key is not a valid segment or
// the tree grows deeper than the path limit.
Outcome<std::vector<Leaf>> FlattenJson(std::string_view jsonText, const std::string& path,
                                       std::size_t depth);

// Rebuilds the JSON text at `path` from what Store::ReadSubtree gave; "null" when nothing is there.
std::string AssembleJson(const std::string& path, const std::vector<Leaf>& leaves);

}  // namespace cloud
