/*
 * Holds a node at the world position read on the first Execute with fix set; clearing fix forgets
 * it, so the next pinning reads afresh.
 */
#include "game/ui/TransformPositionHandler.h"

namespace Nivrel::Types {

void TransformPositionHandler::Execute() {
    if (!fix) {
        wordPosition.reset();
        return;
    }
    engine::Node* node = fixedObject.Get();
    if (node == nullptr) {
        return;
    }
    if (!wordPosition) {
        engine::Vec2 p = node->WorldPosition();
        wordPosition = engine::Vec3{p.x, p.y, 0};
    }
    node->SetWorldPosition({wordPosition->x, wordPosition->y});
}

}  // namespace Nivrel::Types
