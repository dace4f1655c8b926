#include <SDL.h>
#include <SDL_image.h>

#include "engine/render/Renderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Masks.h"
#include "engine/ui/Platform.h"
#include "engine/ui/RenderTextMeasurer.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace ui_test {
namespace {

using namespace engine::ui;

struct Pixel {
    int r, g, b;
};

// A small screen drawn by the real renderer offscreen, read back from its PNG screenshot.
class RenderedScreenTest : public UiTest {
protected:
    void SetUp() override {
        engine::RendererOptions options;
        options.mode = engine::RenderMode::Headless;
        options.width = 270;  // a quarter of the canvas: one pixel is four canvas units
        options.height = 480;
        auto created = engine::Renderer::Create(options);
        ASSERT_TRUE(created.Ok()) << created.Message();
        renderer = std::move(*created);
        // Keeps the GL driver loaded to the end, so that what it holds at exit is not reported.
        render_test::PinLoadedLibraries();
        UseTextLayout(engine(), renderer->SharedText());
    }
    void TearDown() override {
        if (image != nullptr)
            SDL_FreeSurface(image);
    }
    void DrawAndRead() {
        harness.Frames(1);
        renderer->Draw(ui.Frame());
        auto file = harness.DataDir() / "screen.png";
        auto shot = renderer->Screenshot(file);
        ASSERT_TRUE(shot.Ok()) << shot.Message();
        SDL_Surface* loaded = IMG_Load(file.string().c_str());
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(image, nullptr);
    }
    // The pixel under a canvas point (y up).
    Pixel At(Vec2 canvas) const {
        int x = static_cast<int>(canvas.x / 4), y = static_cast<int>((1920 - canvas.y) / 4);
        auto* row = static_cast<const Uint8*>(image->pixels) + y * image->pitch;
        const Uint8* p = row + x * 4;
        return {p[0], p[1], p[2]};
    }
    static void ExpectNear(Pixel got, Pixel want, const char* what) {
        EXPECT_NEAR(got.r, want.r, 6) << what;
        EXPECT_NEAR(got.g, want.g, 6) << what;
        EXPECT_NEAR(got.b, want.b, 6) << what;
    }

    std::unique_ptr<engine::Renderer> renderer;
    SDL_Surface* image = nullptr;
};

TEST_F(RenderedScreenTest, WidgetsFadesAndClipsReachThePixels) {
    Node& root = Root();
    root.AddComponent<Image>().color = engine::Color::White();
    Panel(root, "Red", {0, 0, 400, 400}).color = {1, 0, 0, 1};
    // Half-transparent blue over the white background.
    Node& faded = Box(root, "Faded", {600, 0, 400, 400});
    faded.AddComponent<CanvasGroup>().alpha = 0.5f;
    Panel(faded, "Blue", {0, 0, 400, 400}).color = {0, 0, 1, 1};
    // A green panel twice as wide as the viewport that clips it.
    Node& view = Box(root, "View", {0, 800, 400, 400});
    view.AddComponent<RectMask>();
    Panel(view, "Green", {0, 0, 800, 400}).color = {0, 1, 0, 1};
    // Inactive: never drawn.
    Panel(root, "Hidden", {600, 800, 400, 400}).GetNode().SetActive(false);
    auto& text = Box(root, "Title", {40, 1500, 1000, 300}).AddComponent<Text>();
    text.text = "Talebound";
    text.style.size = 160;
    text.style.color = engine::Color::Black();
    DrawAndRead();

    ExpectNear(At({200, 200}), {255, 0, 0}, "red panel");
    ExpectNear(At({800, 200}), {127, 127, 255}, "half-faded blue over white");
    ExpectNear(At({200, 1000}), {0, 255, 0}, "green inside the viewport");
    ExpectNear(At({600, 1000}), {255, 255, 255}, "green clipped away");
    ExpectNear(At({800, 1000}), {255, 255, 255}, "inactive panel");
    // Some of the title's pixels are dark: the text was drawn.
    int dark = 0;
    for (float x = 40; x < 1040; x += 4) {
        for (float y = 1500; y < 1800; y += 4) {
            Pixel p = At({x, y});
            dark += (p.r + p.g + p.b) < 200 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 100);
    // The measured line matches what was drawn: one line at this width, of the font's height.
    EXPECT_EQ(text.LineCount(), 1);
    EXPECT_GT(text.FirstLineHeight(), 150);
}

TEST_F(RenderedScreenTest, TheClipboardWorksWithTheVideoSubsystemRunning) {
    ASSERT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    Clipboard::Set("id: 12345 — Ж");
    EXPECT_EQ(Clipboard::Get(), "id: 12345 — Ж");
}

}  // namespace
}  // namespace ui_test
