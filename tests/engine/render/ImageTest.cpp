/*
 * Draws pictures from a temporary folder and checks them by the pixels of a shot, by the cache's
 * load and texture counts, and by captured log lines. The fixture writes the PNG and SVG files,
 * the tests build draw lists from them, and Shoot or the renderer's Draw runs a list through the
 * image cache. Canvas points count y upwards from the bottom, while rows read directly from a shot
 * count downwards.
 */
#include "engine/core/Log.h"
#include "engine/render/ImageCache.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace render_test {
namespace {

using engine::Color;
using engine::DrawCommand;
using engine::DrawList;
using engine::FillMethod;
using engine::Rect;

constexpr Rgba Black{0, 0, 0, 255};
constexpr Rgba White{255, 255, 255, 255};
constexpr Rgba Red{255, 0, 0, 255};
constexpr Rgba Blue{0, 0, 255, 255};

// Has a viewBox but no width or height, so its natural size has to come from the viewBox: 100 by
// 100.
constexpr const char* CircleSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><circle cx="50" cy="50" r="50" fill="#ffffff"/></svg>)";
// The opposite case: width and height without a viewBox. Its 2:1 shape shows whether the aspect is
// preserved.
constexpr const char* WideSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100"><rect width="200" height="100" fill="#00ff00"/></svg>)";

class ImageTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        engine::Log::SetTerminalOutput(false);
        // Capture starts before a test draws, so a count of log lines covers the whole test.
        engine::Log::StartCapture();
        WritePng("art/two.png", 40, 20);
        // One flat colour, so the fill test can tell shown parts from hidden ones whichever half a
        // probe hits.
        WritePng("art/white.png", 64, 64, true);
        WriteFile("art/circle.svg", CircleSvg);
        WriteFile("art/wide.svg", WideSvg);
    }
    void TearDown() override {
        // The log settings are static and outlive the fixture, so they are put back for the tests
        // that follow.
        engine::Log::StopCapture();
        engine::Log::SetTerminalOutput(true);
    }

    // Left half red, right half blue (or all white).
    void WritePng(const std::string& name, int w, int h, bool white = false) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
        // ASSERT_NE needs a function that returns void, and a failure leaves this helper only, not
        // its caller.
        ASSERT_NE(s, nullptr);
        // The right half takes the remainder, so an odd width is still covered: 5 splits into 2
        // and 3.
        SDL_Rect left{0, 0, w / 2, h}, right{w / 2, 0, w - w / 2, h};
        SDL_FillRect(s, &left,
                     white ? SDL_MapRGBA(s->format, 255, 255, 255, 255)
                           : SDL_MapRGBA(s->format, 255, 0, 0, 255));
        SDL_FillRect(s, &right,
                     white ? SDL_MapRGBA(s->format, 255, 255, 255, 255)
                           : SDL_MapRGBA(s->format, 0, 0, 255, 255));
        std::filesystem::create_directories((temp / name).parent_path());
        ASSERT_EQ(IMG_SavePNG(s, (temp / name).string().c_str()), 0);
        SDL_FreeSurface(s);
    }

    static DrawCommand Image(Rect rect, std::string path) {
        DrawCommand c;
        c.kind = DrawCommand::Kind::Image;
        c.rect = rect;
        c.image = std::move(path);
        return c;
    }

    static int Count(const std::string& text, const std::string& needle) {
        int n = 0;
        // Restarting one past the last hit counts overlapping matches too.
        for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
            ++n;
        return n;
    }
};

