/*
 * Parses JSON text into nlohmann trees and answers the questions that checks and messages ask
 * about a tree. Parse turns the library's exceptions into an error result, and the remaining
 * functions only read the value they are given.
 */
#include "engine/json/JsonValue.h"

#include <utility>

#include <nlohmann/json.hpp>

namespace engine::json {

Result<Json> Parse(std::string_view text) {
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& error) {
        // The library's message names the line and column where parsing stopped.
        return Error{error.what()};
    } catch (const Json::exception& error) {
        // Valid JSON the library cannot hold, such as a number beyond a double (1e355).
        return Error{error.what()};
    }
}

std::string_view Describe(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::string:
            return "a text";
        case Json::value_t::array:
            return "a list";
        case Json::value_t::object:
            return "an object";
        default:
            return "a number";
    }
}

std::string Excerpt(const Json& value, std::size_t limit) {
    std::string text = value.dump();
    // With a limit of 10, a longer text keeps 7 characters plus the dots. A limit of 3 or less
    // leaves no room for content beside the dots, so the text stays whole.
    if (text.size() > limit && limit > 3) {
        text.resize(limit - 3);
        text += "...";
    }
    return text;
}

bool NestsDeeperThan(const Json& root, int limit) {
    std::vector<std::pair<const Json*, int>> pending{{&root, 0}};
    while (!pending.empty()) {
        auto [value, depth] = pending.back();
        pending.pop_back();
        if (!value->is_structured()) {
            continue;
        }
        // The root has depth 0 and scalars never count: with a limit of 1, [1] passes and [[1]]
        // does not.
        if (depth >= limit) {
            return true;
        }
        for (const auto& child : *value) {
            pending.emplace_back(&child, depth + 1);
        }
    }
    return false;
}

std::optional<std::vector<float>> NumberList(const Json& value, std::size_t min, std::size_t max) {
    if (!value.is_array() || value.size() < min || value.size() > max) {
        return std::nullopt;
    }
    std::vector<float> numbers;
    numbers.reserve(value.size());
    for (const auto& item : value) {
        // One item of another type rejects the whole list; no partial result is returned.
        if (!item.is_number()) {
            return std::nullopt;
        }
        numbers.push_back(item.get<float>());
    }
    return numbers;
}

}  // namespace engine::json
