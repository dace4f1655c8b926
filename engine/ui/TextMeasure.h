#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/RenderTypes.h"

namespace engine::ui {

struct TextMetrics;

// Font metrics the layout needs. The renderer provides a real one (fonts through SDL2_ttf); the
// approximate one below serves where no font can be opened.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Lays a text out in a width; by default greedily with Advance and LineHeight (LayoutText).
    // A measurer that draws the text itself overrides it so that measuring matches drawing.
    virtual TextMetrics Layout(std::string_view text, const TextStyle& style, float width);
    // Width of a run of plain UTF-8 text (no markup) on one line.
    virtual float Advance(std::string_view text, const TextStyle& style) = 0;
    // Distance from one baseline to the next, line spacing included.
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
};

// Removes the rich-text subset (<b>, <i>, <color=…>, <size=…> and their closing tags).
std::string StripRichText(std::string_view text);

// Breaks the text greedily at spaces (and at explicit line breaks) so that no line is wider than
// `width`; a word wider than the whole width is broken between code points. width <= 0 or
// style.wrap == false means no wrapping.
TextMetrics LayoutText(TextMeasurer& measurer, std::string_view text, const TextStyle& style,
                       float width);

inline TextMetrics TextMeasurer::Layout(std::string_view text, const TextStyle& style,
                                        float width) {
    return LayoutText(*this, text, style, width);
}

}  // namespace engine::ui
