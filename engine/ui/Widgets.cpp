/*
 * Turns images and texts into draw commands and runs the button's press and tint logic. The
 * Populate methods first work out the effective colour and add nothing when it is fully
 * transparent; an enabled Gradient on the same node then changes how that colour is applied.
 * Buttons don't draw: they write a tint into their target graphic, and they react only while no
 * enabled CanvasGroup on their node or above it forbids interaction.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Gradient.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine::ui {

void Gradient::SetAngle(float degrees) {
    _angle = degrees;
    // The sign is dropped and half turns fold together, so -200 becomes 20 and is horizontal,
    // while 90 is vertical. Exactly 45 and 135 count as vertical.
    float a = std::fmod(std::fabs(degrees), 180.0f);
    direction = (a < 45 || a > 135) ? Direction::Horizontal : Direction::Vertical;
}

void Image::Populate(DrawList& list, Rect rect, const DrawState& state) {
    Color c = EffectiveColor(state.alpha);
    if (c.a <= 0) {
        return;
    }
    // A cut-out needs a mask in the draw state; without one the image is drawn by the normal paths
    // below. The mask's own sprite is optional, but its world rectangle is always passed on.
    if (cutOut && state.mask != nullptr) {
        DrawCommand cmd;
        cmd.kind = DrawCommand::Kind::CutOut;
        cmd.rect = rect;
        cmd.color = c;
        cmd.image = sprite;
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
        // Shrinking the rectangle does the filling here: a width of 200 at 0.25 leaves 50, and a
        // fill of 0 draws nothing. A sprite instead carries its fill settings in the command.
        if (fillMethod == FillMethod::Horizontal) {
            rect.width *= fill;
        } else if (fillMethod == FillMethod::Vertical) {
            rect.height *= fill;
        }
        if (rect.width <= 0 || rect.height <= 0) {
            return;
        }
        if (auto* g = GetNode().GetComponent<Gradient>(); g != nullptr && g->Enabled()) {
            // Multiplying by the effective colour keeps the image's tint and inherited alpha in
            // force on both ends of the gradient.
            auto shade = [&](Color k) {
                return Color{k.r * c.r, k.g * c.g, k.b * c.b, k.a * c.a};
            };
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
    list.Add(std::move(cmd));
}

TextMeasurer& Text::Measurer() {
    if (auto* engine = Engine::CurrentOrNull()) {
        if (auto* m = engine->Find<TextMeasurer>()) {
            return *m;
        }
    }
    static ApproxTextMeasurer approx;
    return approx;
}

TextMetrics Text::Measure(float width) const {
    // A negative width asks for the node's own width, or 0 when the text has no node.
    if (width < 0) {
        width = NodePtr() != nullptr ? GetNode().WorldRect().width : 0;
    }
    TextMeasurer& measurer = Measurer();
    const TextStyle& a = _cache.style;
    // Layout runs again only when one of these inputs changes. The colour is left out because it
    // is not compared as a layout input; a new style field that affects layout must be added here,
    // or stale metrics are returned.
    bool same = _cache.valid && _cache.measurer == &measurer && _cache.width == width && _cache.text == text &&
                a.font == style.font && a.size == style.size && a.wrap == style.wrap && a.bold == style.bold &&
                a.italic == style.italic && a.richText == style.richText && a.lineSpacing == style.lineSpacing;
    if (!same) {
        _cache = {true, text, style, width, &measurer, measurer.Layout(text, style, width)};
    }
    return _cache.metrics;
}

void Text::Populate(DrawList& list, Rect rect, const DrawState& state) {
    if (text.empty()) {
        return;
    }
    TextStyle s = style;
    s.color = EffectiveColor(state.alpha);
    // Texts cannot be shaded; a gradient on one gives it the gradient's middle colour.
    if (auto* g = GetNode().GetComponent<Gradient>(); g != nullptr && g->Enabled()) {
        // Averaging includes alpha: a gradient from alpha 1 to alpha 0 halves the text's alpha.
        Color mid = (g->color1 + g->color2) * 0.5f;
        s.color = {s.color.r * mid.r, s.color.g * mid.g, s.color.b * mid.b, s.color.a * mid.a};
    }
    // Tested after the gradient, since that can bring the alpha down to zero as well.
    if (s.color.a <= 0) {
        return;
    }
    list.AddText(rect, text, std::move(s));
}

// Walks from the node up to the root; one enabled group that is not interactable is enough to
// refuse, and no group nearer the node can override it.
bool GroupsAllowInteraction(const Node& node) {
    for (const Node* n = &node; n != nullptr; n = n->Parent()) {
        for (auto& c : n->Components()) {
            if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g != nullptr && g->Enabled() && !g->interactable) {
                return false;
            }
        }
    }
    return true;
}

bool Button::IsInteractable() const { return interactable && GroupsAllowInteraction(GetNode()); }

// An explicitly set graphic wins; otherwise the one on the button's own node is used, which may be
// null.
Graphic* Button::Target() const {
    if (auto* g = targetGraphic.Get()) {
        return g;
    }
    return GetNode().GetComponent<Graphic>();
}

void Button::Press() {
    if (IsActiveAndEnabled() && IsInteractable()) {
        OnClick.Raise();
    }
}

// A press on a button that is not interactable is not recorded. Calling LateUpdate directly
// changes the tint at once instead of at the next frame's update.
void Button::OnPointerDown(PointerEventData&) {
    _pressed = IsInteractable();
    LateUpdate();
}

void Button::OnPointerUp(PointerEventData&) {
    _pressed = false;
    LateUpdate();
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::LateUpdate() {
    if (auto* g = Target()) {
        // Disabled takes precedence over pressed, so a button blocked while held shows the
        // disabled colour.
        g->tint = !IsInteractable() ? disabledColor : (_pressed ? pressedColor : normalColor);
    }
}

// Without this, a button disabled while held would still count as pressed when enabled again.
void Button::OnDisable() { _pressed = false; }

}  // namespace engine::ui
