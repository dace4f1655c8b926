/*
 * Makes at most one addition to the draw list per call, trying the cases in order: nothing when
 * transparent, a cut-out under a mask, a plain or gradient rectangle without a sprite, and
 * otherwise a picture. The colour is worked out first, with tint and group alpha in it, and each
 * case starts from it. A rectangle is filled by shrinking it here, while a picture's fill travels
 * in the command.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/ui/Gradient.h"

namespace engine::ui {

void Image::Populate(DrawList& list, Rect rect, const DrawState& state) {
    Color c = EffectiveColor(state.alpha);
    if (c.a <= 0) {
        return;
    }
    if (cutOut && state.mask != nullptr) {
        DrawCommand cmd;
        cmd.kind = DrawCommand::Kind::CutOut;
        cmd.rect = rect;
        cmd.color = c;
        cmd.image = sprite;
        // The mask's rectangle is passed on even when its node has no Image; the command's mask
        // picture then keeps its default.
        if (auto* maskImage = state.mask->GetComponent<Image>()) {
            cmd.mask = maskImage->sprite;
        }
        cmd.maskRect = state.mask->WorldRect();
        list.Add(std::move(cmd));
        return;
    }
    if (sprite.empty()) {
        // A plain rectangle fills from its left (or bottom) edge, as progress bars expect.
        float fill = std::clamp(fillAmount, 0.0f, 1.0f);
        if (fillMethod == FillMethod::Horizontal) {
            rect.width *= fill;
        } else if (fillMethod == FillMethod::Vertical) {
            rect.height *= fill;
        }
        if (rect.width <= 0 || rect.height <= 0) {
            return;
        }
        if (auto* g = GetNode().GetComponent<Gradient>(); g != nullptr && g->Enabled()) {
            // Both gradient colours are multiplied by the image's own, so tint and alpha still
            // reach a shaded rectangle.
            auto shade = [&](Color k) { return Color{k.r * c.r, k.g * c.g, k.b * c.b, k.a * c.a}; };
            bool horizontal = g->direction == Gradient::Direction::Horizontal;
            // The draw list shades from bottom (or left) to top (or right).
            Color from = horizontal ? shade(g->color1) : shade(g->color2);
            Color to = horizontal ? shade(g->color2) : shade(g->color1);
            DrawCommand cmd;
            cmd.kind = DrawCommand::Kind::Gradient;
            cmd.rect = rect;
            cmd.color = from;
            cmd.color2 = to;
            cmd.horizontal = horizontal;
            list.Add(std::move(cmd));
            return;
        }
        list.AddRect(rect, c);
        return;
    }
    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::Image;
    cmd.rect = rect;
    cmd.color = c;
    cmd.image = sprite;
    cmd.fillAmount = fillAmount;
    cmd.fillMethod = fillMethod;
    cmd.preserveAspect = preserveAspect;
    cmd.sliced = imageType == ImageType::Sliced;
    cmd.border = border;
    cmd.borderScale = borderScale;
    list.Add(std::move(cmd));
}

}  // namespace engine::ui
