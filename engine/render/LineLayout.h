#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/FontLibrary.h"

namespace engine {

class FontMeasurer;

// A piece of a line set in one face, size and colour. Sizes and positions are in canvas units.
struct TextRun {
    std::string text;
    FontFace face = FontFace::Regular;
    float size = 0;
    bool hasColor = false;  // set by a <color> tag; otherwise the run takes the style's colour
    Color color;
    float x = 0;  // from the line's left edge
    float width = 0;
};

// One laid-out line: its runs left to right, its plain text (markup removed) and its metrics.
struct TextLine {
    std::vector<TextRun> runs;
    std::string text;
    float width = 0;
    float height = 0;  // from this line's top to the next line's top
    float ascent = 0;  // from this line's top to its baseline
};

// A text laid out in a width.
struct LaidOutText {
    std::vector<TextLine> lines;
    float firstLineHeight = 0;
    float width = 0;   // the widest line
    float height = 0;  // all lines
    int LineCount() const { return static_cast<int>(lines.size()); }
};

// The one line layout of the engine, for drawing and for measuring alike. Lines break greedily at
// spaces so that none is wider than the width, at explicit line breaks, and inside a word that
// alone is wider than the width (between code points). Texts may carry the rich-text subset (see
// StyledText::Parse). A line is as high as its tallest run's font, times the line spacing.
// width <= 0 or style.wrap == false lays every paragraph out on one line.
LaidOutText LayOutLines(FontMeasurer& fonts, std::string_view text, const TextStyle& style,
                        float width);

}  // namespace engine
