#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Result.h"

namespace engine::ui {

// Reads prefab files under the current engine's content folder (the working folder without one).
// A path must be relative and free of "..", so that a prefab cannot name a file outside it.
class PrefabFile {
public:
    static Result<std::string> ReadText(std::string_view path);
    static Result<nlohmann::json> ReadJson(std::string_view path);
};

}  // namespace engine::ui