TEST_F(ImageTest, PngAndSvgAreDrawnIntoTheirRectangles) {
    DrawList list;
    list.Add(Image({100, 100, 400, 200}, "art/two.png"));
    list.Add(Image({540, 1000, 500, 500}, "art/circle.svg"));
    // The colour multiplies the white circle and its alpha blends the result over black: 255 × 0.5
    // gives the 128 expected below.
    auto tinted = Image({540, 400, 400, 400}, "art/circle.svg");
    tinted.color = {1, 0, 0, 0.5f};
    list.Add(tinted);
    auto shot = Shoot(list);
    // The picture spans x 100 to 500, so its colours meet at 300, and 550 lies beyond its right
    // edge.
    EXPECT_TRUE(Near(AtCanvas(*shot, 150, 200), Red));
    EXPECT_TRUE(Near(AtCanvas(*shot, 450, 200), Blue));
    EXPECT_TRUE(Near(AtCanvas(*shot, 550, 200), Black));
    EXPECT_TRUE(Near(AtCanvas(*shot, 790, 1250), White));
    EXPECT_TRUE(Near(AtCanvas(*shot, 550, 1010), Black));  // outside the circle, inside its square
    EXPECT_TRUE(Near(AtCanvas(*shot, 740, 600), {128, 0, 0, 255}));
    EXPECT_EQ(engine::Log::Captured().find("Image "), std::string::npos) << engine::Log::Captured();
}

