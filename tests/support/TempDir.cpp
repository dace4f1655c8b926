/*
 * Makes and removes temporary directories for tests, and finds the source tree, where the
 * environment variable wins over the path compiled in.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace testing_support {

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "talebound-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real name.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary directory");
    }
    _path = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(_path, ec);
}

std::filesystem::path SourceDir() {
    if (const char* dir = std::getenv("TB_SOURCE_DIR")) {
        return dir;
    }
    return TB_DEFAULT_SOURCE_DIR;
}

}  // namespace testing_support
