#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

// Checks, before anything is shown, that a content folder can be played from: it exists, is a
// folder, holds at least one file, and holds each of `required` (paths under it). The error says
// which of these fails and names the folder as given, so a mistyped `--content` is told at once
// instead of showing a black window.
Status CheckContentFolder(const std::filesystem::path& root,
                          const std::vector<std::string>& required = {});

}  // namespace engine
