/*
 * Checks how TextLayout breaks text into lines, splits lines into styled runs, measures them,
 * caches the results and finds its fonts, all without drawing anything. Expected widths and
 * heights mostly come from the layout's own Advance and LineHeight instead of fixed pixel numbers,
 * so the tests compare the pieces of one layout with each other. The fixture captures the log
 * around each test, and the two font tests read it to see whether a fallback was reported. DejaVu
 * Sans and Noto Sans have to be installed for the tests to pass.
 */
#include <SDL_ttf.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/RichText.h"
#include "engine/render/TextLayout.h"

namespace {

using engine::Color;
using engine::FontFace;
using engine::TextLayout;
using engine::TextStyle;

// Only font and size are set here; tests that need a colour, wrapping or spacing change the
// returned copy. The default family is also the one an unknown family falls back to.
TextStyle Style(float size = 40, std::string font = "DejaVu Sans") {
    TextStyle s;
    s.font = std::move(font);
    s.size = size;
    return s;
}

// Cuts at every single space and keeps empty pieces: "a  b" with two spaces gives "a", "" and "b".
// Empty text gives one empty string, so front() on the result is always valid.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t space = text.find(' ', start);
        out.push_back(
            text.substr(start, space == std::string::npos ? std::string::npos : space - start));
        if (space == std::string::npos)
            break;
        start = space + 1;
    }
    return out;
}

class TextLayoutTest : public ::testing::Test {
protected:
    // The log settings are static and outlive the fixture, so TearDown has to undo both or they
    // would carry over into later tests of the program.
    void SetUp() override {
        engine::Log::SetTerminalOutput(false);
        engine::Log::StartCapture();
    }
    void TearDown() override {
        engine::Log::StopCapture();
        engine::Log::SetTerminalOutput(true);
    }
    // gtest builds a new fixture for each test, so no test works on a TextLayout object that
    // another has used.
    TextLayout layout;
};

// Greedy breaking: every line fits, and the next line's first word would not have fitted.
TEST_F(TextLayoutTest, LinesBreakGreedilyAtSpaces) {
    struct Case {
        std::string text;
        float width;
        std::string font;
    };
    const Case cases[] = {
        {"The quick brown fox jumps over the lazy dog and keeps on running far away", 400,
         "DejaVu Sans"},
        {"The quick brown fox jumps over the lazy dog and keeps on running far away", 731,
         "DejaVu Sans"},
        {"Съешь же ещё этих мягких французских булок, да выпей чаю", 500, "DejaVu Sans"},
        {"Съешь же ещё этих мягких французских булок, да выпей чаю", 333, "Noto Sans"},
        {"a b c d e f g h i j k l m n o p", 90, "Noto Sans"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.text << " in " << c.width << " (" << c.font << ")");
        TextStyle style = Style(40, c.font);
        auto result = layout.Layout(c.text, style, c.width);
        // With a single line the check on the next word below would never run, and the case would
        // prove nothing.
        ASSERT_GT(result->LineCount(), 1);
        std::string joined;
        for (int i = 0; i < result->LineCount(); ++i) {
            const auto& line = result->lines[i];
            // This catches a break that comes too late; the check on the next word catches one
            // that comes too early.
            EXPECT_LE(layout.Advance(line.text, style), c.width)
                << "line " << i << ": " << line.text;
            EXPECT_FLOAT_EQ(line.width, layout.Advance(line.text, style));
            if (i + 1 < result->LineCount()) {
                std::string next = Words(result->lines[i + 1].text).front();
                EXPECT_GT(layout.Advance(line.text + " " + next, style), c.width)
                    << "\"" << next << "\" would have fitted on line " << i;
            }
            // The space at a break belongs to neither line, so putting one back between lines must
            // give the source text again, with no word lost or repeated.
            joined += (i > 0 ? " " : "") + line.text;
        }
        EXPECT_EQ(joined, c.text);
        float widest = 0;
        for (const auto& line : result->lines)
            widest = std::max(widest, line.width);
        // The layout's width is that of its widest line, not the width it was asked to wrap to.
        EXPECT_FLOAT_EQ(result->width, widest);
        EXPECT_FLOAT_EQ(result->height,
                        layout.LineHeight(style) * static_cast<float>(result->LineCount()));
        EXPECT_FLOAT_EQ(result->firstLineHeight, layout.LineHeight(style));
    }
}

