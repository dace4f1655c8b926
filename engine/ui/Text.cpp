#include "engine/ui/Text.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/ui/Gradient.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RenderTextMeasurer.h"
#include "engine/ui/RenderTypes.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include "engine/render/TextLayout.h"
#pragma GCC diagnostic pop

namespace engine::ui {

TextMeasurer& Text::Measurer() {
    if (auto* engine = Engine::CurrentOrNull()) {
        if (auto* m = engine->Find<TextMeasurer>()) {
            return *m;
        }
        // Nobody said which layout to measure with: the renderer's layout code with fonts of its
        // own, for as long as the engine lives, so measured lines are the drawn ones.
        return engine->Provide<TextMeasurer>(
            std::make_unique<RenderTextMeasurer>(std::make_shared<TextLayout>()));
    }
    static ApproxTextMeasurer approx;
    return approx;
}

TextMetrics Text::Measure(float width) const {
    if (width < 0) {
        // In the node's own units: a scaled text breaks its lines as it does unscaled.
        width = NodePtr() != nullptr ? LocalSize(GetNode()).x : 0;
    }
    TextMeasurer& measurer = Measurer();
    const TextStyle& a = _cache.style;
    bool same = _cache.valid && _cache.measurer == &measurer && _cache.width == width &&
                _cache.text == text && a.font == style.font && a.size == style.size &&
                a.wrap == style.wrap && a.bold == style.bold && a.italic == style.italic &&
                a.richText == style.richText && a.lineSpacing == style.lineSpacing;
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
    // The rectangle arrives scaled; the letters scale with it (a punched counter grows).
    s.size *= std::abs(state.scale.y);
    // Texts cannot be shaded; a gradient on one gives it the gradient's middle colour.
    if (auto* g = GetNode().GetComponent<Gradient>(); g != nullptr && g->Enabled()) {
        Color mid = (g->color1 + g->color2) * 0.5f;
        s.color = {s.color.r * mid.r, s.color.g * mid.g, s.color.b * mid.b, s.color.a * mid.a};
    }
    if (s.color.a <= 0) {
        return;
    }
    list.AddText(rect, text, std::move(s));
}

}  // namespace engine::ui
