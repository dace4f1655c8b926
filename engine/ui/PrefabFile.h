#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Node.h"
#include "engine/core/Result.h"

namespace engine::ui {

// Reads prefab files under a content folder. A path must be relative and free of "..", so that a
// prefab cannot name a file outside it.
class PrefabFile {
public:
    static Result<std::string> ReadText(const std::filesystem::path& contentRoot,
                                        std::string_view path);
    static Result<nlohmann::json> ReadJson(const std::filesystem::path& contentRoot,
                                           std::string_view path);
    // The content folder of the engine a node belongs to (of the current engine for a node of
    // none; the working folder without any engine).
    static std::filesystem::path ContentRootFor(const Node* node);
};

}  // namespace engine::ui
