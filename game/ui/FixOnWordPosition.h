#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "game/ui/TransformPositionHandler.h"

namespace Nivrel::Types {

// Runs every entry's pinning once per frame, in order.
class FixOnWordPosition : public engine::Component {
public:
    std::vector<TransformPositionHandler> fixedObjects;

protected:
    void Update() override {
        for (auto& entry : fixedObjects) {
            entry.Execute();
        }
    }
};

}  // namespace Nivrel::Types
