#include "tools/storyctl/ContentRoot.h"

namespace storyctl {
namespace fs = std::filesystem;

fs::path FindContentRoot(const fs::path& file) {
    std::error_code error;
    fs::path folder = fs::weakly_canonical(fs::absolute(file, error), error).parent_path();
    for (fs::path at = folder; !at.empty(); at = at.parent_path()) {
        if (fs::is_regular_file(at / "localization.csv", error)) {
            return at;
        }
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
    if (relative.empty() || *relative.begin() == "..") {
        return {};
    }
    return relative.generic_string();
}

}  // namespace storyctl
