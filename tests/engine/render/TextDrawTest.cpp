#include <algorithm>
#include <vector>

#include "engine/core/Utf8.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace render_test {
namespace {

using engine::Color;
using engine::DrawList;
using engine::Rect;
using engine::TextAlign;
using engine::TextStyle;

// Where the ink of a white-on-black picture lies, in pixels.
struct Ink {
    struct Band {
        int top, bottom, left, right;  // inclusive
    };
    std::vector<Band> bands;  // runs of rows with ink, top to bottom
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};

Ink FindInk(const Picture& p, int threshold = 100) {
    Ink ink;
    bool inBand = false;
    for (int y = 0; y < p.Height(); ++y) {
        int rowLeft = -1, rowRight = -1;
        for (int x = 0; x < p.Width(); ++x) {
            Rgba c = p.At(x, y);
            if (std::max({c.r, c.g, c.b}) > threshold) {
                if (rowLeft < 0)
                    rowLeft = x;
                rowRight = x;
            }
        }
        if (rowLeft < 0) {
            inBand = false;
            continue;
        }
        if (!inBand)
            ink.bands.push_back({y, y, rowLeft, rowRight});
        inBand = true;
        auto& band = ink.bands.back();
        band.bottom = y;
        band.left = std::min(band.left, rowLeft);
        band.right = std::max(band.right, rowRight);
        ink.left = std::min(ink.left, rowLeft);
        ink.right = std::max(ink.right, rowRight);
        ink.top = std::min(ink.top, y);
        ink.bottom = y;
    }
    return ink;
}

TextStyle White(float size = 40) {
    TextStyle s;
    s.size = size;
    s.color = Color::White();
    return s;
}

// No descenders or accents, so that lines never touch and each makes one band of ink.
constexpr const char* Paragraph =
    "one two three four five six seven ten eleven twelve Москва и Нева";

TEST_F(RenderTest, DrawnLinesAreTheMeasuredLines) {
    for (int width : {1080, 540}) {
        SCOPED_TRACE(width);
        Start(width, width * 16 / 9);
        float k = renderer->Scale();
        Rect rect{100, 1000, 500, 800};
        auto layout = renderer->Text().Layout(Paragraph, White(), rect.width);
        ASSERT_GE(layout->LineCount(), 3);
        DrawList list;
        list.AddText(rect, Paragraph, White());
        auto shot = Shoot(list);
        Ink ink = FindInk(*shot);
        ASSERT_EQ(static_cast<int>(ink.bands.size()), layout->LineCount());
        float left = renderer->ToPixels({rect.x, 0}).x;
        for (int i = 0; i < layout->LineCount(); ++i) {
            SCOPED_TRACE(layout->lines[i].text);
            const auto& band = ink.bands[i];
            EXPECT_NEAR(band.left, left, 5 * k + 1);
            // The ink never goes past the measured width, and ends within the last glyph's side
            // bearing of it (plus a little hinting drift when the font is set smaller than
            // measured).
            float measuredRight = left + layout->lines[i].width * k;
            EXPECT_LE(band.right, measuredRight + 2);
            EXPECT_GE(band.right,
                      measuredRight - 8 * k - 2 - (k < 1 ? 0.02f * layout->lines[i].width * k : 0));
        }
        // Lines are one measured line height apart.
        for (size_t i = 1; i < ink.bands.size(); ++i) {
            EXPECT_NEAR(ink.bands[i].bottom - ink.bands[i - 1].bottom, layout->lines[i].height * k,
                        1.5);
        }
    }
}

// Columns of a picture that hold ink between two rows (inclusive).
std::vector<bool> InkColumns(const Picture& p, int top, int bottom) {
    std::vector<bool> columns(static_cast<size_t>(p.Width()), false);
    for (int y = std::max(top, 0); y <= std::min(bottom, p.Height() - 1); ++y) {
        for (int x = 0; x < p.Width(); ++x) {
            Rgba c = p.At(x, y);
            if (std::max({c.r, c.g, c.b}) > 100)
                columns[static_cast<size_t>(x)] = true;
        }
    }
    return columns;
}

// A line cut into runs (here by colour alone) is set exactly as the same line in one run, at
// every output size: no space is lost or doubled where runs meet, and no run starts on the last
// letter of the one before.
TEST_F(RenderTest, RunsOfALineMeetAsInOneRunAtEveryOutputSize) {
    const char* whole = "the screen, bold and italic, end";
    const char* runs =
        "the <color=#FEFEFE>screen</color>, <color=#FDFDFD>bold </color>and italic<color=#FEFEFE>,"
        "</color> end";
    const int sizes[][2] = {{1080, 1920}, {540, 960}, {960, 540}, {720, 1280}, {375, 667}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(::testing::Message() << size[0] << "x" << size[1]);
        Start(size[0], size[1]);
        DrawList list;
        list.AddText({100, 1400, 900, 120}, whole, White(44));
        list.AddText({100, 1000, 900, 120}, runs, White(44));
        auto shot = Shoot(list);
        auto band = [&](float canvasTop) {
            int top = static_cast<int>(renderer->ToPixels({0, canvasTop}).y);
            int bottom = static_cast<int>(renderer->ToPixels({0, canvasTop - 120}).y);
            return InkColumns(*shot, top, bottom);
        };
        std::vector<bool> a = band(1520), b = band(1120);
        int differing = 0;
        for (size_t x = 0; x < a.size(); ++x)
            differing += a[x] != b[x] ? 1 : 0;
        EXPECT_EQ(differing, 0) << "columns where the run-cut line's ink differs from the whole's";
    }
}

TEST_F(RenderTest, TextIsAlignedInsideItsRectangle) {
    const Rect rect{200, 600, 600, 600};
    struct Case {
        TextAlign align;
        float x;  // 0 left, 0.5 centre, 1 right
        float y;  // 0 top, 0.5 middle, 1 bottom
    };
    const Case cases[] = {{TextAlign::UpperLeft, 0, 0},  {TextAlign::MiddleCenter, 0.5f, 0.5f},
                          {TextAlign::LowerRight, 1, 1}, {TextAlign::UpperRight, 1, 0},
                          {TextAlign::LowerLeft, 0, 1},  {TextAlign::MiddleLeft, 0, 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        TextStyle style = White();
        style.align = c.align;
        auto layout = renderer->Text().Layout("one two\nthree", style, rect.width);
        DrawList list;
        list.AddText(rect, "one two\nthree", style);
        auto shot = Shoot(list);
        Ink ink = FindInk(*shot);
        ASSERT_EQ(ink.bands.size(), 2u);
        // Pixels at scale 1: canvas x is pixel x, canvas top (y = 1200) is pixel row 720.
        float blockTop = 720 + (rect.height - layout->height) * c.y;
        for (int i = 0; i < 2; ++i) {
            float lineLeft = rect.x + (rect.width - layout->lines[i].width) * c.x;
            EXPECT_NEAR(ink.bands[i].left, lineLeft, 5);
            EXPECT_NEAR(ink.bands[i].right, lineLeft + layout->lines[i].width, 6);
        }
        // Ink starts below the block's top by less than a line, and ends above its bottom.
        EXPECT_GE(ink.top, blockTop);
        EXPECT_LT(ink.top, blockTop + layout->firstLineHeight / 2);
        EXPECT_LE(ink.bottom, blockTop + layout->height);
        EXPECT_GT(ink.bottom, blockTop + layout->height - layout->lines[1].height / 2);
    }
}

// Typing a text out reveals it in place: the visible part sits where the whole text puts it.
TEST_F(RenderTest, TypedTextShowsItsFirstCharactersInTheirFinalPlace) {
    const std::string text = "one two <b>three</b> four five six seven ten eleven twelve";
    const Rect rect{100, 1000, 400, 800};
    auto whole = renderer->Text().Layout(text, White(), rect.width);
    ASSERT_GE(whole->LineCount(), 3);
    // As many characters as the first line holds, plus three of the second.
    int firstLine = static_cast<int>(engine::utf8::CountCodePoints(whole->lines[0].text));
    struct Case {
        int visible;
        int bands;
    };
    const Case cases[] = {{0, 0},
                          {firstLine, 1},
                          {firstLine + 3, 2},
                          {-1, whole->LineCount()},
                          {10000, whole->LineCount()}};
    DrawList full;
    full.AddText(rect, text, White());
    Ink all = FindInk(*Shoot(full));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.visible);
        TextStyle style = White();
        style.visibleCharacters = c.visible;
        DrawList list;
        list.AddText(rect, text, style);
        Ink ink = FindInk(*Shoot(list));
        ASSERT_EQ(static_cast<int>(ink.bands.size()), c.bands);
        for (int i = 0; i < c.bands; ++i) {
            EXPECT_EQ(ink.bands[i].left, all.bands[i].left);
            EXPECT_LE(ink.bands[i].right, all.bands[i].right);
        }
        if (c.bands == 2) {
            EXPECT_EQ(ink.bands[0].right, all.bands[0].right);      // the first line whole
            EXPECT_LT(ink.bands[1].right, all.bands[1].left + 80);  // three letters of the second
        }
    }
}

