/*
 * Answers the line layout's questions from a UI TextMeasurer and turns the result into
 * TextMetrics. LayoutText wraps the measurer in a MeasurerFonts for one call, LayOutLines queries
 * it by font, face and size, and TextMetrics::Of copies out the plain lines and sizes.
 * ApproxTextMeasurer gives its answers by arithmetic alone.
 */
#include "engine/ui/TextMeasure.h"

#include "engine/core/Utf8.h"
#include "engine/render/FontMeasurer.h"
#include "engine/render/LineLayout.h"

namespace engine::ui {

namespace {

// Hands the line layout's questions to a UI measurer, as a style of the asked face and size.
class MeasurerFonts final : public FontMeasurer {
public:
    MeasurerFonts(TextMeasurer& measurer, const TextStyle& base)
        : _measurer(measurer), _style(base) {
        // Width receives plain text, so markup is off. Spacing is 1 so that Line reports the bare
        // height; LayOutLines gets the caller's style with its real spacing.
        _style.richText = false;
        _style.lineSpacing = 1;
    }

    float Width(std::string_view plain, const std::string& font, FontFace face,
                float size) override {
        return _measurer.Advance(plain, StyleFor(font, face, size));
    }
    // A measurer tells no ascent; the UI measures heights only.
    LineMetrics Line(const std::string& font, FontFace face, float size) override {
        float skip = _measurer.LineHeight(StyleFor(font, face, size));
        return {skip, skip};
    }

private:
    // Rewrites and returns the one shared style, so the reference describes this request only
    // until the next call.
    const TextStyle& StyleFor(const std::string& font, FontFace face, float size) {
        if (_style.font != font)
            _style.font = font;
        _style.bold = face == FontFace::Bold || face == FontFace::BoldItalic;
        _style.italic = face == FontFace::Italic || face == FontFace::BoldItalic;
        _style.size = size;
        return _style;
    }

    TextMeasurer& _measurer;
    TextStyle _style;
};

}  // namespace

float ApproxTextMeasurer::Advance(std::string_view text, const TextStyle& style) {
    // Counts code points, not bytes: a two-byte letter at size 20 is 11 wide, not 22.
    return static_cast<float>(utf8::CountCodePoints(text)) * style.size * 0.55f;
}

float ApproxTextMeasurer::LineHeight(const TextStyle& style) {
    return style.size * 1.2f * style.lineSpacing;
}

TextMetrics TextMetrics::Of(const LaidOutText& laid, float emptyLineHeight) {
    TextMetrics m;
    m.lines.reserve(laid.lines.size());
    for (const auto& line : laid.lines) {
        m.lines.push_back(line.text);
    }
    m.firstLineHeight = laid.firstLineHeight;
    // front() needs at least one line, hence the caller's height for an empty result.
    m.lineHeight = laid.lines.empty() ? emptyLineHeight : laid.lines.front().height;
    m.width = laid.width;
    m.height = laid.height;
    return m;
}

TextMetrics LayoutText(TextMeasurer& measurer, std::string_view text, const TextStyle& style,
                       float width) {
    MeasurerFonts fonts(measurer, style);
    return TextMetrics::Of(LayOutLines(fonts, text, style, width), measurer.LineHeight(style));
}

}  // namespace engine::ui
