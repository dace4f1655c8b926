#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/RectTransform.h"

namespace engine::ui {

// Applies a node entry's "rect" object (anchors, pivot, position, size, scale, offsets, stretch)
// to its rect transform. The first malformed or unknown field sets `error`, naming `where`.
void ApplyRectFields(const nlohmann::json& j, RectTransform& r, const std::string& where,
                     std::string& error);

}  // namespace engine::ui
