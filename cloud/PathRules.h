#pragma once

#include "cloud/CloudCore.h"

#include <string>
#include <string_view>
#include <vector>

namespace cloud {

// Limits on what a data path may look like. A segment is 1 to kMaxSegmentBytes of
// [A-Za-z0-9_.-], never "." or ".."; a path, with the keys of a written value, has at most
// kMaxDepth segments.
inline constexpr std::size_t kMaxSegmentBytes = 128;
inline constexpr std::size_t kMaxDepth = 32;

bool IsValidSegment(std::string_view segment);

// Splits "users/{uid}/a/b" into its segments; BadPath when a segment breaks the rules.
Outcome<std::vector<std::string>> SplitPath(std::string_view path);

// The path below users/{uid} ("/a/b"; "" for the user's root), or Forbidden when the path does not
// lie in that user's tree.
Outcome<std::string> OwnedSubpath(std::string_view path, const std::string& uid);

}  // namespace cloud
