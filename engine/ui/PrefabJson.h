#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine::ui {

// What kind of JSON value this is, for error messages: "a text", "a list"...
std::string DescribeJson(const nlohmann::json& j);

// Reads a list of `min` to `max` numbers; false (with `out` in any state) when it is not one.
bool ReadNumbers(const nlohmann::json& j, std::size_t min, std::size_t max,
                 std::vector<float>& out);

}  // namespace engine::ui
