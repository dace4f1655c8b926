/*
 * Runs the database's own rules on a write, cheapest first: the size, then the path, then the JSON
 * itself. The first rule broken gives the refusal, and nullopt means the write may go on.
 */
#include "services/clouddb/WriteRules.h"

#include <algorithm>

#include "cloud/CloudCore.h"
#include "cloud/PathRules.h"
#include "cloud/TreeJson.h"

namespace services {

std::optional<Refusal> CheckWrite(const std::string& uid, const std::string& path, bool remove,
                                  const std::string& jsonText) {
    auto refusal = [](const cloud::ApiError& error) {
        return Refusal{cloud::ErrorCodeName(error.code), error.message};
    };
    // The same limit as the database's default.
    if (!remove && jsonText.size() > cloud::CloudOptions{}.maxValueBytes) {
        return Refusal{cloud::ErrorCodeName(cloud::ErrorCode::TooLarge),
                       "the value is larger than the limit"};
    }
    auto sub = cloud::OwnedSubpath(path, uid);
    if (!sub) {
        return refusal(sub.Error());
    }
    // A removal carries no value, so owning a well-formed path is enough.
    if (remove) {
        return std::nullopt;
    }
    // The two counts the users/uid prefix, and each slash in the subpath adds a segment:
    // users/U1/data/diamonds leaves "/data/diamonds", so the depth is 4.
    std::size_t depth =
        2 + static_cast<std::size_t>(std::count(sub.Value().begin(), sub.Value().end(), '/'));
    auto leaves = cloud::FlattenJson(jsonText, sub.Value(), depth);
    if (!leaves) {
        return refusal(leaves.Error());
    }
    return std::nullopt;
}

}  // namespace services
