/*
 * Turns paths from a command line into files to work on, and relates a file to the folder its
 * content address starts from. Paths are made absolute and canonical before they are compared, so
 * links and dot segments make no difference. A file system test that fails counts as a no.
 */
#include "tools/storyctl/ContentRoot.h"

#include <algorithm>

#include <fmt/format.h>

#include "tools/storyctl/ExitCode.h"

namespace storyctl {
namespace fs = std::filesystem;

fs::path FindContentRoot(const fs::path& file) {
    std::error_code error;
    fs::path folder = fs::weakly_canonical(fs::absolute(file, error), error).parent_path();
    for (fs::path at = folder; !at.empty(); at = at.parent_path()) {
        if (fs::is_regular_file(at / "localization.csv", error)) {
            return at;
        }
        // The parent of a file system root is the root itself, so without this stop the climb
        // would never end.
        if (at == at.parent_path()) {
            break;
        }
    }
    return folder;
}

std::string AddressUnder(const fs::path& root, const fs::path& file) {
    std::error_code error;
    fs::path full = fs::weakly_canonical(fs::absolute(file, error), error);
    fs::path relative = full.lexically_relative(fs::weakly_canonical(root, error));
    // Empty means the two paths share no root, as on different drives; a leading ".." means the
    // file lies outside.
    if (relative.empty() || *relative.begin() == "..") {
        return {};
    }
    return relative.generic_string();
}

std::vector<NamedFile> FilesNamed(const std::vector<std::string>& paths,
                                  const std::function<bool(const fs::path&)>& keep,
                                  std::ostream& err, bool& missing) {
    std::vector<NamedFile> files;
    for (const auto& path : paths) {
        std::error_code error;
        if (fs::is_directory(path, error)) {
            std::vector<std::string> found;
            for (const auto& entry : fs::recursive_directory_iterator(path, error)) {
                if (entry.is_regular_file() && keep(entry.path())) {
                    found.push_back(entry.path().string());
                }
            }
            // Directory iteration has no set order, so each folder's files are sorted; `paths`
            // keep the order they were given in.
            std::sort(found.begin(), found.end());
            for (auto& file : found) {
                files.push_back({std::move(file), false});
            }
        } else if (fs::is_regular_file(path, error)) {
            files.push_back({path, true});
        } else {
            ReportError(err, fmt::format("{}: no such file or folder", path));
            missing = true;
        }
    }
    return files;
}

}  // namespace storyctl