// A newline opens a new line even when nothing follows it, so "end\n" has two lines. "\r\n" is one
// break, while a lone "\r" stays in the text. Text without any visible characters gives no lines
// at all, not one empty line.
TEST_F(TextLayoutTest, ExplicitBreaksEmptyLinesAndNoWrap) {
    TextStyle style = Style();
    struct Case {
        std::string text;
        float width;
        bool wrap;
        std::vector<std::string> lines;
    };
    // Wrapping is off in two ways: a width of 0 with wrap on, or wrap off whatever the width.
    const Case cases[] = {
        {"one\n\ntwo", 1000, true, {"one", "", "two"}},
        {"end\n", 1000, true, {"end", ""}},
        {"dos\r\nlines\r\n", 1000, true, {"dos", "lines", ""}},
        {"lone\rreturn", 1000, true, {"lone\rreturn"}},
        {"a long line that would wrap\nnext", 0, true, {"a long line that would wrap", "next"}},
        {"a long line that would wrap\nnext", 100, false, {"a long line that would wrap", "next"}},
        {"", 100, true, {}},
        {"<b></b>", 100, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The style is shared by all cases, so wrap must be set anew for each.
        style.wrap = c.wrap;
        auto result = layout.Layout(c.text, style, c.width);
        std::vector<std::string> lines;
        for (const auto& line : result->lines)
            lines.push_back(line.text);
        EXPECT_EQ(lines, c.lines);
        for (const auto& line : result->lines) {
            EXPECT_FLOAT_EQ(line.height, layout.LineHeight(style));  // empty lines too
        }
        EXPECT_EQ(result->firstLineHeight, c.lines.empty() ? 0.0f : layout.LineHeight(style));
    }
}

TEST_F(TextLayoutTest, AWordWiderThanTheWidthIsCutBetweenCodePoints) {
    TextStyle style = Style();
    const std::string words[] = {"Supercalifragilisticexpialidocious", "Превосходительство"};
    for (const auto& word : words) {
        SCOPED_TRACE(word);
        auto result = layout.Layout("go " + word + " now", style, 150);
        // "go", "now" and at least two pieces between them, which shows that the long word really
        // was cut.
        ASSERT_GE(result->LineCount(), 4);
        EXPECT_EQ(result->lines.front().text, "go");
        EXPECT_EQ(result->lines.back().text, "now");
        std::string rebuilt;
        // Skips the first and last line. The pieces are joined with nothing between them, since a
        // cut adds no hyphen or space.
        for (int i = 1; i + 1 < result->LineCount(); ++i) {
            const auto& piece = result->lines[i].text;
            EXPECT_FALSE(piece.empty());
            EXPECT_LE(layout.Advance(piece, style), 150) << piece;
            rebuilt += piece;
        }
        EXPECT_EQ(rebuilt, word);  // no byte lost, no code point split
    }
    // A width narrower than one letter still makes progress, one letter a line.
    auto narrow = layout.Layout("abc", style, 1);
    EXPECT_EQ(narrow->LineCount(), 3);
}

TEST_F(TextLayoutTest, RichTagsMakeRunsAndUnknownTagsStayText) {
    TextStyle style = Style();
    style.color = {0, 0, 1, 1};
    auto result = layout.Layout(
        "<b>Bold</b> plain <i>it<b>both</b></i> <color=#FF000080>red</color> <size=80>big</size> "
        "<u>u</u>",
        style, 0);
    ASSERT_EQ(result->LineCount(), 1);
    const auto& line = result->lines[0];
    EXPECT_EQ(line.text, "Bold plain itboth red big <u>u</u>");
    struct Expect {
        std::string text;
        FontFace face;
        float size;
        bool hasColor;
    };
    // Text between tags forms runs of its own, even a single space. Bold nested in italic gives
    // BoldItalic, and the unknown u tag stays in one run with the space before it.
    const Expect expected[] = {
        {"Bold", FontFace::Bold, 40, false},         {" plain ", FontFace::Regular, 40, false},
        {"it", FontFace::Italic, 40, false},         {"both", FontFace::BoldItalic, 40, false},
        {" ", FontFace::Regular, 40, false},         {"red", FontFace::Regular, 40, true},
        {" ", FontFace::Regular, 40, false},         {"big", FontFace::Regular, 80, false},
        {" <u>u</u>", FontFace::Regular, 40, false},
    };
    // Must hold before the loop, which uses the run's index to read the expected table.
    ASSERT_EQ(line.runs.size(), std::size(expected));
    float x = 0;
    for (size_t i = 0; i < line.runs.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        const auto& run = line.runs[i];
        EXPECT_EQ(run.text, expected[i].text);
        EXPECT_EQ(run.face, expected[i].face);
        EXPECT_EQ(run.size, expected[i].size);
        EXPECT_EQ(run.hasColor, expected[i].hasColor);
        // Each run starts where the one before ended, so the widths summed here must also add up
        // to the line's width below.
        EXPECT_FLOAT_EQ(run.x, x);
        x += run.width;
    }
    EXPECT_FLOAT_EQ(line.width, x);
    // Run 5 is "red". The last two hex digits of its tag are alpha: 80 is 128, so 128 / 255, about
    // 0.502.
    EXPECT_NEAR(line.runs[5].color.r, 1.0, 1e-6);
    EXPECT_NEAR(line.runs[5].color.a, 128 / 255.0, 1e-6);
    // The bold face is wider than the regular one, and twice the size is about twice as wide.
    EXPECT_GT(line.runs[0].width, layout.Advance("Bold", style));
    TextStyle big = Style(80);
    EXPECT_FLOAT_EQ(line.runs[7].width, layout.Advance("big", big));
    // With rich text off, tags are text.
    style.richText = false;
    EXPECT_EQ(layout.Layout("<b>x</b>", style, 0)->lines[0].text, "<b>x</b>");
}

// A "<" that opens no known tag is kept as text. A known tag with a bad value, or a closing tag
// without its opening one, vanishes from the text and changes nothing.
TEST_F(TextLayoutTest, MalformedTagsAreHarmless) {
    TextStyle style = Style();
    const std::pair<std::string, std::string> cases[] = {
        {"<b", "<b"},
        {"a < b > c", "a < b > c"},
        {"</b></i></color></size>x", "x"},  // closing what was never opened
        {"<color=red>x</color>", "x"},      // a colour that does not parse keeps the style's
        {"<size=-3>x</size><size=abc>y</size>",
         "xy"},  // a size that does not parse keeps the style's
        {"<color=#12345>z", "z"},
    };
    for (const auto& [text, plain] : cases) {
        SCOPED_TRACE(text);
        auto result = layout.Layout(text, style, 500);
        ASSERT_EQ(result->LineCount(), 1);
        EXPECT_EQ(result->lines[0].text, plain);
        for (const auto& run : result->lines[0].runs) {
            EXPECT_EQ(run.size, 40);
            // Fails only for a run that claims a colour of its own and holds white; a run without
            // its own colour passes whatever its colour field contains.
            EXPECT_FALSE(run.hasColor && run.color == Color::White()) << run.text;
        }
    }
}

TEST_F(TextLayoutTest, FirstLineHeightFollowsTheLargestRunOfThatLine) {
    TextStyle style = Style(40);
    TextStyle big = Style(80);
    // The first line mixes sizes 80 and 40 and takes the height of the larger. A percentage is
    // relative to the style: 200% of 40 is 80, so the third line is as tall as the first.
    auto result =
        layout.Layout("<size=80>Big</size> head\nsmall\n<size=200%>x</size>", style, 1000);
    ASSERT_EQ(result->LineCount(), 3);
    EXPECT_FLOAT_EQ(result->firstLineHeight, layout.LineHeight(big));
    EXPECT_FLOAT_EQ(result->lines[1].height, layout.LineHeight(style));
    EXPECT_FLOAT_EQ(result->lines[2].height, layout.LineHeight(big));
    EXPECT_FLOAT_EQ(result->height, 2 * layout.LineHeight(big) + layout.LineHeight(style));
    EXPECT_GT(result->lines[0].ascent, result->lines[1].ascent);

    style.lineSpacing = 1.5f;
    auto spaced = layout.Layout("a\nb", style, 1000);
    // Measured with a fresh style of default spacing, so that the factor 1.5 enters the expected
    // value only once.
    EXPECT_FLOAT_EQ(spaced->height, 2 * 1.5f * layout.LineHeight(Style(40)));
}

TEST_F(TextLayoutTest, LayoutsAreCachedRegardlessOfColourAndAlignment) {
    TextStyle style = Style();
    auto first = layout.Layout("cache me please", style, 200);
    // Read after the first layout, so that only the change made by the second call counts.
    size_t hits = layout.CacheHits();
    style.color = {1, 0, 0, 0.3f};
    style.align = engine::TextAlign::MiddleCenter;
    auto second = layout.Layout("cache me please", style, 200);
    // The same object must come back, not merely an equal one. Width and boldness, changed further
    // down, alter the measured lines and so need layouts of their own.
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(layout.CacheHits(), hits + 1);
    auto narrower = layout.Layout("cache me please", style, 120);
    EXPECT_NE(narrower.get(), first.get());
    style.bold = true;
    auto bold = layout.Layout("cache me please", style, 200);
    EXPECT_NE(bold.get(), first.get());
    EXPECT_EQ(bold->lines[0].runs[0].face, FontFace::Bold);
}

// Fontconfig answers a request with the closest font it has, so a successful match is not enough:
// the family and both style flags are compared as well.
TEST_F(TextLayoutTest, FontsComeFromFontconfigWithTheirFaces) {
    auto& fonts = layout.Fonts();
    for (const char* family : {"DejaVu Sans", "Noto Sans"}) {
        SCOPED_TRACE(family);
        struct Face {
            FontFace face;
            bool bold, italic;
        };
        for (Face f :
             {Face{FontFace::Regular, false, false}, Face{FontFace::Bold, true, false},
              Face{FontFace::Italic, false, true}, Face{FontFace::BoldItalic, true, true}}) {
            auto match = fonts.Find(family, f.face);
            ASSERT_TRUE(match.Ok()) << match.Message();
            EXPECT_EQ(match->family, family);
            EXPECT_EQ(match->bold, f.bold) << match->file;
            EXPECT_EQ(match->italic, f.italic) << match->file;
        }
        TTF_Font* font = fonts.Get(family, FontFace::Regular, 40);
        ASSERT_NE(font, nullptr);
        // Latin and Cyrillic letters, including two with marks above them, must have glyphs in the
        // font itself.
        for (char32_t c : {U'A', U'ж', U'Ё', U'й'}) {
            EXPECT_NE(TTF_GlyphIsProvided32(font, c), 0) << static_cast<unsigned>(c);
        }
    }
    EXPECT_EQ(engine::Log::Captured().find("not installed"), std::string::npos);
}

TEST_F(TextLayoutTest, AnUnknownFamilyFallsBackAndSaysSoOnce) {
    TextStyle style = Style(40, "No Such Family");
    auto first = layout.Layout("Привет", style, 0);
    // A different text, so that the cached first layout cannot answer and the missing family is
    // met a second time.
    layout.Layout("again", style, 0);
    EXPECT_FLOAT_EQ(first->width, layout.Advance("Привет", Style(40, "DejaVu Sans")));
    std::string log = engine::Log::Captured();
    size_t at = log.find("Font family \"No Such Family\" is not installed; using \"DejaVu Sans\"");
    ASSERT_NE(at, std::string::npos) << log;
    // The name begins 13 characters into the message, so a search from 20 starts inside it and can
    // only find a later mention.
    EXPECT_EQ(log.find("No Such Family", at + 20), std::string::npos) << "reported twice:\n" << log;
}

// Stripping needs no font or layout, so this test does without the fixture.
TEST(RichTextTest, StripsOnlyTheKnownMarkup) {
    EXPECT_EQ(engine::StripRichText("<i>a</i><size=50>b</size><color=#00FF00AA>c</color>"), "abc");
    EXPECT_EQ(engine::StripRichText("1 < 2 and <unknown> stays"), "1 < 2 and <unknown> stays");
}

}  // namespace
