#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ui/FieldReader.h"

namespace engine::ui {

// A reference field waiting for the whole prefab tree: the node at `path` is handed to `resolve`,
// which says whether it has what the field needs.
struct PendingReference {
    std::string where;
    std::string path;
    std::function<bool(Node&)> resolve;
};

// What a FieldReader reads from: one component entry, where it is (for errors), the build's first
// error and its pending references, and the fields read so far.
class FieldReader::Impl {
public:
    Impl(const nlohmann::json& object, std::string where, std::string& error,
         std::vector<PendingReference>& pending)
        : object(object), where(std::move(where)), error(error), pending(pending) {}

    // The field, marked as read; null when absent.
    const nlohmann::json* Get(std::string_view name) {
        auto it = object.find(std::string(name));
        if (it == object.end())
            return nullptr;
        read.insert(std::string(name));
        return &*it;
    }
    void Fail(std::string_view field, std::string_view message);

    const nlohmann::json& object;
    std::string where;
    std::string& error;
    std::vector<PendingReference>& pending;
    std::set<std::string> read;
};

}  // namespace engine::ui
