#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/render/DrawList.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/FontMeasurer.h"
#include "engine/render/LineLayout.h"
#include "engine/render/TtfFontMeasurer.h"

namespace engine {

// Lays texts out the way the renderer draws them (LayOutLines with SDL2_ttf's fonts), usable
// without a window. Results are cached by text, font, size, faces, spacing, wrapping and width;
// colour and alignment do not change a layout. Main thread only (SDL2_ttf's fonts are not shared
// between threads).
class TextLayout {
public:
    explicit TextLayout(std::shared_ptr<FontLibrary> fonts = nullptr);

    // Never null. width <= 0 or style.wrap == false lays every paragraph out on one line.
    std::shared_ptr<const LaidOutText> Layout(std::string_view text, const TextStyle& style,
                                              float width);

    // The width of plain text (no markup) on one line in the style's base face.
    float Advance(std::string_view plain, const TextStyle& style);
    // The width of plain text in one face at `size` (in whatever unit the size is: the painter asks
    // in output pixels).
    float RunWidth(std::string_view plain, const std::string& font, FontFace face, float size) {
        return _measurer.Width(plain, font, face, size);
    }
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
    std::shared_ptr<FontLibrary> _fonts;
    TtfFontMeasurer _measurer;
    std::unordered_map<std::string, std::shared_ptr<const LaidOutText>> _cache;
    std::size_t _hits = 0;
    std::unordered_map<std::string, float> _advances;
    std::string _advanceKey;
};

}  // namespace engine