TEST_F(RenderTest, TextColoursFadesAndRunTexturesAreShared) {
    TextStyle style = White(60);
    style.color = {0, 0, 1, 1};
    DrawList list;
    list.AddText({100, 1500, 900, 200}, "<color=#FF0000>red</color> blue", style);
    TextStyle faded = White(60);
    faded.color = {1, 1, 1, 0.5f};
    list.AddText({100, 1000, 900, 200}, "half", faded);
    auto shot = Shoot(list);
    int red = 0, blue = 0, brightestFaded = 0;
    for (int y = 0; y < shot->Height(); ++y) {
        for (int x = 0; x < shot->Width(); ++x) {
            Rgba c = shot->At(x, y);
            if (y < 500 && c.r > 200 && c.b < 40)
                ++red;
            if (y < 500 && c.b > 200 && c.r < 40)
                ++blue;
            if (y > 700 && y < 1000)
                brightestFaded = std::max(brightestFaded, c.g);
        }
    }
    EXPECT_GT(red, 100);
    EXPECT_GT(blue, 100);
    EXPECT_NEAR(brightestFaded, 128, 3);

    size_t textures = renderer->TextTextureCount();
    EXPECT_EQ(textures, 3u);  // "red", " blue", "half" and nothing else
    DrawList again;
    style.color = {0, 1, 0, 0.3f};  // new colours reuse the white glyph textures
    again.AddText({100, 1500, 900, 200}, "<color=#FF0000>red</color> blue", style);
    again.AddText({100, 1000, 900, 200}, "half", style);
    renderer->Draw(again);
    EXPECT_EQ(renderer->TextTextureCount(), textures);
}

}  // namespace
}  // namespace render_test
