/*
 * Tests a content folder with filesystem calls that report through an error_code instead of
 * throwing, going from the folder itself to the listed paths and returning at the first stage that
 * fails.
 */
#include "engine/assets/ContentFolder.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <system_error>

namespace engine {

Status CheckContentFolder(const std::filesystem::path& root,
                          const std::vector<std::string>& required) {
    std::error_code ec;
    auto status = std::filesystem::status(root, ec);
    if (ec || !std::filesystem::exists(status))
        return Error{fmt::format("the content folder {} does not exist", root.string())};
    if (!std::filesystem::is_directory(status))
        return Error{fmt::format("the content folder {} is not a folder", root.string())};
    bool hasFile = false;
    std::filesystem::recursive_directory_iterator it(
        root, std::filesystem::directory_options::skip_permission_denied, ec);
    // Stops at the first regular file, so a large folder costs little; a tree of nothing but empty
    // folders counts as empty.
    for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec)) {
            hasFile = true;
            break;
        }
    }
    if (ec)
        return Error{
            fmt::format("the content folder {} cannot be read: {}", root.string(), ec.message())};
    if (!hasFile)
        return Error{fmt::format("the content folder {} is empty: it holds no content to play",
                                 root.string())};
    // Gathers the whole list before failing, so one run names them all: with a.ogg and b.ogg
    // absent the message ends in "lacks a.ogg, b.ogg". A path that cannot be examined counts as
    // missing too.
    std::vector<std::string> missing;
    for (const auto& path : required) {
        if (!std::filesystem::is_regular_file(root / path, ec))
            missing.push_back(path);
    }
    if (!missing.empty())
        return Error{
            fmt::format("the content folder {} lacks {}", root.string(), fmt::join(missing, ", "))};
    return Status::Success();
}

}  // namespace engine
