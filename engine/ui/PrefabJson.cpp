/*
 * Helpers for checking prefab JSON: one words a value's kind for error messages, the other reads a
 * bounded list of numbers.
 */
#include "engine/ui/PrefabJson.h"

#include <nlohmann/json.hpp>

namespace engine::ui {

std::string DescribeJson(const nlohmann::json& j) {
    using Type = nlohmann::json::value_t;
    switch (j.type()) {
        case Type::null:
            return "null";
        case Type::boolean:
            return "a boolean";
        case Type::string:
            return "a text";
        case Type::array:
            return "a list";
        case Type::object:
            return "an object";
        // Signed, unsigned and floating-point numbers are separate kinds in the library and share
        // this answer.
        default:
            return "a number";
    }
}

bool ReadNumbers(const nlohmann::json& j, std::size_t min, std::size_t max,
                 std::vector<float>& out) {
    if (!j.is_array() || j.size() < min || j.size() > max)
        return false;
    for (const auto& v : j) {
        if (!v.is_number())
            return false;
        // Values are appended and out is never cleared, so the caller should pass an empty vector.
        out.push_back(v.get<float>());
    }
    return true;
}

}  // namespace engine::ui
