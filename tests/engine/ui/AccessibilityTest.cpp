/*
 * Checks that the accessibility layer describes a UI as a person would see it and can operate it.
 * The tests build nodes on a 1080 × 1920 canvas, with y up and a child's position relative to its
 * parent, then read the list from Tree or send input through Tap, Type and PressKey. Those calls
 * return a status; the effect of the input shows in counters, field text and the keys passed to
 * OnUnhandledKey. Typing needs a field that has been focused first, here by a tap.
 */
#include "engine/ui/Accessibility.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Masks.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace ui_test {
namespace {

using namespace engine::ui;

TEST_F(UiTest, TheTreeListsVisibleTextsButtonsAndInputsWithRolesAndBounds) {
    Node& root = Root("Menu");
    Box(root, "Title", {40, 1700, 1000, 100}).AddComponent<Text>().text = "<b>Stories</b>";
    MakeButton(root, "Play", {340, 800, 400, 150}, nullptr, "Play");
    MakeButton(root, "Gear", {900, 1750, 120, 120}, nullptr);  // a picture only
    auto& disabled = MakeButton(root, "Buy", {340, 600, 400, 150}, nullptr, "Buy");
    disabled.interactable = false;
    Node& field = Box(root, "Email", {100, 400, 800, 100});
    auto& input = field.AddComponent<InputField>();
    Node& placeholder = field.AddChild("Placeholder");
    input.placeholder = &placeholder.AddComponent<Text>();
    input.placeholder->text = "e-mail";
    harness.Frames(1);

    auto tree = Accessibility::Tree(ui);
    struct Expect {
        const char* path;
        const char* role;
        const char* label;
        Rect bounds;
        bool interactable;
    };
    // Labels come from different places: the title loses its markup, the picture button falls back
    // to its node name, and the empty field shows its placeholder. The placeholder has a Text of
    // its own but gets no entry, so the list holds five, in the order the nodes were added. A
    // disabled button stays listed and is marked as not interactable.
    const Expect expected[] = {
        {"Menu/Title", "text", "Stories", {40, 1700, 1000, 100}, false},
        {"Menu/Play", "button", "Play", {340, 800, 400, 150}, true},
        {"Menu/Gear", "image-button", "Gear", {900, 1750, 120, 120}, true},
        {"Menu/Buy", "button", "Buy", {340, 600, 400, 150}, false},
        {"Menu/Email", "input", "e-mail", {100, 400, 800, 100}, true},
    };
    ASSERT_EQ(tree.size(), std::size(expected)) << Accessibility::Dump(tree);
    for (size_t i = 0; i < tree.size(); ++i) {
        EXPECT_EQ(tree[i].path, expected[i].path);
        EXPECT_EQ(tree[i].role, expected[i].role) << tree[i].path;
        EXPECT_EQ(tree[i].label, expected[i].label) << tree[i].path;
        EXPECT_EQ(tree[i].bounds, expected[i].bounds) << tree[i].path;
        EXPECT_EQ(tree[i].interactable, expected[i].interactable) << tree[i].path;
    }
}

TEST_F(UiTest, BoundsAreTheVisiblePart) {
    Node& root = Root("Screen");
    Box(root, "Edge", {1000, 1800, 200, 200}).AddComponent<Text>().text = "edge";
    Node& viewport = Box(root, "Viewport", {0, 0, 300, 300});
    viewport.AddComponent<RectMask>();
    Box(viewport, "Half", {150, 0, 300, 100}).AddComponent<Text>().text = "half";
    auto tree = Accessibility::Tree(ui);
    ASSERT_EQ(tree.size(), 2u) << Accessibility::Dump(tree);
    // The edge box is cut by the canvas: 1080 − 1000 = 80 wide and 1920 − 1800 = 120 high. The
    // other is cut by its mask, where 300 − 150 leaves 150 of its 300 units.
    EXPECT_EQ(tree[0].bounds, (Rect{1000, 1800, 80, 120}));
    EXPECT_EQ(tree[1].bounds, (Rect{150, 0, 150, 100}));
}

TEST_F(UiTest, HiddenFadedClippedAndOffscreenThingsAreLeftOut) {
    Node& root = Root("Screen");
    Box(root, "Shown", {0, 0, 100, 100}).AddComponent<Text>().text = "shown";
    Node& inactive = Box(root, "Inactive", {0, 0, 100, 100});
    inactive.AddComponent<Text>().text = "inactive";
    inactive.SetActive(false);
    Node& faded = Box(root, "Faded", {0, 0, 100, 100});
    faded.AddComponent<CanvasGroup>().alpha = 0;
    // Nothing on this text itself hides it; it is left out because the alpha 0 of the group above
    // applies to its children.
    Box(faded, "Inner", {0, 0, 100, 100}).AddComponent<Text>().text = "faded";
    Box(root, "Offscreen", {2000, 0, 100, 100}).AddComponent<Text>().text = "offscreen";
    Node& viewport = Box(root, "Viewport", {0, 500, 200, 200});
    viewport.AddComponent<RectMask>();
    Box(viewport, "Inside", {0, 0, 100, 100}).AddComponent<Text>().text = "inside";
    // With the viewport at y 500 this box spans 800 to 900, which is on the canvas but beyond the
    // mask's end at 700, so the mask alone hides it.
    Box(viewport, "Clipped", {0, 300, 100, 100}).AddComponent<Text>().text = "clipped";
    auto& transparent = Box(root, "Transparent", {0, 0, 100, 100}).AddComponent<Text>();
    transparent.text = "transparent";
    transparent.color.a = 0;
    harness.Frames(1);
    auto tree = Accessibility::Tree(ui);
    std::vector<std::string> labels;
    labels.reserve(tree.size());
    for (auto& e : tree)
        labels.push_back(e.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"shown", "inside"})) << Accessibility::Dump(tree);
}

