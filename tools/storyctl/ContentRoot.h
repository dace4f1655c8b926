#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace storyctl {

// The folder content addresses ("art/stories/x/cover.svg") are resolved under: the nearest
// folder at or above the file's own that holds the localisation table, localization.csv (the
// game's content root, assets/, holds it), else the file's own folder.
std::filesystem::path FindContentRoot(const std::filesystem::path& file);

// The file's address under `root` ("stories/x/chapters/s1e1.EN.json"), empty when it is not
// below it.
std::string AddressUnder(const std::filesystem::path& root, const std::filesystem::path& file);

// A file a command line names, or one found under a folder it names.
struct NamedFile {
    std::string path;
    bool named = false;  // named on the command line rather than found in a folder
};

// The files `paths` name: a file as given, and every file under a folder that `keep` accepts, in
// name order. A path that is neither is reported on `err` and sets `missing`.
std::vector<NamedFile> FilesNamed(const std::vector<std::string>& paths,
                                  const std::function<bool(const std::filesystem::path&)>& keep,
                                  std::ostream& err, bool& missing);

}  // namespace storyctl
