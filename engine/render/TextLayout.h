#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/FontLibrary.h"

namespace engine {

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

// Lays texts out the way the renderer draws them, with nothing but SDL2_ttf: usable without a
// window. Lines break greedily at spaces so that none is wider than the width, at explicit line
// breaks, and inside a word that alone is wider than the width (between code points). Texts may
// carry <b>, <i>, <color=#RRGGBB[AA]>, <size=N> (N in canvas units, or N% of the style's size) and
// their closing tags; any other tag is shown as text. Results are cached by text, font, size,
// faces, spacing, wrapping and width; colour and alignment do not change a layout. Main thread
// only (SDL2_ttf's fonts are not shared between threads).
class TextLayout {
public:
    explicit TextLayout(std::shared_ptr<FontLibrary> fonts = nullptr);

    // Never null. width <= 0 or style.wrap == false lays every paragraph out on one line.
    std::shared_ptr<const LaidOutText> Layout(std::string_view text, const TextStyle& style,
                                              float width);

    // The width of plain text (no markup) on one line in the style's base face.
    float Advance(std::string_view plain, const TextStyle& style);
    // Distance from one line's top to the next in the style's base face, line spacing included.
    float LineHeight(const TextStyle& style);

    FontLibrary& Fonts() { return *_fonts; }
    const std::shared_ptr<FontLibrary>& SharedFonts() const { return _fonts; }

    std::size_t CacheSize() const { return _cache.size(); }
    std::size_t CacheHits() const { return _hits; }
    void ClearCache() { _cache.clear(); }

    // Most layouts (and plain-text widths) kept; past it a cache starts again empty.
    static constexpr std::size_t MaxCachedLayouts = 4096;
    static constexpr std::size_t MaxCachedAdvances = 32768;

private:
    std::shared_ptr<LaidOutText> Compute(std::string_view text, const TextStyle& style,
                                         float width);

    std::shared_ptr<FontLibrary> _fonts;
    std::unordered_map<std::string, std::shared_ptr<const LaidOutText>> _cache;
    std::size_t _hits = 0;
    std::unordered_map<std::string, float> _advances;
    std::string _advanceKey;
};

// The face a style's own flags ask for.
FontFace FaceOf(bool bold, bool italic);

}  // namespace engine
