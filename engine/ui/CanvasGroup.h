#pragma once

#include "engine/core/Component.h"

namespace engine::ui {

// Fades a whole subtree (alphas multiply down the tree) and switches its taps and buttons.
class CanvasGroup final : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    // When false, nothing in the subtree takes taps: they fall through to what lies below.
    bool blocksRaycasts = true;
};

}  // namespace engine::ui
