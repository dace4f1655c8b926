#pragma once

#include <string>
#include <string_view>

#include "engine/render/FontLibrary.h"

namespace engine {

// One line's vertical metrics in a font, in canvas units, before any line spacing.
struct LineMetrics {
    float skip = 0;    // from one line's top to the next line's top
    float ascent = 0;  // from the line's top to its baseline
};

// What laying a text out needs to know about its fonts. The renderer answers with SDL2_ttf's
// fonts; the UI can plug in its own measurer (one without fonts, for instance). Sizes are in canvas
// units.
class FontMeasurer {
public:
    virtual ~FontMeasurer() = default;
    // The width of plain text (no markup, no line breaks) set in `font` with this face and size.
    virtual float Width(std::string_view plain, const std::string& font, FontFace face,
                        float size) = 0;
    // The line metrics of `font` with this face and size; zero when it has none.
    virtual LineMetrics Line(const std::string& font, FontFace face, float size) = 0;
};

// The face a style's own flags ask for.
FontFace FaceOf(bool bold, bool italic);

}  // namespace engine
