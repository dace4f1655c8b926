/*
 * Adapts the renderer's TextLayout to the TextMeasurer interface and installs it in an engine.
 * Each measurement is forwarded to the shared layout, which must not be null because it is used
 * unchecked.
 */
#include "engine/ui/RenderTextMeasurer.h"

#include "engine/core/Engine.h"
#include "engine/ui/RenderTypes.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include "engine/render/TextLayout.h"
#pragma GCC diagnostic pop

namespace engine::ui {

RenderTextMeasurer::RenderTextMeasurer(std::shared_ptr<TextLayout> layout)
    : _layout(std::move(layout)) {}

float RenderTextMeasurer::Advance(std::string_view text, const TextStyle& style) {
    return _layout->Advance(text, style);
}

float RenderTextMeasurer::LineHeight(const TextStyle& style) {
    return _layout->LineHeight(style);
}

TextMetrics RenderTextMeasurer::Layout(std::string_view text, const TextStyle& style, float width) {
    // The laid-out text and the style's line height are combined into one TextMetrics.
    return TextMetrics::Of(*_layout->Layout(text, style, width), _layout->LineHeight(style));
}

void UseTextLayout(Engine& engine, std::shared_ptr<TextLayout> layout) {
    // The engine is given the measurer under its base type, TextMeasurer.
    engine.Provide<TextMeasurer>(std::make_unique<RenderTextMeasurer>(std::move(layout)));
}

}  // namespace engine::ui
