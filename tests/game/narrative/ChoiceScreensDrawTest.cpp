/*
 * Plays short chapters up to a menu, an item choice or the wardrobe, draws the frame with a
 * headless renderer and checks single pixels and node sizes. The set-up creates the renderer,
 * hands its text to the UI layout and reads the item collection before a test opens a chapter.
 * Shoot() saves the current frame and loads it back as `picture`, which At() then samples, so a
 * shot has to come before any pixel check and again after the screen changes. Inside() turns a
 * place within a node into the canvas point At() expects.
 */
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "engine/assets/AssetLoader.h"
#include "engine/render/Renderer.h"
#include "engine/ui/ModalDialog.h"
#include "engine/ui/RenderTextMeasurer.h"
#include "game/character/model/ItemCollectionReader.h"
#include "game/narrative/choices/AdaptiveMenuDialog.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/game/story/controller/StorySceneFixture.h"

namespace story_test {
namespace {

// The paid choices and the item screens drawn by the real renderer offscreen at the game's
// window size, with a story's real art: one pixel is two canvas units. With TB_SHOTS_DIR set,
// every picture is also kept there.
class ChoiceScreensDraw : public StorySceneTest {
protected:
    void SetUp() override {
        engine::RendererOptions options;
        options.mode = engine::RenderMode::Headless;
        options.width = 540;
        options.height = 960;
        auto created = engine::Renderer::Create(options);
        ASSERT_TRUE(created.Ok()) << created.Message();
        renderer = std::move(*created);
        render_test::PinLoadedLibraries();
        // Layout works with the renderer's own text, so the line breaks and heights measured in
        // the tests belong to the text that is drawn.
        engine::ui::UseTextLayout(engine(), renderer->SharedText());
        auto& dialogs = engine().CreateRoot("Dialogs");
        dialogs.Rect().Stretch();
        dialogs.AddComponent<engine::ui::ModalDialog>();

        std::vector<char> bytes;
        std::string error;
        // The collection is read on the spot instead of through a queued load, so `items` is
        // complete before a chapter refers to any of them.
        auto* loader = engine().Find<engine::AssetLoader>();
        ASSERT_NE(loader, nullptr);
        const std::string address = "stories/summer-contract/items.EN.json";
        ASSERT_TRUE(engine::AssetLoader::ReadNow(loader->ContentRoot(), address, bytes, error))
            << error;
        auto read = ReadItemCollection(std::string_view(bytes.data(), bytes.size()), address);
        ASSERT_TRUE(read.Ok()) << read.Message();
        items = *read;
    }
    void Shoot(const std::string& name) {
        // Pictures decode on worker threads: wait until every one on screen is drawn.
        harness.WaitUntil([&] {
            harness.Frames(1);
            // Fetched again on each attempt, because the frame just run may have changed what is
            // on screen.
            const engine::DrawList& list = engine::ui::UiSystem::Find()->Frame();
            bool ready = true;
            for (const engine::DrawCommand& command : list.Commands()) {
                // Commands without an image name have nothing to decode and would otherwise be
                // waited for.
                if (command.kind == engine::DrawCommand::Kind::Image && !command.image.empty()) {
                    renderer->PrefetchImage(command);
                    // The query stands before `&& ready`, so one unfinished picture does not
                    // short-circuit it for the pictures after it.
                    ready = renderer->IsImageReady(command) && ready;
                }
            }
            return ready;
        });
        // One more frame runs once the pictures are ready, and its draw list is the one that gets
        // drawn.
        harness.Frames(1);
        renderer->Draw(engine::ui::UiSystem::Find()->Frame());
        auto file = harness.DataDir() / name;
        auto shot = renderer->Screenshot(file);
        ASSERT_TRUE(shot.Ok()) << shot.Message();
        // Read back from the saved file, so the checks see the same pixels as someone opening the
        // picture.
        picture = std::make_unique<render_test::Picture>(file);
        ASSERT_TRUE(picture->Ok());
        if (const char* dir = std::getenv("TB_SHOTS_DIR")) {
            std::filesystem::create_directories(dir);
            // Without the overwrite option, a second run into the same directory would throw on
            // the existing file.
            std::filesystem::copy_file(file, std::filesystem::path(dir) / name,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
    // The pixel under a canvas point (y up).
    render_test::Rgba At(engine::Vec2 canvas) const {
        // The canvas is 1080 by 1920 and the picture half that, with rows counted from the top.
        // Canvas point (540, 1820) becomes column 270 and row (1920 - 1820) / 2 = 50. The point
        // has to lie above y = 0, which would give row 960, one past the last.
        return picture->At(static_cast<int>(canvas.x / 2), static_cast<int>((1920 - canvas.y) / 2));
    }
    // A point inside a node: `fx`, `fy` from its lower-left corner as fractions of its size.
    static engine::Vec2 Inside(const engine::Node& node, float fx, float fy) {
        engine::Rect rect = node.WorldRect();
        return {rect.x + rect.width * fx, rect.y + rect.height * fy};
    }

    // Opens a chapter on the terrace whose first line, once tapped, offers the given menu
    // commands (a JSON list's items), and sets `menu` to the menu that shows them.
    void OpenTerraceMenu(const std::string& menuCommands, AdaptiveMenuDialog*& menu,
                         const std::string& danceCommands = R"({"type": "Say", "text": "..."})") {
        // `menuCommands` is pasted in after a trailing comma, so it must hold at least one command
        // and must not end with a comma itself. `danceCommands` is the whole list of the block
        // that the options jump to; the default is a plain line of text.
        StoryController& story = Open(R"({"format": 1, "name": "terrace", "startBlock": "Start",
          "characters": [{"id": "heroine", "name": "Mira"}],
          "blocks": [
            {"name": "Start", "commands": [
              {"type": "WaitForLoadedCommand"}, {"type": "StoryLoadedCommand"},
              {"type": "SetBackground", "image": "art/stories/summer-contract/backgrounds/terrace.svg"},
              {"type": "Portrait", "character": "heroine", "display": "show", "fadeDuration": 0},
              {"type": "Say", "character": "heroine", "text": "The band starts a slow song. Leo holds out his hand."},
              )" + menuCommands + R"(]},
            {"name": "Dance", "commands": [)" +
                                      danceCommands + R"(]}]})");
        DropdownSayDialog& dialog = *Ui(story).CenterDialog();
        // The tap is meant to move on to the menu, so it waits until the line is complete and the
        // dialog accepts input.
        ASSERT_TRUE(harness.AdvanceUntil([&] { return dialog.IsWaitingForInput(); }, 20));
        dialog.Tap();
        Advance(1);
        // A menu of another type gives null here. The assertion leaves only this helper, which is
        // why callers wrap it in ASSERT_NO_FATAL_FAILURE before using the pointer.
        menu = dynamic_cast<AdaptiveMenuDialog*>(Ui(story).MenuDialog());
        ASSERT_NE(menu, nullptr);
    }

    std::unique_ptr<engine::Renderer> renderer;
    // The latest shot, null until Shoot() has run; At() dereferences it without a check.
    std::unique_ptr<render_test::Picture> picture;
};

// Opaque fill colours expected at the sampled points. The comparisons pass a tolerance of 6 to
// Near(), so the match need not be exact.
const render_test::Rgba Badge{0x15, 0x11, 0x1F, 255};
const render_test::Rgba Danger{0xF2, 0x60, 0x5C, 255};
const render_test::Rgba Accent{0x8B, 0x5C, 0xF6, 255};

TEST_F(ChoiceScreensDraw, PaidOptionsShowTheirPriceAndTheCoverWhenTooDear) {
    // 35 lies between the two prices: the option for 20 can be paid and the one for 50 cannot, so
    // a single menu shows both states.
    diamonds.SetValue(35);
    AdaptiveMenuDialog* shown = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenTerraceMenu(R"(
          {"type": "MenuDiamondCommand", "cristallCount": 20, "text": "Dance with him", "targetBlock": "Dance"},
          {"type": "MenuDiamondCommand", "cristallCount": 50, "text": "Kiss him under the lanterns", "targetBlock": "Dance"},
          {"type": "Menu", "text": "Watch from the bar", "targetBlock": "Dance"})",
                                            shown));
    AdaptiveMenuDialog& menu = *shown;
    ASSERT_EQ(menu.DisplayedOptionsCount(), 3);
    Shoot("paid-choice-price-badge.png");
    MenuButton_custom& affordable = *menu.MenuButtons()[0];
    MenuButton_custom& dear = *menu.MenuButtons()[1];
    // The sample sits near the left end at half height; a point that fell on the price text or its
    // icon would read another colour.
    EXPECT_TRUE(render_test::Near(At(Inside(*affordable.cristalModeGO, 0.12f, 0.5f)), Badge, 6))
        << "the price pill";
    // Fatal, because the pixel check that follows only makes sense while the cover is on screen.
    ASSERT_TRUE(dear.noManeyBlockGO->ActiveInHierarchy());
    engine::Node& tag = *dear.noManeyBlockGO->Child(0);
    EXPECT_TRUE(render_test::Near(At(Inside(tag, 0.04f, 0.5f)), Danger, 6)) << "the cover's tag";
    EXPECT_FALSE(affordable.noManeyBlockGO->ActiveInHierarchy());
}

// An option too long for one line is set smaller first, down to 30 from 38; one that still
// wraps keeps its size and makes its button taller, so that its lines stay inside the pill and
// the buttons under it move down instead of being overlapped.
TEST_F(ChoiceScreensDraw, AnOptionTooLongForOneLineShrinksAndThenWraps) {
    // Enough for the option that costs 20, so no cover gets in the way of the long texts.
    diamonds.SetValue(100);
    AdaptiveMenuDialog* shown = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenTerraceMenu(R"(
          {"type": "Menu", "text": "Dance", "targetBlock": "Dance"},
          {"type": "MenuDiamondCommand", "cristallCount": 20, "text": "Read the words scratched under the plate", "targetBlock": "Dance"},
          {"type": "Menu", "text": "Walk down to the water, take off your shoes and wait there for the fireworks", "targetBlock": "Dance"})",
                                            shown, R"(
          {"type": "Menu", "text": "Stay", "targetBlock": "Dance"},
          {"type": "Menu", "text": "Go", "targetBlock": "Dance"},
          {"type": "Menu", "text": "Wait", "targetBlock": "Dance"})"));
    AdaptiveMenuDialog& menu = *shown;
    ASSERT_EQ(menu.DisplayedOptionsCount(), 3);
    Shoot("choice-long-options.png");
    // The height of a button with one line, which also sets the margins tested below. If a line
    // were 45 high, the margins would total 96 - 45 = 51, so two lines of 90 would need a button
    // at least 141 high, less the half unit of tolerance.
    const float oneLine = 96;
    struct Expected {
        int lines;
        bool smaller;
    };
    // In the order of the options: the short one is unchanged, the second fits on one line at a
    // smaller size, and the third wraps to two lines at the full size.
    const Expected expected[] = {{1, false}, {1, true}, {2, false}};
    engine::Rect above{};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        engine::Node& button = menu.MenuButtons()[static_cast<size_t>(i)]->GetNode();
        auto* label = button.GetComponentInChildren<engine::ui::Text>();
        ASSERT_NE(label, nullptr);
        engine::ui::TextMetrics lines = label->Measure();
        EXPECT_EQ(lines.LineCount(), expected[i].lines);
        if (expected[i].smaller) {
            EXPECT_LT(label->style.size, 38);
            EXPECT_GE(label->style.size, 30);
        } else {
            EXPECT_EQ(label->style.size, 38);
        }
        engine::Rect pill = button.WorldRect();
        if (expected[i].lines == 1) {
            EXPECT_FLOAT_EQ(pill.height, oneLine);
        }
        // The lines, centred in the pill, keep at least a one-line button's margins.
        EXPECT_GE(pill.height - lines.height, oneLine - lines.firstLineHeight - 0.5f);
        // With y pointing up, `y + height` is this button's top edge and `above.y` the bottom edge
        // of the one before it. The first button has none above, and `above` is still empty then.
        if (i > 0) {
            EXPECT_LE(pill.y + pill.height, above.y) << "the button above is overlapped";
        }
        above = pill;
    }

    // The next menu's short options are set at the template's size and height again.
    menu.MenuButtons()[0]->GetNode().GetComponent<engine::ui::Button>()->OnClick.Raise();
    Advance(1);
    // The second menu has three options as well, so the positions that held the shrunk and the
    // wrapped text are both filled again. A size or height left over from the first menu would
    // show up here.
    ASSERT_EQ(menu.DisplayedOptionsCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        engine::Node& button = menu.MenuButtons()[static_cast<size_t>(i)]->GetNode();
        EXPECT_EQ(button.GetComponentInChildren<engine::ui::Text>()->style.size, 38);
        EXPECT_FLOAT_EQ(button.WorldRect().height, oneLine);
    }
}

TEST_F(ChoiceScreensDraw, TheItemScreenAndTheWardrobe) {
    // Too little for the second dress, which the buy block checked below depends on.
    diamonds.SetValue(20);
    StoryController& story = Open(R"({"format": 1, "name": "fitting", "startBlock": "Start",
      "characters": [{"id": "heroine", "name": "Mira"}],
      "blocks": [{"name": "Start", "commands": [
        {"type": "WaitForLoadedCommand"},
        {"type": "InitPersonCommand", "message": "Choose your look",
         "startItemsId": ["item_Dress_sundress", "item_Hair_ponytail", "item_Makeup_sunkissed"]},
        {"type": "SelectItemCommand", "message": "What will you wear tonight?",
         "selectedItemsId": ["item_Dress_sundress", "item_Dress_jumpsuit"]},
        {"type": "StoryLoadedCommand"},
        {"type": "SetBackground", "image": "art/stories/summer-contract/backgrounds/terrace.svg"},
        {"type": "Portrait", "character": "heroine", "display": "show", "fadeDuration": 0},
        {"type": "Say", "text": "Ready."}]}]})");
    SelectItemScreen& screen = *Ui(story).SelectItemScreen();
    // Both item commands stand before StoryLoadedCommand in the script, so the item screen opens
    // while the chapter is still at its start, before the background and the portrait.
    ASSERT_TRUE(harness.AdvanceUntil([&] { return screen.GetNode().ActiveInHierarchy(); }));
    Advance(1);
    Shoot("item-screen-skin.png");
    EXPECT_TRUE(
        render_test::Near(At(Inside(screen.selectButton->GetNode(), 0.1f, 0.5f)), Accent, 6));
    screen.rightButton->Press();
    Advance(1);
    screen.selectButton->Press();
    // The same screen serves both commands, so its being active could still mean the first choice.
    // Waiting for a shown item of type Dress makes sure that the second one has begun; the null
    // check covers the moment when no item is shown.
    ASSERT_TRUE(harness.AdvanceUntil([&] {
        return screen.GetNode().ActiveInHierarchy() && screen.ShownItem() != nullptr &&
               screen.ShownItem()->GetItemType() == SelectableItemType::Dress;
    }));
    // Moves from the sundress to the jumpsuit, the second of the two items offered.
    screen.rightButton->Press();
    Advance(1);
    Shoot("item-screen-buy-not-enough.png");
    ASSERT_TRUE(screen.blockBuy->ActiveInHierarchy());
    engine::Node& tag = *screen.blockBuy->Child(0);
    EXPECT_TRUE(render_test::Near(At(Inside(tag, 0.04f, 0.5f)), Danger, 6));
    // Back to the first dress, which can be selected without buying, so that the choice can
    // complete and the script can go on.
    screen.leftButton->Press();
    Advance(1);
    screen.selectButton->Press();
    ASSERT_TRUE(harness.AdvanceUntil([&] { return screen.IsSelectComplete(); }));
    Advance(1);

    story.GetStoryStage();
    Ui(story).ShowChangeItemsScreen();
    ChangeItemScreen& wardrobe = *Ui(story).ChangeItemScreen();
    // Fatal, since the next line indexes into the groups.
    ASSERT_EQ(wardrobe.ItemGroups().size(), 4u);
    // Opens the second tab and steps to another item, so the picture shows the wardrobe after a
    // change and not just as it opened.
    wardrobe.ItemGroups()[1]->tabButton->Press();
    wardrobe.rightButton->Press();
    Advance(1);
    Shoot("wardrobe.png");
    EXPECT_TRUE(
        render_test::Near(At(Inside(wardrobe.completeButton->GetNode(), 0.1f, 0.5f)), Accent, 6));
}

}  // namespace
}  // namespace story_test
