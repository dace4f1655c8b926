/*
 * Brings database paths to one spelling by cutting them at slashes and joining the non-empty
 * pieces. Child() and LastSegment() go through Split() and so accept stray slashes, but IsWithin()
 * compares the text as it is and needs both paths in normal form.
 */
#include "services/clouddb/DbPath.h"

namespace services {

std::vector<std::string> DbPath::Split(std::string_view path) {
    std::vector<std::string> segments;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        // In "a//b" the pass starting at 2 finds an empty piece and skips it, leaving "a" and "b".
        if (end > start) {
            segments.emplace_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return segments;
}

std::string DbPath::Join(const std::vector<std::string>& segments) {
    std::string path;
    for (const auto& segment : segments) {
        if (!path.empty()) {
            path += '/';
        }
        path += segment;
    }
    return path;
}

std::string DbPath::Child(std::string_view parent, std::string_view child) {
    auto segments = Split(parent);
    for (auto& segment : Split(child)) {
        segments.push_back(std::move(segment));
    }
    return Join(segments);
}

std::string DbPath::LastSegment(std::string_view path) {
    auto segments = Split(path);
    return segments.empty() ? std::string() : segments.back();
}

bool DbPath::IsWithin(std::string_view path, std::string_view ancestor) {
    if (ancestor.empty()) {
        return true;
    }
    if (path.size() < ancestor.size() || path.substr(0, ancestor.size()) != ancestor) {
        return false;
    }
    // The prefix must end at a segment border: "a/b" is within "a", but "ab" is not.
    return path.size() == ancestor.size() || path[ancestor.size()] == '/';
}

}  // namespace services
