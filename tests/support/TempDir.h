#pragma once

#include <filesystem>

namespace testing_support {

// A fresh directory under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return _path; }
    std::filesystem::path operator/(const std::filesystem::path& child) const {
        return _path / child;
    }

private:
    std::filesystem::path _path;
};

// The source tree, for tests that read the project's own assets.
std::filesystem::path SourceDir();

}  // namespace testing_support
