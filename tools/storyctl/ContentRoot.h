#pragma once

#include <filesystem>
#include <string>

namespace storyctl {

// The folder content addresses ("art/stories/x/cover.svg") are resolved under: the nearest
// folder at or above the file's own that holds the localisation table, localization.csv (the
// game's content root, assets/, holds it), else the file's own folder.
std::filesystem::path FindContentRoot(const std::filesystem::path& file);

// The file's address under `root` ("stories/x/chapters/s1e1.EN.json"), empty when it is not
// below it.
std::string AddressUnder(const std::filesystem::path& root, const std::filesystem::path& file);

}  // namespace storyctl
