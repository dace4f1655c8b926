#pragma once

#include <memory>

#include "engine/render/TextLayout.h"
#include "engine/ui/TextMeasure.h"

namespace engine {

// Measures UI texts with the renderer's own line breaking, so a text widget's line count and
// height are those of what is drawn.
class FontTextMeasurer final : public ui::TextMeasurer {
public:
    explicit FontTextMeasurer(std::shared_ptr<TextLayout> layout) : _layout(std::move(layout)) {}

    ui::TextMetrics Layout(std::string_view text, const TextStyle& style, float width) override;
    float Advance(std::string_view text, const TextStyle& style) override { return _layout->Advance(text, style); }
    float LineHeight(const TextStyle& style) override { return _layout->LineHeight(style); }

private:
    std::shared_ptr<TextLayout> _layout;
};

}  // namespace engine
