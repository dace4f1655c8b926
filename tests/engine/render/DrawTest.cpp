/*
 * Draws small command lists through the renderer and checks single pixels of the resulting
 * screenshots. A list is filled in canvas units, 1080 by 1920 with y up; Shoot turns it into a
 * picture, whose own coordinates count from the top-left with y down, while AtCanvas takes canvas
 * points. Later tests cover resizing, windows with and without a display, the software backend and
 * input events. Tests that need another renderer call Start or reset the fixture's one first.
 */
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace render_test {
namespace {

using engine::Color;
using engine::DrawCommand;
using engine::DrawList;
using engine::FillMethod;
using engine::Rect;

// Expected colours are bytes from 0 to 255, while the draw lists take fractions from 0 to 1.
constexpr Rgba Black{0, 0, 0, 255};
constexpr Rgba White{255, 255, 255, 255};
constexpr Rgba Red{255, 0, 0, 255};
constexpr Rgba Blue{0, 0, 255, 255};

TEST_F(RenderTest, HeadlessUsesOpenGLOnTheOffscreenDriver) {
    EXPECT_TRUE(renderer->IsHeadless());
    EXPECT_EQ(renderer->BackendName(), "opengl");
    EXPECT_FLOAT_EQ(renderer->Scale(), 1.0f);
}

TEST_F(RenderTest, RectanglesLandWhereTheCanvasSaysWithYUp) {
    DrawList list;
    list.AddRect({0, 0, 100, 100}, {1, 0, 0, 1});       // lower-left corner
    list.AddRect({980, 1820, 100, 100}, {0, 0, 1, 1});  // upper-right corner
    list.AddRect({500, 900, 80, 80}, {0, 1, 0, 1});     // centre
    list.AddRect({500, 900, 80, 80}, {1, 1, 1, 0.5f});  // half white over the green
    auto shot = Shoot(list);
    struct Probe {
        int x, y;  // pixels from the top-left
        Rgba expected;
    };
    // A picture row is 1920 minus the canvas y: row 1870 is y 50, inside the red square, and row
    // 980 is y 940, inside the centre one. The centre square spans columns 500 to 579, so 499 and
    // 580 test its two edges. Half white over green gives 128, 255, 128.
    const Probe probes[] = {
        {50, 1870, Red},
        {50, 50, Black},
        {1030, 50, Blue},
        {1030, 1870, Black},
        {540, 980, {128, 255, 128, 255}},
        {499, 980, Black},
        {580, 980, Black},
    };
    for (const auto& p : probes) {
        EXPECT_TRUE(Near(shot->At(p.x, p.y), p.expected, 2)) << "at " << p.x << "," << p.y;
    }
}

TEST_F(RenderTest, OutputsOfOtherShapesAreLetterboxed) {
    struct Case {
        int width, height;
        bool sideBars;  // else bars above and below
    };
    // At 1000x1000 the scale is 1000/1920, about 0.52, so the canvas is 562.5 pixels wide and barX
    // is 218. At 540x1400 the scale is 0.5, the canvas is 960 high and barY is 220.
    const Case cases[] = {{1000, 1000, true}, {540, 1400, false}, {900, 1200, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        Start(c.width, c.height);
        float scale = std::min(c.width / 1080.0f, c.height / 1920.0f);
        EXPECT_FLOAT_EQ(renderer->Scale(), scale);
        DrawList list;
        // Reaches past the canvas on every side, so the bars stay black only if drawing is cut at
        // the canvas edge.
        list.AddRect({-500, -500, 3000, 3000}, {1, 1, 1, 1});  // larger than the canvas
        list.AddRect({0, 0, 1080, 10}, {1, 0, 0, 1});          // the canvas's bottom strip
        auto shot = Shoot(list);
        int barX = static_cast<int>((c.width - 1080 * scale) / 2);
        int barY = static_cast<int>((c.height - 1920 * scale) / 2);
        EXPECT_TRUE(Near(shot->At(c.width / 2, c.height / 2), White));
        if (c.sideBars) {
            ASSERT_GT(barX, 2);
            EXPECT_TRUE(Near(shot->At(barX / 2, c.height / 2), Black));
            EXPECT_TRUE(Near(shot->At(c.width - barX / 2 - 1, c.height / 2), Black));
            EXPECT_TRUE(Near(shot->At(barX + 2, c.height / 2), White));
        } else {
            ASSERT_GT(barY, 2);
            EXPECT_TRUE(Near(shot->At(c.width / 2, barY / 2), Black));
            EXPECT_TRUE(Near(shot->At(c.width / 2, c.height - barY / 2 - 1), Black));
        }
        // The bottom strip sits on the canvas's bottom edge, above the lower bar.
        EXPECT_TRUE(Near(shot->At(c.width / 2, c.height - barY - 2), Red));
        // Mapping there and back must return the starting point, with the bars and the flip of y
        // undone.
        EXPECT_NEAR(renderer->ToCanvas(renderer->ToPixels({123, 456})).x, 123, 1e-3);
        EXPECT_NEAR(renderer->ToCanvas(renderer->ToPixels({123, 456})).y, 456, 1e-3);
    }
}

TEST_F(RenderTest, ClipsIntersectAndPopBack) {
    DrawList list;
    list.PushClip({100, 100, 400, 400});
    list.PushClip({300, 300, 400, 400});  // intersection: 300..500 both ways
    // Point (600, 400) lies in the second rectangle but not in the first, so it stays black only
    // if nested clips intersect rather than replace each other.
    list.AddRect({0, 0, 1080, 1920}, {1, 0, 0, 1});
    list.PopClip();
    list.AddRect({0, 0, 1080, 1920}, {0, 0, 1, 0.5f});  // only inside the first clip
    list.PopClip();
    list.AddRect({900, 900, 100, 100}, {1, 1, 1, 1});  // unclipped again
    list.PushClip({600, 600, 100, 0});                 // empty: nothing inside shows
    list.AddRect({0, 0, 1080, 1920}, {0, 1, 0, 1});
    list.PopClip();
    auto shot = Shoot(list);
    EXPECT_TRUE(Near(AtCanvas(*shot, 400, 400), {128, 0, 127, 255}));  // red under half blue
    EXPECT_TRUE(Near(AtCanvas(*shot, 200, 200), {0, 0, 128, 255}));    // first clip only
    EXPECT_TRUE(Near(AtCanvas(*shot, 250, 450), {0, 0, 128, 255}));
    EXPECT_TRUE(Near(AtCanvas(*shot, 600, 400), Black));  // outside both
    EXPECT_TRUE(Near(AtCanvas(*shot, 50, 50), Black));
    EXPECT_TRUE(Near(AtCanvas(*shot, 950, 950), White));
    // Just above the lower edge of the empty clip: it would turn green if a height of 0 were taken
    // as no clip.
    EXPECT_TRUE(Near(AtCanvas(*shot, 650, 601), Black));
}

TEST_F(RenderTest, ALayerIsComposedFirstAndFadedAsOne) {
    DrawList list;
    list.AddRect({0, 0, 1080, 1920}, {1, 1, 1, 1});
    list.BeginLayer(0.5f);
    list.AddRect({100, 100, 400, 400}, {1, 0, 0, 1});
    // Fading each rectangle by itself would give 128, 64, 192 where they overlap, since the red
    // would show through. Composed first, blue alone is faded over white: 128, 128, 255.
    list.AddRect({300, 300, 400, 400}, {0, 0, 1, 1});  // overlaps the red one
    list.AddRect({800, 800, 100, 100}, {0, 0, 0, 0.5f});
    list.EndLayer();
    auto shot = Shoot(list);
    // Inside one layer the blue covers the red; only then is the whole faded over the white.
    EXPECT_TRUE(Near(AtCanvas(*shot, 400, 400), {128, 128, 255, 255}));
    EXPECT_TRUE(Near(AtCanvas(*shot, 200, 200), {255, 128, 128, 255}));
    EXPECT_TRUE(Near(AtCanvas(*shot, 50, 50), White));
    // Half-transparent content keeps its own alpha: 25% black over white.
    EXPECT_TRUE(Near(AtCanvas(*shot, 850, 850), {191, 191, 191, 255}));
}

TEST_F(RenderTest, NestedLayersMultiplyTheirAlphas) {
    DrawList list;
    list.AddRect({0, 0, 1080, 1920}, {1, 1, 1, 1});
    list.BeginLayer(0.5f);
    list.AddRect({0, 0, 200, 200}, {0, 0, 0, 1});
    // Begun inside the outer layer, so its black ends at 0.5 * 0.5 = 0.25 opacity, and 255 * 0.75
    // is 191. The outer layer's own black has 0.5 and gives 128.
    list.BeginLayer(0.5f);
    list.AddRect({500, 500, 200, 200}, {0, 0, 0, 1});
    list.EndLayer();
    list.EndLayer();
    auto shot = Shoot(list);
    EXPECT_TRUE(Near(AtCanvas(*shot, 100, 100), {128, 128, 128, 255}));
    EXPECT_TRUE(Near(AtCanvas(*shot, 600, 600), {191, 191, 191, 255}));
}

// Layer textures are pooled: what an earlier layer drew must not show through a later one.
TEST_F(RenderTest, ReusedLayersStartEmpty) {
    DrawList first;
    first.BeginLayer(1.0f);
    first.AddRect({100, 100, 200, 200}, {1, 0, 0, 1});
    first.EndLayer();
    first.BeginLayer(1.0f);  // the same depth again, in the same frame
    first.AddRect({100, 500, 200, 200}, {0, 0, 1, 1});
    first.EndLayer();
    auto one = Shoot(first);
    EXPECT_TRUE(Near(AtCanvas(*one, 200, 200), Red));
    EXPECT_TRUE(Near(AtCanvas(*one, 200, 600), Blue));
    // A second frame draws elsewhere, so red or blue at the old places would have to come from a
    // layer that was not cleared.
    DrawList second;
    second.BeginLayer(1.0f);
    second.AddRect({700, 700, 200, 200}, {0, 1, 0, 1});
    second.AddRect({0, 1800, 1080, 0}, {1, 1, 1, 1});  // empty
    second.EndLayer();
    second.BeginLayer(0.5f);
    second.EndLayer();  // an empty layer draws nothing
    auto two = Shoot(second);
    EXPECT_TRUE(Near(AtCanvas(*two, 200, 200), Black));
    EXPECT_TRUE(Near(AtCanvas(*two, 200, 600), Black));
    EXPECT_TRUE(Near(AtCanvas(*two, 800, 800), {0, 255, 0, 255}));
}

TEST_F(RenderTest, GradientsRunFromTheFirstColourToTheSecond) {
    DrawList list;
    list.AddGradient({0, 0, 500, 1000}, {1, 0, 0, 1}, {0, 0, 1, 1}, false);  // bottom red, top blue
    list.AddGradient({540, 0, 540, 1000}, {0, 1, 0, 1}, {1, 1, 1, 1},
                     true);  // left green, right white
    auto shot = Shoot(list);
    // The end probes sit one unit inside, less than one colour step from the pure colours. The
    // middle ones are the mean of both ends, so a channel going from 0 to 255 reads 128.
    EXPECT_TRUE(Near(AtCanvas(*shot, 250, 1), Red, 4));
    EXPECT_TRUE(Near(AtCanvas(*shot, 250, 999), Blue, 4));
    EXPECT_TRUE(Near(AtCanvas(*shot, 250, 500), {128, 0, 128, 255}, 4));
    EXPECT_TRUE(Near(AtCanvas(*shot, 541, 500), {0, 255, 0, 255}, 4));
    EXPECT_TRUE(Near(AtCanvas(*shot, 1079, 500), White, 4));
    EXPECT_TRUE(Near(AtCanvas(*shot, 810, 500), {128, 255, 128, 255}, 4));
}

TEST_F(RenderTest, ScreenshotCreatesItsFolderAndReportsFailure) {
    DrawList list;
    list.AddRect({0, 0, 1080, 1920}, {0, 1, 0, 1});
    renderer->Draw(list);
    renderer->Present();  // a screenshot after presenting still has the frame
    // Neither folder exists, so Screenshot has to create them.
    auto file = temp / "deep" / "er" / "frame.png";
    ASSERT_TRUE(renderer->Screenshot(file).Ok());
    Picture p(file);
    ASSERT_TRUE(p.Ok());
    EXPECT_EQ(p.Width(), 1080);
    EXPECT_EQ(p.Height(), 1920);
    EXPECT_TRUE(Near(p.At(10, 10), {0, 255, 0, 255}));
    // A plain file stands where a folder is needed, which makes the failure certain without
    // relying on permissions.
    WriteFile("blocker", "x");
    auto bad = renderer->Screenshot(temp / "blocker" / "frame.png");
    EXPECT_FALSE(bad.Ok());
}

TEST_F(RenderTest, ResizingChangesTheMappingAndTheFrame) {
    renderer->Resize(800, 800);
    EXPECT_EQ(renderer->OutputWidth(), 800);
    // 800/1920 is the smaller ratio. The canvas is then 450 pixels wide, so its left edge is at
    // (800 - 450) / 2 = 175 and pixel 10 lies in the bar.
    EXPECT_FLOAT_EQ(renderer->Scale(), 800 / 1920.0f);
    DrawList list;
    list.AddRect({0, 0, 1080, 1920}, {1, 1, 1, 1});
    auto shot = Shoot(list);
    EXPECT_EQ(shot->Width(), 800);
    EXPECT_EQ(shot->Height(), 800);
    EXPECT_TRUE(Near(shot->At(400, 400), White));
    EXPECT_TRUE(Near(shot->At(10, 400), Black));
    EXPECT_NEAR(renderer->ToPixels({0, 0}).x, (800 - 1080 * 800 / 1920.0f) / 2, 1e-3);
}

// Without a display, SDL would quietly open its offscreen driver and the window would run unseen
// for ever: asking for a window fails instead, saying how to get a display.
TEST_F(RenderTest, AWindowWithoutADisplayFailsAndSaysHowToGetOne) {
    // The fixture's renderer has to go first, as its own use of SDL video would spoil the later
    // check that none is running.
    renderer.reset();
    const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    // Holds copies, because the pointer from getenv need not stay valid once the environment
    // changes.
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* name : names) {
        if (const char* value = std::getenv(name))
            saved.emplace_back(name, value);
        unsetenv(name);
    }
    engine::RendererOptions options;
    options.width = 540;
    options.height = 960;
    auto made = engine::Renderer::Create(options);
    // Restored before the first assertion: a fatal one returns at once and would leave later tests
    // without these variables. Those that were unset stay unset.
    for (const auto& [name, value] : saved)
        setenv(name.c_str(), value.c_str(), 1);
    ASSERT_FALSE(made.Ok()) << "a window opened on " << SDL_GetCurrentVideoDriver();
    EXPECT_NE(made.Message().find("No display"), std::string::npos) << made.Message();
    EXPECT_NE(made.Message().find("xvfb-run"), std::string::npos) << made.Message();
    EXPECT_NE(made.Message().find("--headless"), std::string::npos) << made.Message();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the failed attempt leaves no video running";
    // Headless still works afterwards.
    Start(540, 960);
    EXPECT_TRUE(renderer->IsHeadless());
}

// Only where a display exists (run under xvfb-run): the window draws and presents the same frame.
TEST_F(RenderTest, AWindowDrawsWhereThereIsADisplay) {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        GTEST_SKIP() << "no display";
    }
    renderer.reset();
    engine::RendererOptions options;
    options.width = 540;
    options.height = 960;
    auto made = engine::Renderer::Create(options);
    ASSERT_TRUE(made.Ok()) << made.Message();
    auto& window = *made.Value();
    EXPECT_FALSE(window.IsHeadless());
    EXPECT_STRNE(SDL_GetCurrentVideoDriver(), "offscreen");  // earlier headless runs leave no trace
    DrawList list;
    // A quarter of the canvas, at the lower left, so the picture also shows whether it is upside
    // down or mirrored.
    list.AddRect({0, 0, 540, 960}, {1, 0, 0, 1});
    for (int i = 0; i < 3; ++i) {
        window.Draw(list);
        window.Present();
    }
    ASSERT_TRUE(window.Screenshot(temp / "window.png").Ok());
    Picture p(temp / "window.png");
    ASSERT_TRUE(p.Ok());
    // The probes are worked out from the picture's own size, so they hold even if the window's
    // pixels differ from the size asked for.
    EXPECT_TRUE(Near(p.At(p.Width() / 8, p.Height() - 10), Red));
    EXPECT_TRUE(Near(p.At(p.Width() - 10, 10), Black));
}

TEST_F(RenderTest, SoftwareFallbackDrawsTheSameRectangles) {
    Start(540, 960, true);
    EXPECT_EQ(renderer->BackendName(), "software");
    DrawList list;
    list.AddRect({0, 0, 540, 960}, {1, 0, 0, 1});
    list.PushClip({0, 0, 270, 480});
    // Covers the whole canvas, so the clip alone limits it: (100, 100) is blue, (400, 800) keeps
    // the red and (800, 800) is outside both.
    list.AddRect({0, 0, 1080, 1920}, {0, 0, 1, 1});
    list.PopClip();
    auto shot = Shoot(list);
    EXPECT_TRUE(Near(AtCanvas(*shot, 100, 100), Blue));
    EXPECT_TRUE(Near(AtCanvas(*shot, 400, 800), Red));
    EXPECT_TRUE(Near(AtCanvas(*shot, 800, 800), Black));
}

// Events pushed into SDL's queue come out in canvas coordinates.
TEST_F(RenderTest, EventsArriveInCanvasCoordinates) {
    Start(540, 960);
    // SDL copies the event into its queue, so the caller's one can be changed afterwards.
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    // The scale is 0.5 and y turns over: x = 270 / 0.5 = 540 and y = (960 - 240) / 0.5 = 1440. The
    // release at (0, 960) is the lower-left corner, canvas (0, 0).
    down.button.x = 270;
    down.button.y = 240;
    push(down);
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    up.button.x = 0;
    up.button.y = 960;
    push(up);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_BACKSPACE;
    key.key.keysym.mod = KMOD_LCTRL;
    push(key);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "ё");
    push(text);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    // Finger positions are fractions of the window: 0.5 * 540 = 270 and 0.25 * 960 = 240, the same
    // point as the mouse press.
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    push(finger);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);

    std::vector<engine::PlatformEvent> got;
    renderer->PollEvents([&](const engine::PlatformEvent& e) { got.push_back(e); });
    using T = engine::PlatformEvent::Type;
    // Being fatal, this check keeps the indexing below in range; the lines after it then fix the
    // order, which is that of the pushes.
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0].type, T::PointerDown);
    EXPECT_EQ(got[0].position, (engine::Vec2{540, 1440}));
    EXPECT_EQ(got[1].type, T::PointerUp);
    EXPECT_EQ(got[1].position, (engine::Vec2{0, 0}));
    EXPECT_EQ(got[2].type, T::Key);
    EXPECT_EQ(got[2].key, "Backspace");
    EXPECT_TRUE(got[2].ctrl);
    EXPECT_EQ(got[3].type, T::TextInput);
    EXPECT_EQ(got[3].text, "ё");
    EXPECT_EQ(got[4].type, T::PointerDown);
    EXPECT_EQ(got[4].position, (engine::Vec2{540, 1440}));
    EXPECT_EQ(got[5].type, T::Quit);
}

}  // namespace
}  // namespace render_test
