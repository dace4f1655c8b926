/*
 * Converts between JSON text and the flat list of leaves a tree is stored as. FlattenJson measures
 * bracket depth on the raw text, parses it, then lets Flatten walk the value recursively;
 * AssembleJson goes the other way, placing each leaf below the path into a fresh object. The round
 * trip is not exact: nulls and empty objects leave no leaf, so they do not come back.
 */
#include "cloud/TreeJson.h"

#include "cloud/PathRules.h"

#include <nlohmann/json.hpp>

namespace cloud {
namespace {

using nlohmann::json;

// Deepest bracket nesting of a JSON text, not counting brackets inside strings; checked before
// parsing so a hostile body cannot make the parser or our recursion run deep.
std::size_t NestingDepth(std::string_view text) {
    std::size_t depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // A backslash covers just the one character after it, so a string ending in two
            // backslashes is still closed by its quote.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == '}' || c == ']') && depth > 0) {
            // The depth > 0 test keeps stray closing brackets from wrapping the unsigned count;
            // the parser rejects such text later.
            --depth;
        }
    }
    return deepest;
}

// {"a":{"b":1},"c":null} at "/data" adds one leaf, "/data/a/b" with "1". On an error `out` may
// already hold some leaves, which FlattenJson drops.
std::optional<ApiError> Flatten(const json& value, const std::string& path, std::size_t depth,
                                std::vector<Leaf>& out) {
    if (value.is_null())
        return std::nullopt;
    if (!value.is_object()) {
        out.push_back({path, value.dump()});
        return std::nullopt;
    }
    // An empty object adds no leaf, so it is accepted even at the depth limit.
    if (!value.empty() && depth + 1 > kMaxDepth)
        return MakeError(ErrorCode::BadPath, "value is nested too deep");
    for (const auto& [key, member] : value.items()) {
        if (!IsValidSegment(key))
            return MakeError(ErrorCode::BadPath,
                             "object keys must be valid path segments (A-Z a-z 0-9 _ . -)");
        std::string child = path;
        child += '/';
        child += key;
        if (auto error = Flatten(member, child, depth + 1, out))
            return error;
    }
    return std::nullopt;
}

}  // namespace

Outcome<std::vector<Leaf>> FlattenJson(std::string_view jsonText, const std::string& path,
                                       std::size_t depth) {
    if (NestingDepth(jsonText) > kMaxDepth)
        return MakeError(ErrorCode::BadJson, "JSON is nested too deep");
    json value;
    try {
        // parse_error derives from json::exception, so its handler must come first; a number such
        // as 1e999 lands in the second one.
        value = json::parse(jsonText);
    } catch (const json::parse_error& e) {
        // The library's text quotes the input, which may not even be UTF-8: say only where.
        return MakeError(ErrorCode::BadJson,
                         "malformed JSON near byte " + std::to_string(e.byte) + " (or not UTF-8)");
    } catch (const json::exception&) {
        return MakeError(ErrorCode::BadJson, "a number in the JSON is out of range");
    }
    std::vector<Leaf> leaves;
    if (auto error = Flatten(value, path, depth, leaves))
        return *error;
    return leaves;
}

std::string AssembleJson(const std::string& path, const std::vector<Leaf>& leaves) {
    json root;  // null until something lands in it
    for (const auto& leaf : leaves) {
        json value = json::parse(leaf.json, nullptr, false);
        if (leaf.path == path)
            return leaf.json;
        // The length test comes first so that the index path.size() stays in bounds. The slash
        // test tells "/a/b" from "/ab" when the path is "/a".
        if (leaf.path.size() <= path.size() + 1 || leaf.path.compare(0, path.size(), path) != 0 ||
            leaf.path[path.size()] != '/')
            continue;  // a leaf above the path: nothing can be below a scalar
        json* node = &root;
        // For path "/data" and leaf "/data/a/b" the walk starts at index 6 and takes the keys "a"
        // and "b".
        size_t start = path.size() + 1;
        while (true) {
            size_t slash = leaf.path.find('/', start);
            std::string key =
                leaf.path.substr(start, slash == std::string::npos ? slash : slash - start);
            // Indexing a scalar by key would throw, so the node is made an object first. A new
            // member starts as null and either becomes an object in the next round or receives the
            // leaf's value.
            if (!node->is_object())
                *node = json::object();
            node = &(*node)[key];
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
        *node = std::move(value);
    }
    return root.dump();
}

}  // namespace cloud
