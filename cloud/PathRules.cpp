/*
 * Checks data paths and confines them to one user's tree. OwnedSubpath relies on SplitPath, which
 * passes each segment through IsValidSegment, so a path is well formed before its owner is
 * compared.
 */
#include "cloud/PathRules.h"

namespace cloud {

bool IsValidSegment(std::string_view segment) {
    if (segment.empty() || segment.size() > kMaxSegmentBytes || segment == "." || segment == "..")
        return false;
    for (char c : segment) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

Outcome<std::vector<std::string>> SplitPath(std::string_view path) {
    std::vector<std::string> segments;
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        // At the last segment npos takes the rest. An empty path or a leading, trailing or doubled
        // slash yields an empty segment, which is refused.
        std::string_view segment =
            path.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (!IsValidSegment(segment))
            return MakeError(
                ErrorCode::BadPath,
                "path segments must be 1 to 128 characters of A-Z a-z 0-9 _ . - and not . or ..");
        segments.emplace_back(segment);
        if (segments.size() > kMaxDepth)
            return MakeError(ErrorCode::BadPath, "path is too deep");
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return segments;
}

Outcome<std::string> OwnedSubpath(std::string_view path, const std::string& uid) {
    auto segments = SplitPath(path);
    if (!segments)
        return segments.Error();
    const auto& s = segments.Value();
    // Whole segments are compared, so uid "u1" does not match "users/u10/a".
    if (s.size() < 2 || s[0] != "users" || s[1] != uid)
        return MakeError(ErrorCode::Forbidden,
                         "only paths under users/{your uid} may be read or written");
    // For uid "u1", "users/u1/a/b" gives "/a/b" and "users/u1" gives "".
    std::string sub;
    for (size_t i = 2; i < s.size(); ++i)
        sub += "/" + s[i];
    return sub;
}

}  // namespace cloud
