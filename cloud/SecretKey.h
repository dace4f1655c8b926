#pragma once

#include "cloud/CloudCore.h"

#include <filesystem>
#include <string>

namespace cloud {

// The token signing key. An existing file is read as it stands (at least 32 bytes); a missing file
// is created with mode 0600 and 32 random bytes in hex when `create` is set.
Outcome<std::string> LoadSecretKey(const std::filesystem::path& file, bool create);

}  // namespace cloud
