#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace services {

// Slash-separated database paths. Empty segments are dropped, so "a//b/" is "a/b".
struct DbPath {
    static std::vector<std::string> Split(std::string_view path);
    static std::string Join(const std::vector<std::string>& segments);
    static std::string Normal(std::string_view path) { return Join(Split(path)); }
    static std::string Child(std::string_view parent, std::string_view child);
    static std::string LastSegment(std::string_view path);
    // Whether `path` is `ancestor` or lies below it.
    static bool IsWithin(std::string_view path, std::string_view ancestor);
};

}  // namespace services
