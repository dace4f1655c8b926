/*
 * Checks the list of draw commands a node tree turns into: which commands appear, in what order,
 * and with which rectangles, colours and images. A test builds a small tree under a root, makes a
 * frame through harness.Frames or ui.BuildFrame, and reads the result from ui.Frame(). Where
 * several commands are expected, their kinds are usually compared first, so that the positions
 * read afterwards are known to exist. The last test leaves drawing aside and compares two ways of
 * computing world rectangles. Rectangles are x, y, width and height, with y pointing up.
 */
#include "engine/core/NodeGeometry.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Gradient.h"
#include "engine/ui/Masks.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace ui_test {
namespace {

using namespace engine::ui;
using Kind = engine::DrawCommand::Kind;

// Reduces a list to its command kinds, so that one comparison covers both the number and the order
// of the commands.
std::vector<Kind> Kinds(const engine::DrawList& list) {
    std::vector<Kind> out;
    for (auto& c : list.Commands())
        out.push_back(c.kind);
    return out;
}

TEST_F(UiTest, TheTreeIsDrawnInSiblingOrderSkippingInactiveNodes) {
    Node& root = Root();
    Panel(root, "A", {0, 0, 100, 100}).color = {1, 0, 0, 1};
    Panel(root, "B", {0, 0, 100, 100}).GetNode().SetActive(false);
    // A plain box adds no command of its own; it is here to offset D, whose corner becomes 200 +
    // 10 = 210 on both axes.
    Node& c = Box(root, "C", {200, 200, 300, 100});
    Box(c, "D", {10, 10, 50, 50}).AddComponent<Text>().text = "hello";
    Panel(root, "E", {0, 0, 100, 100}).color = {0, 0, 1, 1};
    harness.Frames(1);
    auto& list = ui.Frame();
    ASSERT_EQ(Kinds(list), (std::vector<Kind>{Kind::Rect, Kind::Text, Kind::Rect}));
    EXPECT_EQ(list.Commands()[0].color, (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(list.Commands()[1].text, "hello");
    EXPECT_EQ(list.Commands()[1].rect, (Rect{210, 210, 50, 50}));
    EXPECT_EQ(list.Commands()[2].color, (engine::Color{0, 0, 1, 1}));
}

TEST_F(UiTest, CanvasGroupAlphasMultiplyDownTheTree) {
    struct Case {
        float outer, inner, own;
    };
    // The drawn alpha is the product of both groups and the image's own colour: 0.5 × 0.5 × 0.8 =
    // 0.2, and 0.25 × 1 × 0.5 = 0.125. The last case puts a zero in the outer group, which must
    // remove the command altogether instead of leaving one with alpha 0.
    for (Case c : {Case{1, 1, 1}, Case{0.5f, 0.5f, 0.8f}, Case{0.25f, 1, 0.5f}, Case{0, 1, 1}}) {
        Node& root = Root();
        Node& outer = Box(root, "Outer", {0, 0, 500, 500});
        outer.AddComponent<CanvasGroup>().alpha = c.outer;
        Node& inner = Box(outer, "Inner", {0, 0, 500, 500});
        inner.AddComponent<CanvasGroup>().alpha = c.inner;
        Panel(inner, "Image", {0, 0, 100, 100}).color.a = c.own;
        ui.BuildFrame();
        float expected = c.outer * c.inner * c.own;
        if (expected == 0) {
            EXPECT_TRUE(ui.Frame().Commands().empty());  // faded out: nothing drawn
        } else {
            ASSERT_EQ(ui.Frame().Commands().size(), 1u);
            EXPECT_FLOAT_EQ(ui.Frame().Commands()[0].color.a, expected);
        }
        // Destroy takes effect when the frame ends, so a frame has to run here. Otherwise the next
        // case would still find this root's image in the list, and its size check of one command
        // would fail.
        engine().Destroy(root);
        harness.Frames(1);
    }
}

TEST_F(UiTest, RectMasksClipTheirChildren) {
    Node& root = Root();
    Node& view = Box(root, "View", {100, 100, 200, 200});
    view.AddComponent<RectMask>();
    Panel(view, "Inside", {10, 10, 50, 50});
    Panel(view, "Outside", {500, 500, 50, 50});  // entirely clipped away: not drawn at all
    Panel(root, "After", {0, 0, 10, 10});
    harness.Frames(1);
    auto& list = ui.Frame();
    // Outside has its corner at 600, 600, beyond the view's far corner at 300, 300, so it leaves
    // no Rect between the clip commands. After is a sibling of the view, so its Rect has to follow
    // PopClip.
    ASSERT_EQ(Kinds(list),
              (std::vector<Kind>{Kind::PushClip, Kind::Rect, Kind::PopClip, Kind::Rect}));
    EXPECT_EQ(list.Commands()[0].rect, (Rect{100, 100, 200, 200}));
}

TEST_F(UiTest, ASoftMaskFadesTheComposedSubtreeAsOneLayer) {
    Node& root = Root();
    Node& portrait = Box(root, "Portrait", {0, 0, 400, 800});
    portrait.AddComponent<SoftMask>().alpha = 0.4f;
    Panel(portrait, "Body", {0, 0, 400, 800});
    // Overlaps the lower half of Body, which is where fading each image separately would show: two
    // coats at 0.4 cover 1 - 0.6 × 0.6 = 0.64, while one faded layer covers 0.4 throughout.
    Panel(portrait, "Dress", {0, 0, 400, 400});
    harness.Frames(1);
    auto& list = ui.Frame();
    ASSERT_EQ(Kinds(list),
              (std::vector<Kind>{Kind::BeginLayer, Kind::Rect, Kind::Rect, Kind::EndLayer}));
    EXPECT_FLOAT_EQ(list.Commands()[0].color.a, 0.4f);
    // The layers inside keep their own alpha; only the composed picture is faded.
    EXPECT_FLOAT_EQ(list.Commands()[1].color.a, 1);
    EXPECT_FLOAT_EQ(list.Commands()[2].color.a, 1);
    // At zero the layer commands must vanish too, not just the images between them.
    portrait.GetComponent<SoftMask>()->alpha = 0;
    harness.Frames(1);
    EXPECT_TRUE(ui.Frame().Commands().empty());
}

TEST_F(UiTest, GradientsShadeFromTheFirstColourToTheSecond) {
    Node& root = Root();
    auto& image = Panel(root, "Bar", {0, 0, 100, 100});
    auto& g = image.GetNode().AddComponent<Gradient>();
    g.color1 = {1, 0, 0, 1};
    g.color2 = {0, 0, 1, 1};
    harness.Frames(1);
    // A copy, not a reference, because the same variable is filled again from a later frame's
    // list.
    auto cmd = ui.Frame().Commands().at(0);
    EXPECT_EQ(cmd.kind, Kind::Gradient);
    EXPECT_FALSE(cmd.horizontal);
    // For a vertical gradient the command's first colour is the bottom one, so the component's two
    // colours arrive swapped. The horizontal case below keeps their order, left to right.
    EXPECT_EQ(cmd.color, g.color2);   // bottom
    EXPECT_EQ(cmd.color2, g.color1);  // top
    g.SetAngle(0);
    harness.Frames(1);
    cmd = ui.Frame().Commands().at(0);
    EXPECT_TRUE(cmd.horizontal);
    EXPECT_EQ(cmd.color, g.color1);   // left
    EXPECT_EQ(cmd.color2, g.color2);  // right

    // A text cannot be shaded: it takes the middle colour, times its own.
    Node& label = Box(root, "Label", {0, 200, 100, 50});
    auto& text = label.AddComponent<Text>();
    text.text = "themed";
    text.color = {1, 1, 1, 0.5f};
    auto& tg = label.AddComponent<Gradient>();
    tg.color1 = {1, 0, 0, 1};
    tg.color2 = {0, 0, 1, 1};
    harness.Frames(1);
    // The middle of red and blue is {0.5, 0, 0.5, 1}; multiplied by the text's own {1, 1, 1, 0.5}
    // it gives this value. The text is command 1 because the bar's gradient is command 0, and its
    // colour is carried in the style.
    EXPECT_EQ(ui.Frame().Commands().at(1).style.color, (engine::Color{0.5f, 0, 0.5f, 0.5f}));
}

TEST_F(UiTest, CutOutImagesAreDrawnExceptWhereTheParentMaskIs) {
    Node& root = Root();
    auto& maskImage = Panel(root, "Mask", {100, 100, 300, 300});
    maskImage.sprite = "art/circle.png";
    // With its graphic hidden the mask image adds no picture of its own, yet its sprite and
    // rectangle still reach the CutOut command of the child.
    maskImage.GetNode().AddComponent<Mask>().showMaskGraphic = false;
    auto& cut = Panel(maskImage.GetNode(), "Shade", {0, 0, 300, 300});
    cut.sprite = "art/shade.png";
    cut.cutOut = true;
    auto& plain = Panel(root, "Loose", {0, 0, 50, 50});
    plain.sprite = "art/shade.png";
    plain.cutOut = true;  // no mask above: an ordinary picture
    harness.Frames(1);
    auto& list = ui.Frame();
    ASSERT_EQ(Kinds(list),
              (std::vector<Kind>{Kind::PushClip, Kind::CutOut, Kind::PopClip, Kind::Image}));
    auto& c = list.Commands()[1];
    EXPECT_EQ(c.image, "art/shade.png");
    EXPECT_EQ(c.mask, "art/circle.png");
    // The mask's rectangle is in canvas coordinates, so the renderer's command can be read without
    // looking back at the node tree.
    EXPECT_EQ(c.maskRect, (Rect{100, 100, 300, 300}));
}

TEST_F(UiTest, PlainFilledBarsShrinkFromTheirStartEdge) {
    Node& root = Root();
    auto& bar = Panel(root, "Fill", {100, 100, 400, 40});
    bar.fillAmount = 0.25f;
    harness.Frames(1);
    // A quarter of 400 leaves a width of 100 with the left edge in place. Filled vertically, a
    // quarter of 40 leaves a height of 10 with the bottom edge in place.
    EXPECT_EQ(ui.Frame().Commands().at(0).rect, (Rect{100, 100, 100, 40}));
    bar.fillMethod = engine::FillMethod::Vertical;
    harness.Frames(1);
    EXPECT_EQ(ui.Frame().Commands().at(0).rect, (Rect{100, 100, 400, 10}));
    // An empty bar gives no command at all, not a rectangle of zero size.
    bar.fillAmount = 0;
    harness.Frames(1);
    EXPECT_TRUE(ui.Frame().Commands().empty());
}

TEST_F(UiTest, ScaledParentsScaleWhatTheyHold) {
    Node& root = Root();
    Node& holder = Box(root, "Holder", {0, 0, 200, 200});
    holder.Rect().localScale = {0.5f, 0.5f, 1};
    Panel(holder, "Child", {100, 100, 100, 100});
    harness.Frames(1);
    // Scaled about the holder's pivot, its lower-left corner.
    EXPECT_EQ(ui.Frame().Commands().at(0).rect, (Rect{50, 50, 50, 50}));

    // Letters scale with their rectangle, and the lines break as they do unscaled.
    auto& text = Box(holder, "Label", {0, 0, 200, 100}).AddComponent<Text>();
    text.text = "a few words that need more than one line";
    text.style.size = 40;
    // Counted while the holder is at half scale, then compared with the count at full scale. The
    // check that there is more than one line keeps the comparison from passing on a text that
    // never wraps.
    int lines = text.LineCount();
    holder.Rect().localScale = {1, 1, 1};
    EXPECT_EQ(text.LineCount(), lines);
    EXPECT_GT(lines, 1);
    // The scale has to be put back before the frame is drawn, since the expected letter size is 40
    // × 0.5 = 20.
    holder.Rect().localScale = {0.5f, 0.5f, 1};
    harness.Frames(1);
    EXPECT_FLOAT_EQ(ui.Frame().Commands().at(1).style.size, 20);
}

TEST_F(UiTest, TheWalksGeometryAgreesWithTheNodesOwn) {
    // Stretched, offset, pivoted and scaled rectangles nested four deep.
    Node& root = Root();
    root.Rect().localScale = {0.9f, 1.1f, 1};
    Node* parent = &root;
    // The scales are uneven on purpose and one of them mirrors x with -1, so a walk that mixes up
    // the axes or drops a sign disagrees with the nodes.
    const engine::RectTransform shapes[] = {
        {{0.1f, 0.2f}, {0.9f, 0.7f}, {0.3f, 0.6f}, {12, -40}, {-30, 25}, {1, 1, 1}},
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {-70, 90}, {300, 200}, {0.5f, 2, 1}},
        {{0, 0}, {1, 0}, {0.5f, 0}, {5, 10}, {-20, 80}, {-1, 1, 1}},
        {{1, 1}, {1, 1}, {1, 1}, {-3, -4}, {60, 30}, {1.5f, 0.75f, 1}},
    };
    // The root sits at index 0, so the children are named Level1 to Level4 and the index in a
    // failure message matches the name.
    std::vector<Node*> chain{&root};
    for (const auto& shape : shapes) {
        Node& child = parent->AddChild("Level" + std::to_string(chain.size()));
        child.Rect() = shape;
        chain.push_back(&child);
        parent = &child;
    }
    // The geometry is carried from parent to child, so the chain has to be walked in order from
    // the root. An error at one level can spread to those beneath it; the first level reported is
    // the one to look at.
    engine::NodeGeometry g = engine::NodeGeometry::Root(root);
    for (size_t i = 0; i < chain.size(); ++i) {
        if (i > 0)
            g = g.Child(*chain[i]);
        Rect want = chain[i]->WorldRect();
        // The two sides may round differently on the way down, so they are compared within a small
        // tolerance instead of exactly.
        EXPECT_NEAR(g.world.x, want.x, 1e-3) << "level " << i;
        EXPECT_NEAR(g.world.y, want.y, 1e-3) << "level " << i;
        EXPECT_NEAR(g.world.width, want.width, 1e-3) << "level " << i;
        EXPECT_NEAR(g.world.height, want.height, 1e-3) << "level " << i;
    }
}

}  // namespace
}  // namespace ui_test