// A drawing stretched to another shape is rasterised at that shape, not fitted inside it and
// blurred by the stretch: its edges stay sharp.
TEST_F(ImageTest, StretchedSvgIsRasterisedAtTheDrawnShape) {
    // The two files state their size differently: this one by width and height with an explicit
    // preserveAspectRatio, the next by a viewBox and a width alone, in single quotes. Both must
    // give up their own aspect when stretched.
    WriteFile(
        "art/bar.svg",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" preserveAspectRatio="xMidYMid">)"
        R"(<rect x="10" y="10" width="80" height="80" fill="#ffffff"/></svg>)");
    WriteFile("art/bar-box.svg",
              R"(<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100' width='50'>)"
              R"(<rect x="10" y="10" width="80" height="80" fill="#ffffff"/></svg>)");
    for (const char* path : {"art/bar.svg", "art/bar-box.svg"}) {
        SCOPED_TRACE(path);
        DrawList list;
        list.Add(Image({0, 0, 1000, 100}, path));  // ten times wider than high
        // At 1000 by 100 a drawing unit is 10 pixels wide and 1 high, so the bar runs from x = 100
        // to 900. A raster 100 pixels wide, stretched to this width, would smear the edge over
        // about ten pixels, and the ramp count would catch it.
        auto shot = Shoot(list);
        // Across the left edge (at x = 100) the grey ramp is a pixel or two, not a stretched one.
        int ramp = 0;
        for (int x = 80; x < 120; ++x) {
            // Row 1870 from the top is canvas y = 50 on a canvas 1920 high, the middle of the
            // image.
            int v = shot->At(x, 1870).r;
            ramp += v > 30 && v < 225 ? 1 : 0;
        }
        EXPECT_LE(ramp, 2);
        EXPECT_TRUE(Near(shot->At(90, 1870), Black, 30));
        EXPECT_TRUE(Near(shot->At(110, 1870), White, 30));
        EXPECT_TRUE(Near(shot->At(500, 1870), White));
        EXPECT_TRUE(Near(shot->At(500, 1823), Black, 30));  // the top margin is 10 of 100 rows
    }
}

TEST_F(ImageTest, TexturesAreReusedForTheSameFileAndNearbySizes) {
    auto& images = renderer->Images();
    // Draws the SVG once and the PNG at two sizes. The PNG is decoded once for both, so the
    // smaller copy must cost no load of its own.
    auto draw = [&](float size) {
        DrawList list;
        list.Add(Image({0, 0, size, size}, "art/circle.svg"));
        list.Add(Image({600, 0, size, size}, "art/two.png"));
        list.Add(Image({600, 600, size / 2, size / 2}, "art/two.png"));
        renderer->Draw(list);
    };
    draw(500);
    size_t loads = images.Loads();
    EXPECT_EQ(loads, 2u);  // one raster of the SVG, one decode of the PNG
    draw(500);
    draw(505);  // within the same rounded size
    EXPECT_EQ(images.Loads(), loads);
    draw(1000);  // twice the size: a sharper raster of the SVG, the PNG as it was
    EXPECT_EQ(images.Loads(), loads + 1);
    // The earlier raster stays beside the sharper one: two textures of the circle and one of the
    // PNG.
    EXPECT_EQ(images.TextureCount(), 3u);
    // A rounded size below the one asked for would mean enlarging the picture, so it may only
    // grow, by at most an eighth plus 8: 100 may become 120 at most, and 1 may become 9, since 1 /
    // 8 is 0 in integers.
    for (int size : {1, 8, 9, 100, 500, 1000, 1919}) {
        int rounded = engine::ImageCache::RoundedSize(size);
        EXPECT_GE(rounded, size);
        EXPECT_LE(rounded, size + size / 8 + 8) << size;
    }
}

TEST_F(ImageTest, PrefetchedImagesAreDecodedOnAWorkerAndDrawnFromTheCache) {
    // The same commands are prefetched, polled and drawn, so a size worked out differently in one
    // of those steps would show as an extra load.
    auto circle = Image({540, 1000, 500, 500}, "art/circle.svg");
    auto wide = Image({100, 100, 400, 800}, "art/wide.svg");
    wide.preserveAspect = true;
    auto missing = Image({0, 0, 100, 100}, "art/nothing-here.png");
    for (const auto* c : {&circle, &wide, &missing})
        renderer->PrefetchImage(*c);
    bool ready = false;
    // Waits up to 500 times 10 ms, about five seconds, so a worker that doesn't finish fails the
    // test instead of hanging it. The missing file must become ready as well: ready means settled,
    // not loaded.
    for (int i = 0; i < 500 && !ready; ++i) {
        ready = renderer->IsImageReady(circle) && renderer->IsImageReady(wide) &&
                renderer->IsImageReady(missing);
        if (!ready)
            SDL_Delay(10);
    }
    ASSERT_TRUE(ready);
    EXPECT_EQ(renderer->Images().Loads(), 2u);  // the missing file is never decoded
    DrawList list;
    list.Add(circle);
    list.Add(wide);
    list.Add(missing);
    auto shot = Shoot(list);
    EXPECT_EQ(renderer->Images().Loads(), 2u);  // nothing decoded again on the main thread
    EXPECT_TRUE(Near(AtCanvas(*shot, 790, 1250), White));
    EXPECT_TRUE(Near(AtCanvas(*shot, 300, 500), {0, 255, 0, 255}));
    // The missing file is prefetched, polled and drawn, yet only one line may be logged for it.
    EXPECT_EQ(Count(engine::Log::Captured(), "Image art/nothing-here.png: not found"), 1)
        << engine::Log::Captured();
}

// Items scrolled out of their clip are skipped before their image or text is prepared.
TEST_F(ImageTest, ItemsOutsideTheClipAreNotPrepared) {
    // The clip covers y 1000 to 1500. The circle ends at 400 and the first text starts at 1600, so
    // both miss it.
    DrawList list;
    list.PushClip({0, 1000, 1080, 500});
    list.Add(Image({0, 100, 300, 300}, "art/circle.svg"));
    list.AddText({0, 1600, 500, 100}, "out of view", engine::TextStyle{});
    engine::TextStyle tall;
    tall.align = engine::TextAlign::LowerLeft;  // overflows upwards into the clip
    // This rectangle ends at y = 800, below the clip, so a test on rectangles alone would drop the
    // text. Its eight lines give the eight runs expected; the text out of view adds none.
    list.AddText({0, 700, 1080, 100}, "a\nb\nc\nd\ne\nf\ng\nh", tall);
    list.PopClip();
    renderer->Draw(list);
    EXPECT_EQ(renderer->Images().Loads(), 0u);
    EXPECT_EQ(renderer->TextTextureCount(), 8u);  // only the overflowing lines' runs
}

TEST_F(ImageTest, MissingBrokenAndOutsideImagesLogOnceAndDrawNothing) {
    WriteFile("art/broken.png", "this is not a png");
    WriteFile("art/broken.svg", "<html>no svg here</html>");
    WriteFile("art/empty.png", "");
    WriteFile("art/empty.svg", "");
    // Besides absent, malformed and empty files, the last two paths lead outside the image folder
    // and must fail like the rest.
    const char* paths[] = {"art/missing.svg", "art/broken.png", "art/broken.svg", "art/empty.png",
                           "art/empty.svg",   "../outside.png", "/etc/hosts"};
    DrawList list;
    // Against a white sheet, a failed image that still painted something in another colour would
    // show at the probe.
    list.AddRect({0, 0, 1080, 1920}, {1, 1, 1, 1});
    for (const char* path : paths) {
        list.Add(Image({100, 100, 800, 800}, path));
        auto hole = Image({100, 1000, 800, 800}, "art/two.png");
        // Uses the same path as a mask, so failures met through a mask and through an image must
        // share one log line.
        hole.kind = DrawCommand::Kind::CutOut;
        hole.mask = path;
        hole.maskRect = {200, 1100, 100, 100};
        list.Add(hole);
    }
    // With the shot, the list is drawn four times and uses each path twice, as image and as mask.
    // One line for eight uses shows that failures are remembered.
    for (int frame = 0; frame < 3; ++frame) {
        renderer->Draw(list);
    }
    auto shot = Shoot(list);
    EXPECT_TRUE(Near(AtCanvas(*shot, 500, 500), White));
    // A copy taken before ForgetFailures, so the second round of failures can't disturb the
    // counts.
    std::string log = engine::Log::Captured();
    for (const char* path : paths) {
        EXPECT_EQ(Count(log, std::string("Image ") + path + ":"), 1) << path << "\n" << log;
    }
    // Decoded on the worker, the same files fail the same way.
    renderer->Images().ForgetFailures();
    for (const char* path : {"art/empty.png", "art/broken.png"}) {
        renderer->Images().Prefetch(path, 100, 100);
        // Ready covers failure as well, so the loop also ends for a file that can't be decoded,
        // and Get then returns null.
        while (!renderer->Images().IsReady(path, 100, 100)) {
            SDL_Delay(1);
        }
        EXPECT_EQ(renderer->Images().Get(path, 100, 100), nullptr);
    }
    EXPECT_NE(engine::Log::Captured().find("Image art/empty.png: the file is empty"),
              std::string::npos);
}

// No picture can hold the game: files over the budget are refused before they are decoded, on
// the worker, with a line that says why; the pictures beside them still show.
TEST_F(ImageTest, PicturesOverTheBudgetAreRefusedWithTheirReason) {
    auto polygon = [](int points) {
        std::string s = R"(<svg xmlns="http://www.w3.org/2000/svg" width="850" height="1700">)"
                        R"(<polygon fill="#f00" points=")";
        // Multiplying and taking remainders scatters the points over the page the same way on each
        // run. The index is long long because 99999 × 104729 is over ten billion, past 32 bits.
        for (long long i = 0; i < points; ++i)
            s += std::to_string(i * 7919 % 850) + "," + std::to_string(i * 104729 % 1700) + " ";
        return s + R"("/></svg>)";
    };
    WriteFile("art/polygon-20k.svg", polygon(20'000));
    // A point takes at most nine characters, so this file stays near 900,000 bytes, under the
    // limit of 1,048,576 set below. It is the coordinate count that gets it refused: two for each
    // point.
    WriteFile("art/polygon-100k.svg", polygon(100'000));
    // A PNG header that claims 100000 × 100000 pixels.
    std::string huge = "\x89PNG\r\n\x1a\n";
    for (int byte : std::initializer_list<int>{0,    0, 0, 13,   'I',  'H', 'D', 'R', 0, 1, 0x86,
                                               0xa0, 0, 1, 0x86, 0xa0, 8,   6,   0,   0, 0})
        huge.push_back(static_cast<char>(byte));
    WriteFile("art/huge.png", huge);
    engine::ImageBudget budget;
    budget.maxFileBytes = 1u << 20;
    budget.waitPerFrame = budget.decodeTime;  // as headless: every frame complete
    // A second cache over the same folder, because the small budget has to be given at
    // construction.
    engine::ImageCache images(renderer->Sdl(), temp.Path(), budget);
    // A valid drawing padded with 2 MiB of spaces, so only its length can be the reason for
    // refusal.
    WriteFile("art/big.svg", std::string(CircleSvg) + std::string(2u << 20, ' '));
    struct Case {
        const char* path;
        const char* reason;
    };
    const Case cases[] = {
        {"art/polygon-20k.svg", "a shape has 40000 coordinates, more than the 4000"},
        {"art/polygon-100k.svg", "a shape has 200000 coordinates"},
        {"art/huge.png", "100000x100000 pixels"},
        {"art/big.svg", "more than the 1048576 a picture may have"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(images.Get(c.path, 850, 1700), nullptr) << c.path;
    }
    EXPECT_NE(images.Get("art/circle.svg", 100, 100), nullptr);
    std::string log = engine::Log::Captured();
    for (const Case& c : cases) {
        auto line = log.find(std::string("Image ") + c.path + ":");
        ASSERT_NE(line, std::string::npos) << c.path << "\n" << log;
        // Only this file's own line is searched, so another file's reason can't satisfy the check.
        // Without a final newline, find returns npos and substr stops at the end of the log.
        std::string text = log.substr(line, log.find('\n', line) - line);
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }
    // A raster size beyond the budget is drawn from a picture of the largest side allowed.
    images.EndFrame();
    // Too large a request is capped, not refused: the texture comes back exactly maxRasterSide
    // wide.
    SDL_Texture* wide = images.Get("art/wide.svg", 20'000, 100);
    ASSERT_NE(wide, nullptr);
    int w = 0, h = 0;
    SDL_QueryTexture(wide, nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, budget.maxRasterSide);
}

TEST_F(ImageTest, FillAmountShowsPartOfTheImage) {
    struct Case {
        FillMethod method;
        float amount;
        std::vector<std::pair<engine::Vec2, bool>> probes;  // canvas point, lit
    };
    // The image covers 200..600 both ways.
    const std::vector<Case> cases = {
        {FillMethod::Horizontal,
         0.25f,
         {{{250, 400}, true}, {{350, 400}, false}, {{550, 400}, false}}},
        {FillMethod::Vertical, 0.5f, {{{400, 300}, true}, {{400, 500}, false}}},
        // Radial sweeps clockwise from twelve o'clock.
        {FillMethod::Radial360,
         0.25f,
         {{{500, 500}, true},
          {{300, 500}, false},
          {{500, 300}, false},
          {{300, 300}, false},
          {{590, 410}, true}}},
        {FillMethod::Radial360,
         0.75f,
         {{{500, 500}, true},
          {{500, 300}, true},
          {{300, 300}, true},
          {{300, 500}, false},
          {{210, 390}, true},
          {{210, 410}, false}}},
        {FillMethod::Radial360, 0.125f, {{{450, 590}, true}, {{590, 450}, false}}},
        {FillMethod::Horizontal, 0.0f, {{{210, 400}, false}}},
    };
    // The image's centre is (400, 400). Horizontal 0.25 shows x up to 300 and vertical 0.5 shows y
    // up to 400, from the left and the bottom. Radially, 0.25 ends at three o'clock and 0.75 at
    // nine, so (210, 390) is lit and (210, 410) is not. 0.125 ends at 45 degrees: (450, 590) lies
    // about 15 degrees past twelve, (590, 450) about 75.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.method) << " " << c.amount);
        DrawList list;
        auto cmd = Image({200, 200, 400, 400}, "art/white.png");
        cmd.fillAmount = c.amount;
        cmd.fillMethod = c.method;
        list.Add(cmd);
        auto shot = Shoot(list);
        for (const auto& [point, lit] : c.probes) {
            EXPECT_TRUE(Near(AtCanvas(*shot, point.x, point.y), lit ? White : Black))
                << "at " << point.x << "," << point.y;
        }
    }
}

TEST_F(ImageTest, PreserveAspectFitsTheImageInsideItsRectangle) {
    DrawList list;
    auto png = Image({100, 100, 400, 400}, "art/two.png");  // 2:1 in a square: a band 200 high
    png.preserveAspect = true;
    list.Add(png);
    auto svg = Image({600, 100, 400, 800}, "art/wide.svg");  // 2:1 in a tall rectangle
    svg.preserveAspect = true;
    list.Add(svg);
    auto shot = Shoot(list);
    // The band is centred, covering y 200 to 400, so the probes at 150 and 450 find the bare
    // background.
    EXPECT_TRUE(Near(AtCanvas(*shot, 300, 150), Black));
    EXPECT_TRUE(Near(AtCanvas(*shot, 300, 450), Black));
    EXPECT_TRUE(Near(AtCanvas(*shot, 150, 300), Red));
    EXPECT_TRUE(Near(AtCanvas(*shot, 450, 300), Blue));
    // 400 wide at 2:1 is 200 high, centred between y 100 and 900: the picture covers 400 to 600,
    // and 380 and 620 fall just outside.
    EXPECT_TRUE(Near(AtCanvas(*shot, 800, 500), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(AtCanvas(*shot, 800, 380), Black));
    EXPECT_TRUE(Near(AtCanvas(*shot, 800, 620), Black));
    auto natural = renderer->Images().NaturalSize("art/wide.svg");
    ASSERT_TRUE(natural.has_value());
    // Natural sizes come from the file, not from the rectangle drawn: width and height here, then
    // a viewBox, then the PNG's pixels.
    EXPECT_EQ(*natural, (engine::Vec2{200, 100}));
    EXPECT_EQ(renderer->Images().NaturalSize("art/circle.svg"), (engine::Vec2{100, 100}));
    EXPECT_EQ(renderer->Images().NaturalSize("art/two.png"), (engine::Vec2{40, 20}));
}

TEST_F(ImageTest, CutOutLeavesAHoleInTheShapeOfTheMask) {
    DrawList list;
    list.AddRect({0, 0, 1080, 1920}, {1, 1, 1, 1});
    DrawCommand dim;  // a dark veil with a square hole
    dim.kind = DrawCommand::Kind::CutOut;
    dim.rect = {0, 0, 1080, 900};
    dim.color = {0, 0, 0, 0.8f};
    // With no mask named, the whole maskRect is cut out: 100 to 300 both ways.
    dim.maskRect = {100, 100, 200, 200};
    list.Add(dim);
    DrawCommand round = dim;  // the same with a round hole from an SVG
    round.rect = {0, 1000, 1080, 900};
    round.mask = "art/circle.svg";
    round.maskRect = {400, 1200, 400, 400};
    list.Add(round);
    // Lies over the first veil, so its hole must show the veil and not the white sheet. maskRect
    // is in canvas units like rect, not relative to it.
    DrawCommand picture = Image({600, 100, 400, 400}, "art/two.png");  // an image with a hole
    picture.kind = DrawCommand::Kind::CutOut;
    picture.maskRect = {700, 200, 100, 100};
    list.Add(picture);
    auto shot = Shoot(list);
    // Black at 0.8 over white leaves 255 × 0.2 = 51.
    constexpr Rgba Veil{51, 51, 51, 255};
    EXPECT_TRUE(Near(AtCanvas(*shot, 200, 200), White));
    EXPECT_TRUE(Near(AtCanvas(*shot, 50, 50), Veil));
    EXPECT_TRUE(Near(AtCanvas(*shot, 350, 200), Veil));
    EXPECT_TRUE(Near(AtCanvas(*shot, 600, 1400), White));  // the circle's centre
    EXPECT_TRUE(Near(AtCanvas(*shot, 410, 1210), Veil));   // inside its square, outside the circle
    EXPECT_TRUE(Near(AtCanvas(*shot, 750, 250), Veil));    // the hole shows what lies beneath
    EXPECT_TRUE(Near(AtCanvas(*shot, 650, 150), Red));
    EXPECT_TRUE(Near(AtCanvas(*shot, 950, 450), Blue));
    EXPECT_TRUE(Near(AtCanvas(*shot, 500, 950), White));  // between the two veils
}

}  // namespace
}  // namespace render_test
