/*
 * Copies the renderer's text layout into the metrics that UI widgets read.
 */
#include "engine/frontend/FontTextMeasurer.h"

namespace engine {

ui::TextMetrics FontTextMeasurer::Layout(std::string_view text, const TextStyle& style, float width) {
    auto laid = _layout->Layout(text, style, width);
    ui::TextMetrics metrics;
    for (auto& line : laid->lines) {
        metrics.lines.push_back(line.text);
    }
    metrics.firstLineHeight = laid->firstLineHeight;
    // A layout without lines has no front element to read, so the style's own line height stands
    // in.
    metrics.lineHeight = laid->lines.empty() ? _layout->LineHeight(style) : laid->lines.front().height;
    metrics.width = laid->width;
    metrics.height = laid->height;
    return metrics;
}

}  // namespace engine