TEST_F(UiTest, TapByLabelOrPathGoesThroughNormalRouting) {
    Node& root = Root("Screen");
    int play = 0, settings = 0, covered = 0;
    MakeButton(root, "Play", {100, 100, 300, 100}, &play, "Play");
    MakeButton(root, "Settings", {100, 300, 300, 100}, &settings, "Settings");
    MakeButton(root, "Covered", {600, 100, 300, 100}, &covered, "Covered");
    Panel(root, "Cover", {550, 50, 400, 200});  // lies over "Covered" and takes its taps
    harness.Frames(1);
    EXPECT_TRUE(Accessibility::Tap(ui, "Play").Ok());
    EXPECT_TRUE(Accessibility::Tap(ui, "Screen/Settings").Ok());
    // Ok here means that the target was found and the tap sent, not that the target took it. The
    // cover spans x 550 to 950 and y 50 to 250, so it hides the whole button and no point of it
    // could be hit.
    EXPECT_TRUE(Accessibility::Tap(ui, "Covered").Ok());
    EXPECT_EQ(play, 1);
    EXPECT_EQ(settings, 1);
    EXPECT_EQ(covered, 0);  // as for a person: the panel on top gets the tap
    auto missing = Accessibility::Tap(ui, "Nothing");
    EXPECT_FALSE(missing.Ok());
    EXPECT_NE(missing.Message().find("Nothing"), std::string::npos);
}

TEST_F(UiTest, TypeAndKeyReachTheFocusedField) {
    Node& root = Root("Screen");
    Node& field = Box(root, "Name", {100, 100, 600, 100});
    field.AddComponent<Image>();
    auto& input = field.AddComponent<InputField>();
    EXPECT_FALSE(Accessibility::Type(ui, "x").Ok());  // nothing focused yet
    ASSERT_TRUE(Accessibility::Tap(ui, "Screen/Name").Ok());
    ASSERT_TRUE(Accessibility::Type(ui, "Alice").Ok());
    ASSERT_TRUE(Accessibility::PressKey(ui, "Backspace").Ok());
    EXPECT_EQ(input.GetText(), "Alic");
    std::vector<std::string> unhandled;
    ui.OnUnhandledKey.AddForever([&](const std::string& k) { unhandled.push_back(k); });
    ASSERT_TRUE(Accessibility::PressKey(ui, "Return").Ok());
    ASSERT_TRUE(Accessibility::PressKey(ui, "Escape").Ok());
    // Return is missing from the list because the field used it up, while Escape is passed on.
    EXPECT_EQ(unhandled, (std::vector<std::string>{"Escape"}));
}

// Escape belongs to the game (the top screen's "back"); Ctrl+Q quits from anywhere, a focused
// field included, and is never handed on as a key.
TEST_F(UiTest, CtrlQQuitsAndEscapeReachesTheGame) {
    Node& root = Root("Screen");
    Node& field = Box(root, "Name", {100, 100, 600, 100});
    field.AddComponent<Image>();
    field.AddComponent<InputField>();
    std::vector<std::string> unhandled;
    ui.OnUnhandledKey.AddForever([&](const std::string& k) { unhandled.push_back(k); });
    ASSERT_TRUE(Accessibility::PressKey(ui, "Escape").Ok());
    // Without Ctrl and with no field focused, Q is an ordinary key: it is reported as unhandled
    // and must not quit. The extra argument true in the later call adds Ctrl.
    ASSERT_TRUE(Accessibility::PressKey(ui, "Q").Ok());
    EXPECT_EQ(unhandled, (std::vector<std::string>{"Escape", "Q"}));
    EXPECT_FALSE(engine().QuitRequested());
    ASSERT_TRUE(Accessibility::Tap(ui, "Screen/Name").Ok());
    ASSERT_TRUE(Accessibility::PressKey(ui, "Q", true).Ok());
    EXPECT_TRUE(engine().QuitRequested());
    EXPECT_EQ(unhandled.size(), 2u);
}

TEST_F(UiTest, DebugButtonsAreOnTopListedAndPressable) {
    Node& root = Root("Screen");
    int below = 0;
    MakeButton(root, "Full", {0, 0, 1080, 1920}, &below);
    int pressed = 0;
    // One call both declares the button and answers whether it was tapped. So the order matters:
    // ask, run a frame, look it up and tap it, then ask again to collect the answer.
    auto ask = [&] {
        if (ui.Debug().Button({910, 10, 160, 40}, "ShowDebugConsole"))
            ++pressed;
    };
    ask();
    harness.Frames(1);
    auto tree = Accessibility::Tree(ui);
    auto* e = Accessibility::Find(tree, "ShowDebugConsole");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->role, "debug-button");
    // 10 units below the top edge, 160 × 40, in canvas coordinates with y up.
    EXPECT_EQ(e->bounds, (Rect{910, 1920 - 10 - 40, 160, 40}));
    ASSERT_TRUE(Accessibility::Tap(ui, "ShowDebugConsole").Ok());
    ask();
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(below, 0);  // the widget under it got nothing
    ask();
    EXPECT_EQ(pressed, 1);  // a tap is answered once
    // The debug pass is drawn after everything else.
    harness.Frames(1);
    auto& commands = ui.Frame().Commands();
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands.back().kind, engine::DrawCommand::Kind::Text);
    EXPECT_EQ(commands.back().text, "ShowDebugConsole");
}

}  // namespace
}  // namespace ui_test
