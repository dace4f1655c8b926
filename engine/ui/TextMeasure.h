#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/RenderTypes.h"

namespace engine {
struct LaidOutText;
}

namespace engine::ui {

struct TextMetrics;

// Font metrics the UI measures texts with. The renderer provides a real one (fonts through
// SDL2_ttf); the approximate one below serves where no font can be opened. Whatever the measurer,
// lines are broken by the engine's one line layout (engine/render/LineLayout.h), which asks the
// measurer for widths and line heights.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Lays a text out in a width (LayoutText). A measurer that keeps its own laid-out texts (the
    // renderer's cache) overrides it; it must give what LayoutText gives for its metrics.
    virtual TextMetrics Layout(std::string_view text, const TextStyle& style, float width);
    // Width of a run of plain UTF-8 text (no markup) on one line, in the style's face and size.
    virtual float Advance(std::string_view text, const TextStyle& style) = 0;
    // Distance from one line's top to the next, line spacing included.
    virtual float LineHeight(const TextStyle& style) = 0;
};

// A font-free measurer: every code point is 0.55 em wide, a line is 1.2 em high.
class ApproxTextMeasurer final : public TextMeasurer {
public:
    float Advance(std::string_view text, const TextStyle& style) override;
    float LineHeight(const TextStyle& style) override;
};

// The result of laying a text out in a width.
struct TextMetrics {
    std::vector<std::string> lines;  // plain text of each line, markup removed
    float firstLineHeight = 0;
    float lineHeight = 0;
    float width = 0;   // the widest line
    float height = 0;  // all lines
    int LineCount() const { return static_cast<int>(lines.size()); }

    // The measures of a laid-out text; `emptyLineHeight` is the line height when it has no line.
    static TextMetrics Of(const LaidOutText& laid, float emptyLineHeight);
};

// Lays the text out with the engine's line layout, measuring with `measurer`. width <= 0 or
// style.wrap == false means no wrapping.
TextMetrics LayoutText(TextMeasurer& measurer, std::string_view text, const TextStyle& style,
                       float width);

inline TextMetrics TextMeasurer::Layout(std::string_view text, const TextStyle& style,
                                        float width) {
    return LayoutText(*this, text, style, width);
}

}  // namespace engine::ui
