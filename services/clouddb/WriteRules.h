#pragma once

#include <optional>
#include <string>

namespace services {

// Why the database would refuse a write: its error code name ("BAD_PATH", "TOO_LARGE", ...) and
// its message.
struct Refusal {
    std::string code;
    std::string message;
};

// Checks a write of account `uid` against the rules the database applies (the path lies in the
// account's tree, every segment and key is allowed, the value is JSON within the size and depth
// limits), so a write it would refuse is refused before it is recorded.
std::optional<Refusal> CheckWrite(const std::string& uid, const std::string& path, bool remove,
                                  const std::string& jsonText);

}  // namespace services
