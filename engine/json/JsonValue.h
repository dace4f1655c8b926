#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Result.h"

namespace engine::json {

using Json = nlohmann::json;

// Parses a whole JSON text; the error says where (line and column) it stops being JSON.
Result<Json> Parse(std::string_view text);

// What a value is, as a message names it: "null", "a boolean", "a number", "a text", "a list",
// "an object".
std::string_view Describe(const Json& value);

// The value's JSON text as a message may quote it, cut short past `limit` characters.
std::string Excerpt(const Json& value, std::size_t limit = 80);

// True when the value nests deeper than `limit` lists and objects. Walks without recursion, so a
// hostile text cannot exhaust the stack here; check it before anything recursive touches a value.
bool NestsDeeperThan(const Json& root, int limit);

// The numbers of a list of between `min` and `max` numbers; nothing when it is not one.
std::optional<std::vector<float>> NumberList(const Json& value, std::size_t min, std::size_t max);

}  // namespace engine::json
