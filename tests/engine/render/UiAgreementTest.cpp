#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/TextLayout.h"
#include "engine/ui/TextMeasure.h"

namespace {

// The UI's own line breaker, measuring with the renderer's fonts: what the text widget measures.
class FontMeasurer final : public engine::ui::TextMeasurer {
public:
    explicit FontMeasurer(engine::TextLayout& layout) : _layout(layout) {}
    float Advance(std::string_view text, const engine::TextStyle& style) override {
        return _layout.Advance(text, style);
    }
    float LineHeight(const engine::TextStyle& style) override { return _layout.LineHeight(style); }

private:
    engine::TextLayout& _layout;
};

// For texts in one face and size (colour tags allowed), the UI's measurement and the renderer's
// layout agree line for line, so a widget sized by its measurement holds what is drawn. Bold,
// italic and size tags change widths that a one-face measurer cannot see.
TEST(UiAgreementTest, TheUiMeasuresTheLinesTheRendererDraws) {
    engine::TextLayout layout;
    FontMeasurer measurer(layout);
    const std::string texts[] = {
        "The quick brown fox jumps over the lazy dog and keeps on running far away",
        "Съешь же ещё этих мягких французских булок, да выпей чаю",
        "Short\n\nparagraphs\nand an Extraordinarilylongwordthatcannotfit anywhere",
        "Colour <color=#ff0000>tags</color> and <color=#00ff0080>their text</color> change no "
        "width <u>but this</u>",
    };
    for (const auto& text : texts) {
        for (float width : {0.0f, 180.0f, 420.0f, 1000.0f}) {
            SCOPED_TRACE(::testing::Message() << text << " in " << width);
            engine::TextStyle style;
            auto drawn = layout.Layout(text, style, width);
            auto measured = engine::ui::LayoutText(measurer, text, style, width);
            std::vector<std::string> drawnLines;
            for (const auto& line : drawn->lines)
                drawnLines.push_back(line.text);
            EXPECT_EQ(measured.lines, drawnLines);
            EXPECT_FLOAT_EQ(measured.height, drawn->height);
            EXPECT_FLOAT_EQ(measured.firstLineHeight, drawn->firstLineHeight);
            EXPECT_FLOAT_EQ(measured.width, drawn->width);
        }
    }
}

}  // namespace
