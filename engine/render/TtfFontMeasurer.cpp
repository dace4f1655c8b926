/*
 * Measures text and lines with the SDL2_ttf font that the library returns for a family, face and
 * rounded pixel size. Both measuring methods round through PixelSize, so widths and line metrics
 * come from the same font.
 */
#include "engine/render/TtfFontMeasurer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace engine {

FontFace FaceOf(bool bold, bool italic) {
    if (bold && italic)
        return FontFace::BoldItalic;
    if (bold)
        return FontFace::Bold;
    if (italic)
        return FontFace::Italic;
    return FontFace::Regular;
}

int TtfFontMeasurer::PixelSize(float size) {
    // Sizes that round to zero or below become 1: 0.3 gives 1, 17.5 gives 18.
    return std::max(1, static_cast<int>(std::lround(size)));
}

float TtfFontMeasurer::Width(std::string_view plain, const std::string& font, FontFace face,
                             float size) {
    TTF_Font* f = _fonts.Get(font, face, PixelSize(size));
    if (f == nullptr || plain.empty())
        return 0;
    // Reusing the member avoids a fresh allocation for most measurements once it has grown.
    _scratch.assign(plain);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, _scratch.c_str(), &w, &h) != 0)
        return 0;
    return static_cast<float>(w);
}

LineMetrics TtfFontMeasurer::Line(const std::string& font, FontFace face, float size) {
    TTF_Font* f = _fonts.Get(font, face, PixelSize(size));
    if (f == nullptr)
        return {};
    return {static_cast<float>(TTF_FontLineSkip(f)), static_cast<float>(TTF_FontAscent(f))};
}

}  // namespace engine
