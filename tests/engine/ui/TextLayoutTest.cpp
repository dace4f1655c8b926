#include "engine/core/Utf8.h"
#include "engine/ui/TextMeasure.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace ui_test {
namespace {

using namespace engine::ui;

// Every character is one unit wide and a line is 10 high: easy widths to reason about.
class UnitMeasurer final : public TextMeasurer {
public:
    float Advance(std::string_view text, const engine::TextStyle&) override {
        return static_cast<float>(engine::utf8::CountCodePoints(text));
    }
    float LineHeight(const engine::TextStyle& style) override { return 10 * style.lineSpacing; }
};

TEST(TextLayoutTest, BreaksGreedilyAtSpacesAndLineBreaks) {
    UnitMeasurer m;
    engine::TextStyle style;
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", 10, {}},
        {"short", 10, {"short"}},
        {"the quick brown fox", 10, {"the quick", "brown fox"}},
        {"the quick brown fox", 9, {"the quick", "brown fox"}},
        {"the quick brown fox", 8, {"the", "quick", "brown", "fox"}},
        {"abcdefghijkl", 5, {"abcde", "fghij", "kl"}},
        {"one\ntwo three", 20, {"one", "two three"}},
        {"one\n\nthree", 20, {"one", "", "three"}},
        {"<b>bold</b> <color=#FF0000>red</color> text", 8, {"bold red", "text"}},
        {"Съешь же ещё", 7, {"Съешь", "же ещё"}},
        {"no wrap at all", 0, {"no wrap at all"}},
    };
    for (const Case& c : cases) {
        TextMetrics metrics = LayoutText(m, c.text, style, c.width);
        EXPECT_EQ(metrics.lines, c.lines) << c.text << " @ " << c.width;
        EXPECT_EQ(metrics.LineCount(), static_cast<int>(c.lines.size()));
        EXPECT_FLOAT_EQ(metrics.height, 10.0f * static_cast<float>(c.lines.size()));
        for (auto& line : metrics.lines) {
            if (c.width > 0 && line.find(' ') != std::string::npos) {
                EXPECT_LE(m.Advance(line, style), c.width) << line;
            }
        }
    }
}

TEST(TextLayoutTest, WrappingOffKeepsParagraphsWhole) {
    UnitMeasurer m;
    engine::TextStyle style;
    style.wrap = false;
    auto metrics = LayoutText(m, "a long line here\nsecond", style, 3);
    EXPECT_EQ(metrics.lines, (std::vector<std::string>{"a long line here", "second"}));
    EXPECT_FLOAT_EQ(metrics.width, 16);
}

// A code point is a tenth of the size wide and a line is as high as the size: widths and heights
// tell which size a run was measured at.
class SizedMeasurer final : public TextMeasurer {
public:
    float Advance(std::string_view text, const engine::TextStyle& style) override {
        return static_cast<float>(engine::utf8::CountCodePoints(text)) * style.size / 10;
    }
    float LineHeight(const engine::TextStyle& style) override {
        return style.size * style.lineSpacing;
    }
};

TEST(TextLayoutTest, MarkedUpRunsAreMeasuredInTheirOwnSizeAndFace) {
    SizedMeasurer m;
    engine::TextStyle style;
    style.size = 10;
    auto metrics = LayoutText(m, "<size=20>ab</size> cd\nef", style, 100);
    EXPECT_EQ(metrics.lines, (std::vector<std::string>{"ab cd", "ef"}));
    EXPECT_FLOAT_EQ(metrics.width, 4 + 3);
    EXPECT_FLOAT_EQ(metrics.firstLineHeight, 20);
    EXPECT_FLOAT_EQ(metrics.height, 20 + 10);
    // The big run does not fit beside the rest at 6: the line breaks where the drawn one would.
    EXPECT_EQ(LayoutText(m, "<size=20>ab</size> cd", style, 6).lines,
              (std::vector<std::string>{"ab", "cd"}));
}

TEST_F(UiTest, ATextMeasuresItsFirstLineAndLineCountAtItsWidth) {
    auto& measurer = engine().Provide<TextMeasurer>(std::make_unique<UnitMeasurer>());
    (void)measurer;
    Node& root = Root();
    auto& text = Box(root, "Say", {0, 0, 10, 100}).AddComponent<Text>();
    text.text = "the quick brown fox jumps";
    EXPECT_EQ(text.LineCount(), 3);
    EXPECT_FLOAT_EQ(text.FirstLineHeight(), 10);
    EXPECT_EQ(text.LineCount(100), 1);
    EXPECT_FLOAT_EQ(text.PreferredHeight(), 30);
    text.style.lineSpacing = 1.5f;
    EXPECT_FLOAT_EQ(text.FirstLineHeight(), 15);
    // A changed style or text is laid out anew, not served from the last layout.
    text.style.lineSpacing = 1;
    text.text = "the quick brown fox jumps over it";
    EXPECT_EQ(text.LineCount(), 4);
    text.text.clear();
    EXPECT_EQ(text.LineCount(), 0);
    EXPECT_FLOAT_EQ(text.FirstLineHeight(), 0);
}

}  // namespace
}  // namespace ui_test
