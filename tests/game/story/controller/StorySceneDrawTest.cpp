/*
 * Draws the story scene with a headless renderer and checks single pixels of the screenshot, to
 * show that the say dialog's box grows downwards to hold its lines. The fixture builds the scene,
 * and SetUp adds the renderer and gives its text layout to the UI. A test advances the story,
 * calls DrawAndRead and then samples points with At, which reads the latest picture.
 */
#include <SDL.h>
#include <SDL_image.h>

#include <memory>

#include <gtest/gtest.h>

#include "engine/render/Renderer.h"
#include "engine/ui/RenderTextMeasurer.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/game/story/controller/StorySceneFixture.h"

namespace story_test {
namespace {

// The story scene drawn by the real renderer offscreen, at a quarter of the canvas: one pixel is
// four canvas units.
class StorySceneDraw : public StorySceneTest {
protected:
    // 270 by 480 is a quarter of the 1080 by 1920 canvas. The UI measures text with the renderer's
    // own layout, so the line height used in the test agrees with the drawn one.
    void SetUp() override {
        engine::RendererOptions options;
        options.mode = engine::RenderMode::Headless;
        options.width = 270;
        options.height = 480;
        auto created = engine::Renderer::Create(options);
        ASSERT_TRUE(created.Ok()) << created.Message();
        renderer = std::move(*created);
        render_test::PinLoadedLibraries();
        engine::ui::UseTextLayout(engine(), renderer->SharedText());
    }
    // Runs one frame, draws the UI's list, saves it and loads it back as the current picture. It
    // must come before At, and again after time has advanced, because At reads the stored picture.
    void DrawAndRead() {
        harness.Frames(1);
        renderer->Draw(engine::ui::UiSystem::Find()->Frame());
        auto file = harness.DataDir() / "scene.png";
        auto shot = renderer->Screenshot(file);
        ASSERT_TRUE(shot.Ok()) << shot.Message();
        picture = std::make_unique<render_test::Picture>(file);
        ASSERT_TRUE(picture->Ok());
    }
    // The pixel under a canvas point (y up).
    render_test::Rgba At(engine::Vec2 canvas) const {
        // Canvas y points up and picture y points down, hence the subtraction. Point (540, 630)
        // becomes x = 135 and y = 1290 / 4 = 322 after the fraction is cut.
        return picture->At(static_cast<int>(canvas.x / 4), static_cast<int>((1920 - canvas.y) / 4));
    }

    std::unique_ptr<engine::Renderer> renderer;
    std::unique_ptr<render_test::Picture> picture;
};

const render_test::Rgba Background{0x15, 0x11, 0x1F, 255};
const render_test::Rgba Surface{0x22, 0x1C, 0x33, 255};
const render_test::Rgba Accent{0x8B, 0x5C, 0xF6, 255};

TEST_F(StorySceneDraw, TheSayDialogGrowsDownwardsWithItsLinesUnderTheSpeakersTab) {
    StoryController& story = Open(R"({
      "format": 1, "name": "drawn", "startBlock": "Start",
      "characters": [{"id": "heroine", "name": "Mira"}],
      "blocks": [{"name": "Start", "commands": [
        {"type": "WaitForLoadedCommand"},
        {"type": "StoryLoadedCommand"},
        {"type": "SayMiddleDialogCommand", "header": "Narrator",
         "text": "The gulls were loud.\nThe tide was out.\nThe lamp was dark."}]}]})");
    DropdownSayDialog& dialog = *Ui(story).CenterDialog();
    ASSERT_TRUE(harness.AdvanceUntil([&] { return dialog.Visible(); }));
    // Two more lines than one: the box reaches this far below its one-line height.
    float lineHeight = dialog.storyInputText->Measure().firstLineHeight;
    // The box's top edge is at y = 640 and stays there, so a larger box has a lower bottom edge.
    float minBottom = 640 - dialog.minSize;
    // The text has three lines, two more than the minimum covers. Each of them adds the line
    // height less _sidePerLine.
    float grownBottom = minBottom - 2 * (lineHeight - DropdownSayDialog::_sidePerLine);
    // More than 40 units is more than 10 pixels, so the midpoint sampled below lies at least 5
    // pixels from either edge and is not blurred by them.
    ASSERT_GT(minBottom - grownBottom, 40);
    engine::Vec2 belowMinimum{540, (minBottom + grownBottom) / 2};

    // Drawn as soon as the dialog is visible, before its growth has had time to reach the sampled
    // point.
    DrawAndRead();
    EXPECT_TRUE(render_test::Near(At({540, 630}), Surface)) << "the box's top";
    EXPECT_TRUE(render_test::Near(At(belowMinimum), Background)) << "not grown yet";
    EXPECT_TRUE(render_test::Near(At({110, 656}), Accent)) << "the speaker's tab";

    Advance(dialog.showTime + 0.1);
    DrawAndRead();
    EXPECT_TRUE(render_test::Near(At(belowMinimum), Surface)) << "grown";
    // 24 units are 6 pixels, far enough below the expected edge to show plain background if the
    // box stopped there.
    EXPECT_TRUE(render_test::Near(At({540, grownBottom - 24}), Background)) << "and no further";
}

}  // namespace
}  // namespace story_test
