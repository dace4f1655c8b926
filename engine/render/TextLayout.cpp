/*
 * Answers two kinds of question about text, whole layouts and single-line widths, each from its
 * own cache of string keys. A miss goes to the measurer, which takes its fonts from the shared
 * library. Both caches are bounded by being emptied completely when full, so no order of use is
 * tracked.
 */
#include "engine/render/TextLayout.h"

#include <fmt/format.h>

#include <iterator>

namespace engine {

namespace {

std::string CacheKey(std::string_view text, const TextStyle& style, float width) {
    std::string key;
    key.reserve(text.size() + style.font.size() + 48);
    // The separators keep neighbouring fields from running together, so size 1 with spacing 12
    // differs from size 11 with spacing 2. Width counts as 0 when wrapping is off, so one entry
    // serves all widths.
    fmt::format_to(std::back_inserter(key), "{}\x1f{}\x1f{}{}{}{}\x1f{}\x1f{}\x1f", style.font,
                   style.size, style.bold ? 'b' : '-', style.italic ? 'i' : '-',
                   style.richText ? 'r' : '-', style.wrap ? 'w' : '-', style.lineSpacing,
                   style.wrap ? width : 0.0f);
    key.append(text);
    return key;
}

}  // namespace

// The measurer keeps a reference to the library, so _fonts has to be initialised, and therefore
// declared, before _measurer.
TextLayout::TextLayout(std::shared_ptr<FontLibrary> fonts)
    : _fonts(fonts ? std::move(fonts) : std::make_shared<FontLibrary>()), _measurer(*_fonts) {}

std::shared_ptr<const LaidOutText> TextLayout::Layout(std::string_view text, const TextStyle& style,
                                                      float width) {
    std::string key = CacheKey(text, style, width);
    if (auto it = _cache.find(key); it != _cache.end()) {
        ++_hits;
        return it->second;
    }
    auto result = std::make_shared<const LaidOutText>(LayOutLines(_measurer, text, style, width));
    if (_cache.size() >= MaxCachedLayouts) {
        _cache.clear();
    }
    _cache.emplace(std::move(key), result);
    return result;
}

float TextLayout::Advance(std::string_view plain, const TextStyle& style) {
    if (plain.empty())
        return 0;
    FontFace face = FaceOf(style.bold, style.italic);
    // Line breakers measure the same candidates frame after frame; remember the answers.
    _advanceKey.clear();
    // The size is keyed as rounded for measuring: 17.6 and 18.2 share the entry for 18.
    fmt::format_to(std::back_inserter(_advanceKey), "{}\x1f{}\x1f{}\x1f", style.font,
                   TtfFontMeasurer::PixelSize(style.size), static_cast<int>(face));
    _advanceKey.append(plain);
    if (auto it = _advances.find(_advanceKey); it != _advances.end())
        return it->second;
    float width = _measurer.Width(plain, style.font, face, style.size);
    if (_advances.size() >= MaxCachedAdvances)
        _advances.clear();
    // The key is copied, not moved, so that the member buffer keeps its capacity for the next
    // call.
    _advances.emplace(_advanceKey, width);
    return width;
}

float TextLayout::LineHeight(const TextStyle& style) {
    LineMetrics line = _measurer.Line(style.font, FaceOf(style.bold, style.italic), style.size);
    // Without a usable font metric the line is taken as 1.2 times the size: size 20 at spacing 1
    // gives 24.
    if (line.skip <= 0)
        return style.size * 1.2f * style.lineSpacing;
    return line.skip * style.lineSpacing;
}

}  // namespace engine
