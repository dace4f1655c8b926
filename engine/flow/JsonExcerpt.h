#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::flow {

// Internal to the runtime's loader.

// A value as a message may quote it: its JSON text, cut short when long.
inline std::string Excerpt(const nlohmann::json& value) {
    std::string text = value.dump();
    if (text.size() > 80) {
        text.resize(77);
        text += "...";
    }
    return text;
}

// True when the value nests deeper than `limit` arrays and objects. Walks without recursion, so
// a hostile text cannot exhaust the stack here; checked before anything recursive touches it.
inline bool NestsDeeperThan(const nlohmann::json& root, int limit) {
    std::vector<std::pair<const nlohmann::json*, int>> pending{{&root, 0}};
    while (!pending.empty()) {
        auto [value, depth] = pending.back();
        pending.pop_back();
        if (!value->is_structured()) {
            continue;
        }
        if (depth >= limit) {
            return true;
        }
        for (const auto& child : *value) {
            pending.emplace_back(&child, depth + 1);
        }
    }
    return false;
}

}  // namespace engine::flow
