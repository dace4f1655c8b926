#pragma once

#include <optional>

#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"

namespace Nivrel::Types {

// Pins one object to the world position it had when pinning began, whatever its parents do.
struct TransformPositionHandler {
    engine::Handle<engine::Node> fixedObject;
    bool fix = false;
    // Empty until pinning begins.
    std::optional<engine::Vec3> wordPosition;

    void Execute();
};

}  // namespace Nivrel::Types
