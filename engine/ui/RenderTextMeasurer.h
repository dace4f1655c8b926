#pragma once

#include <memory>

#include "engine/ui/TextMeasure.h"

namespace engine {
class Engine;
class TextLayout;
}  // namespace engine

namespace engine::ui {

// Measures texts with the renderer's own text layout (SDL2_ttf fonts through fontconfig), so a
// text widget's line count and line height are those of the drawn text.
class RenderTextMeasurer final : public TextMeasurer {
public:
    explicit RenderTextMeasurer(std::shared_ptr<TextLayout> layout);

    float Advance(std::string_view text, const TextStyle& style) override;
    float LineHeight(const TextStyle& style) override;
    TextMetrics Layout(std::string_view text, const TextStyle& style, float width) override;

private:
    std::shared_ptr<TextLayout> _layout;
};

// Makes every text widget of the engine measure with this layout (the renderer's).
void UseTextLayout(Engine& engine, std::shared_ptr<TextLayout> layout);

}  // namespace engine::ui
