#pragma once

#include <string>

#include "engine/render/FontMeasurer.h"

namespace engine {

// Font metrics from SDL2_ttf through a font library, at whole pixel sizes (a canvas unit is taken
// as a pixel, as the text is drawn). Main thread only.
class TtfFontMeasurer final : public FontMeasurer {
public:
    explicit TtfFontMeasurer(FontLibrary& fonts) : _fonts(fonts) {}

    float Width(std::string_view plain, const std::string& font, FontFace face,
                float size) override;
    LineMetrics Line(const std::string& font, FontFace face, float size) override;

    // The pixel size a canvas size is set at.
    static int PixelSize(float size);

private:
    FontLibrary& _fonts;
    std::string _scratch;  // SDL2_ttf wants a terminated text
};

}  // namespace engine
