/*
 * Draws the engine's widget gallery through a headless renderer and checks the result at three
 * stages: the commands the UI builds, the textures and log lines the renderer leaves behind, and
 * the pixels of a saved screenshot. The UI and the renderer share one text layout, so text is
 * measured with the fonts it is drawn in. Services, measurer, UI and scene are set up in that
 * order before frames run.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/gallery/GalleryScreen.h"
#include "engine/render/Renderer.h"
#include "engine/ui/TextMeasure.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/EngineHarness.h"

namespace {

// The UI measures with the renderer's fonts, as the game wires it.
class FontMeasurer final : public engine::ui::TextMeasurer {
public:
    // Keeps only a reference: the layout belongs to the renderer, which must be alive whenever the
    // UI measures text.
    explicit FontMeasurer(engine::TextLayout& layout) : _layout(layout) {}
    float Advance(std::string_view text, const engine::TextStyle& style) override {
        return _layout.Advance(text, style);
    }
    float LineHeight(const engine::TextStyle& style) override { return _layout.LineHeight(style); }

private:
    engine::TextLayout& _layout;
};

// The engine's gallery (every widget) drawn by the real renderer from the project's own art.
class GalleryDrawTest : public testing_support::EngineTest {};

TEST_F(GalleryDrawTest, TheGalleryDrawsWithItsArtAndText) {
    engine::RendererOptions options;
    options.mode = engine::RenderMode::Headless;
    options.width = 540;
    options.height = 960;
    auto made = engine::Renderer::Create(options);
    ASSERT_TRUE(made.Ok()) << made.Message();
    auto& renderer = *made.Value();
    render_test::PinLoadedLibraries();
    harness.InstallStandardServices();
    engine().Provide<engine::ui::TextMeasurer>(std::make_unique<FontMeasurer>(renderer.Text()));
    auto& ui = engine::ui::UiSystem::Install(engine());
    engine::gallery::RegisterGalleryScene(engine());
    engine().LoadSceneNow(0);
    harness.Frames(3);

    const engine::DrawList& frame = ui.BuildFrame();
    ASSERT_GT(frame.Size(), 20u);
    std::size_t images = 0, texts = 0, sliced = 0;
    for (const auto& c : frame.Commands()) {
        images += c.kind == engine::DrawCommand::Kind::Image ? 1 : 0;
        texts += c.kind == engine::DrawCommand::Kind::Text ? 1 : 0;
        // Sliced images are counted in images too, so this count can't exceed that one.
        sliced += c.kind == engine::DrawCommand::Kind::Image && c.sliced ? 1 : 0;
    }
    EXPECT_GT(images, 0u);
    EXPECT_GT(sliced, 0u);  // the buttons and the name field are nine-slice panels
    EXPECT_GT(texts, 5u);
    renderer.Draw(frame, engine::Color::White());
    testing_support::TempDir out;
    ASSERT_TRUE(renderer.Screenshot(out / "gallery.png").Ok());
    if (const char* keep = std::getenv("TB_KEEP_SCREENSHOT"); keep != nullptr) {
        EXPECT_TRUE(renderer.Screenshot(keep).Ok());
    }
    EXPECT_GT(renderer.Images().TextureCount(), 0u);
    EXPECT_GT(renderer.TextTextureCount(), 5u);
    // Read after the draw, so complaints made while drawing are included.
    std::string log = harness.LogText();
    EXPECT_EQ(log.find("Image "), std::string::npos) << log;
    EXPECT_EQ(log.find("Font family"), std::string::npos) << log;

    render_test::Picture picture(out / "gallery.png");
    ASSERT_TRUE(picture.Ok());
    // Samples one pixel in four both ways: 540 by 960 gives 135 × 240 = 32400 samples, of which
    // over 100 must be dark. A white pixel sums to 765, so the bare page doesn't count; below 200
    // means under 67 a channel on average.
    int dark = 0;
    for (int y = 0; y < picture.Height(); y += 4) {
        for (int x = 0; x < picture.Width(); x += 4) {
            auto c = picture.At(x, y);
            dark += (c.r + c.g + c.b) < 200 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 100);  // text and widgets, not an empty page
}

}  // namespace
