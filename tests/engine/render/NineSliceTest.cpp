#include <string>

#include "engine/core/Log.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace render_test {
namespace {

using engine::DrawCommand;
using engine::DrawList;
using engine::Rect;

constexpr Rgba Red{255, 0, 0, 255};
constexpr Rgba Green{0, 255, 0, 255};
constexpr Rgba Yellow{255, 255, 0, 255};
constexpr Rgba Blue{0, 0, 255, 255};

// A 30 × 30 picture in nine parts of 10: red corners, green top and bottom edges, yellow left
// and right edges, a blue middle.
constexpr const char* SlicesSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 30 30">
<rect width="30" height="30" fill="#ffff00"/>
<rect x="10" width="10" height="30" fill="#00ff00"/>
<rect x="10" y="10" width="10" height="10" fill="#0000ff"/>
<rect width="10" height="10" fill="#ff0000"/><rect x="20" width="10" height="10" fill="#ff0000"/>
<rect y="20" width="10" height="10" fill="#ff0000"/><rect x="20" y="20" width="10" height="10" fill="#ff0000"/>
</svg>)";

class NineSliceTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        engine::Log::SetTerminalOutput(false);
        WriteSlicesPng("art/slices.png");
        WriteFile("art/slices.svg", SlicesSvg);
    }
    void TearDown() override { engine::Log::SetTerminalOutput(true); }

    void WriteSlicesPng(const std::string& name) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 30, 30, 32, SDL_PIXELFORMAT_ABGR8888);
        ASSERT_NE(s, nullptr);
        auto fill = [&](int x, int y, int w, int h, Rgba k) {
            SDL_Rect r{x, y, w, h};
            SDL_FillRect(s, &r, SDL_MapRGBA(s->format, k.r, k.g, k.b, k.a));
        };
        fill(0, 0, 30, 30, Yellow);
        fill(10, 0, 10, 30, Green);
        fill(10, 10, 10, 10, Blue);
        for (int x : {0, 20})
            for (int y : {0, 20})
                fill(x, y, 10, 10, Red);
        std::filesystem::create_directories((temp / name).parent_path());
        ASSERT_EQ(IMG_SavePNG(s, (temp / name).string().c_str()), 0);
        SDL_FreeSurface(s);
    }

    static DrawCommand Sliced(Rect rect, std::string path, float border, float scale) {
        DrawCommand c;
        c.kind = DrawCommand::Kind::Image;
        c.rect = rect;
        c.image = std::move(path);
        c.sliced = true;
        c.border = {border, border, border, border};
        c.borderScale = scale;
        return c;
    }
};

// The corners come out border × borderScale canvas units large however far the rectangle is
// stretched; the edges stretch along their length only and the middle takes the rest.
TEST_F(NineSliceTest, CornersKeepTheirSizeWhenTheRectangleIsStretched) {
    struct Case {
        const char* image;
        Rect rect;
        float scale;
    };
    const Case cases[] = {
        {"art/slices.png", {100, 100, 600, 300}, 1},
        {"art/slices.png", {100, 600, 900, 200}, 3},
        {"art/slices.svg", {100, 1000, 700, 400}, 2},
        {"art/slices.svg", {50, 1500, 300, 350}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image + std::string(" at borderScale ") + std::to_string(c.scale));
        DrawList list;
        list.Add(Sliced(c.rect, c.image, 10, c.scale));
        auto shot = Shoot(list);
        float corner = 10 * c.scale;
        const Rect& r = c.rect;
        float inner = corner / 2, outer = corner * 1.5f;  // inside the corner, just beyond it
        struct Probe {
            float x, y;
            Rgba expected;
        };
        const Probe probes[] = {
            {r.x + inner, r.y + inner, Red},
            {r.x + r.width - inner, r.y + inner, Red},
            {r.x + inner, r.y + r.height - inner, Red},
            {r.x + r.width - inner, r.y + r.height - inner, Red},
            {r.x + outer, r.y + inner, Green},
            {r.x + r.width - outer, r.y + r.height - inner, Green},
            {r.x + r.width / 2, r.y + inner, Green},
            {r.x + inner, r.y + outer, Yellow},
            {r.x + r.width - inner, r.y + r.height - outer, Yellow},
            {r.x + inner, r.y + r.height / 2, Yellow},
            {r.x + outer, r.y + outer, Blue},
            {r.x + r.width / 2, r.y + r.height / 2, Blue},
        };
        for (const Probe& p : probes) {
            EXPECT_TRUE(Near(AtCanvas(*shot, p.x, p.y), p.expected, 8))
                << "at canvas " << p.x << "," << p.y;
        }
    }
}

// Borders that together take the whole picture, as a pill's round ends do, leave no middle to
// stretch: the texels at the seam fill the band between the borders instead of leaving a gap.
TEST_F(NineSliceTest, BordersThatTakeThePictureStretchTheSeamBetweenThem) {
    DrawList list;
    list.Add(Sliced({100, 100, 600, 300}, "art/slices.svg", 15, 1));
    auto shot = Shoot(list);
    // The seam runs through the blue middle and the yellow side edges of the picture.
    EXPECT_TRUE(Near(AtCanvas(*shot, 400, 250), Blue, 8)) << "the middle";
    EXPECT_TRUE(Near(AtCanvas(*shot, 104, 250), Yellow, 8)) << "the left edge";
    EXPECT_TRUE(Near(AtCanvas(*shot, 696, 250), Yellow, 8)) << "the right edge";
    EXPECT_TRUE(Near(AtCanvas(*shot, 400, 104), Green, 8)) << "the bottom edge";
    EXPECT_TRUE(Near(AtCanvas(*shot, 104, 104), Red, 8)) << "a corner";
}

TEST_F(NineSliceTest, ARectangleSmallerThanTwoCornersShrinksTheCornersAlike) {
    DrawList list;
    // Corners of 20 want 40 across; 16 wide scales them to 8 each way, so they stay square.
    list.Add(Sliced({200, 200, 16, 400}, "art/slices.png", 10, 2));
    // Unsliced, the same picture's corner stretches with the rectangle: the probes tell apart.
    DrawCommand plain = Sliced({400, 200, 600, 300}, "art/slices.png", 10, 1);
    plain.sliced = false;
    list.Add(plain);
    auto shot = Shoot(list);
    EXPECT_TRUE(Near(AtCanvas(*shot, 204, 204), Red, 8));
    EXPECT_TRUE(Near(AtCanvas(*shot, 212, 204), Red, 8));
    EXPECT_TRUE(Near(AtCanvas(*shot, 212, 596), Red, 8));
    EXPECT_TRUE(Near(AtCanvas(*shot, 204, 230), Yellow, 8));
    EXPECT_TRUE(Near(AtCanvas(*shot, 204, 400), Yellow, 8));
    EXPECT_TRUE(Near(AtCanvas(*shot, 415, 205), Red, 8));
    EXPECT_TRUE(Near(AtCanvas(*shot, 500, 205), Red, 8));
}

}  // namespace
}  // namespace render_test
