#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/RenderTypes.h"

namespace engine::ui {

// What the tree walk knows when a graphic draws itself.
struct DrawState {
    float alpha = 1;        // product of the canvas groups above, and the graphic's own
    Rect clip{0, 0, 0, 0};  // current clip rectangle on the canvas
    bool clipped = false;
    const Node* mask = nullptr;  // nearest ancestor Mask, for cut-out images
    Vec2 scale{1, 1};  // how much the node is scaled on the canvas, its own scale included
};

// A component that draws into the frame's draw list and can take taps.
class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    // A second colour that buttons multiply in for their pressed and disabled looks.
    Color tint = Color::White();
    Color EffectiveColor(float alpha) const {
        return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a * alpha};
    }

    // Adds this graphic's drawing for its node's rectangle on the canvas.
    virtual void Populate(DrawList& list, Rect rect, const DrawState& state) = 0;
};

}  // namespace engine::ui
