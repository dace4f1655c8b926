/*
 * Checks which widget receives a press, release, click or drag, and when a tap counts as a click.
 * Tests lay out overlapping or nested widgets, send pointer events at canvas points, and then read
 * click counters or the event names collected by Recorder. The cases cover drawing order, covers
 * and groups, clipping, destruction within a frame, and the line between a tap and a drag. Tests
 * that loop over cases destroy their root and run a frame after each one, so that no widget is
 * left to take the next case's events.
 */
#include <string>
#include <vector>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Masks.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace ui_test {
namespace {

using namespace engine::ui;

// Records every pointer event it receives.
class Recorder final : public engine::Component,
                       public IPointerDownHandler,
                       public IPointerUpHandler,
                       public IPointerClickHandler,
                       public IBeginDragHandler,
                       public IDragHandler,
                       public IEndDragHandler {
public:
    // Event names in the order they arrived, so a test can check order and repeats in one
    // comparison.
    std::vector<std::string> events;
    void OnPointerDown(PointerEventData&) override { events.push_back("down"); }
    void OnPointerUp(PointerEventData&) override { events.push_back("up"); }
    void OnPointerClick(PointerEventData&) override { events.push_back("click"); }
    void OnBeginDrag(PointerEventData&) override { events.push_back("begin"); }
    void OnDrag(PointerEventData&) override { events.push_back("drag"); }
    void OnEndDrag(PointerEventData&) override { events.push_back("end"); }
};

TEST_F(UiTest, TapGoesToTheTopmostButton) {
    Node& root = Root();
    int below = 0, above = 0;
    MakeButton(root, "Below", {100, 100, 400, 400}, &below);
    MakeButton(root, "Above", {300, 300, 400, 400}, &above);
    // Below covers 100 to 500 and Above covers 300 to 700 on both axes, so they share the square
    // from 300 to 500.
    Tap({350, 350});  // both cover this point; the later sibling is drawn on top
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);
    Tap({150, 150});  // only the lower one is here
    EXPECT_EQ(below, 1);
    Tap({900, 1800});  // nothing
    EXPECT_EQ(above + below, 2);
}

TEST_F(UiTest, LaterRootsAreAboveEarlierOnes) {
    int first = 0, second = 0;
    // The buttons have the same rectangle, so only the order in which their roots were made can
    // decide who gets the tap.
    MakeButton(Root("A"), "B", {0, 0, 500, 500}, &first);
    MakeButton(Root("B"), "B", {0, 0, 500, 500}, &second);
    Tap({10, 10});
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 0);
}

TEST_F(UiTest, TapOnAButtonsLabelClicksTheButton) {
    Node& root = Root();
    int clicks = 0;
    auto& button = MakeButton(root, "Ok", {0, 0, 200, 100}, &clicks, "OK");
    // The label takes taps itself; the click still belongs to its button.
    button.GetNode().Find("Label")->GetComponent<Text>()->raycastTarget = true;
    Tap({100, 50});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, CoveringPanelsAndGroupsDecideWhetherTapsGetThrough) {
    struct Case {
        const char* name;
        bool coverRaycast;  // the covering image takes taps
        bool groupBlocks;   // its canvas group's blocksRaycasts
        bool groupActive;   // the cover node is active
        int expectedClicks;
    };
    // Each of the last three cases changes one setting of the first, so a failure points to the
    // setting that is not respected.
    const Case cases[] = {
        {"an opaque panel on top swallows the tap", true, true, true, 0},
        {"a panel that is no raycast target lets it through", false, true, true, 1},
        {"a group that does not block lets it through", true, false, true, 1},
        {"an inactive cover takes nothing", true, true, false, 1},
    };
    for (const Case& c : cases) {
        Node& root = Root(c.name);
        int clicks = 0;
        MakeButton(root, "Button", {0, 0, 300, 300}, &clicks);
        auto& cover = Panel(root, "Cover", {0, 0, 600, 600});
        cover.raycastTarget = c.coverRaycast;
        cover.GetNode().AddComponent<CanvasGroup>().blocksRaycasts = c.groupBlocks;
        cover.GetNode().SetActive(c.groupActive);
        Tap({100, 100});
        EXPECT_EQ(clicks, c.expectedClicks) << c.name;
        // The button reports to a counter that lives in this pass of the loop, so the root has to
        // be gone before the next pass begins.
        engine().Destroy(root);
        harness.Frames(1);
    }
}

TEST_F(UiTest, NonInteractableButtonsAndGroupsGiveNoClick) {
    Node& root = Root();
    int clicks = 0;
    auto& button = MakeButton(root, "Button", {0, 0, 300, 300}, &clicks);
    button.interactable = false;
    Tap({10, 10});
    EXPECT_EQ(clicks, 0);
    // The button is switched on again before the group is switched off, so that the second missing
    // click can be blamed on the group alone. The group sits on the root, above the button, so its
    // setting has to reach down the tree.
    button.interactable = true;
    auto& group = root.AddComponent<CanvasGroup>();
    group.interactable = false;
    Tap({10, 10});
    EXPECT_EQ(clicks, 0);
    group.interactable = true;
    Tap({10, 10});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, ClippedPartsTakeNoTaps) {
    Node& root = Root();
    Node& viewport = Box(root, "Viewport", {0, 0, 200, 200});
    viewport.AddComponent<RectMask>();
    int clicks = 0;
    // The button is 800 wide in a viewport of 200, so the tap at x = 500 is inside its rectangle
    // but in the part that is clipped away.
    MakeButton(viewport, "Wide", {0, 0, 800, 100}, &clicks);
    Tap({500, 50});  // on the button, but outside the viewport
    EXPECT_EQ(clicks, 0);
    Tap({150, 50});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, AWidgetDestroyedThisFrameTakesNoTaps) {
    Node& root = Root();
    int below = 0, above = 0;
    MakeButton(root, "Below", {0, 0, 300, 300}, &below);
    auto& top = MakeButton(root, "Above", {0, 0, 300, 300}, &above);
    engine().Destroy(top.GetNode());  // still in the tree until the frame ends
    Tap({10, 10});
    EXPECT_EQ(above, 0);
    EXPECT_EQ(below, 1);
}

TEST_F(UiTest, ReleasingElsewhereIsNoClick) {
    Node& root = Root();
    int clicks = 0;
    MakeButton(root, "Button", {0, 0, 300, 300}, &clicks);
    Down({10, 10});
    Up({700, 700});
    EXPECT_EQ(clicks, 0);
    // The button must be let go even though the pointer was released outside it; otherwise it
    // would stay pressed with no finger down.
    EXPECT_FALSE(root.Find("Button")->GetComponent<Button>()->IsPressed());
}

TEST_F(UiTest, PressTintsTheButtonUntilRelease) {
    Node& root = Root();
    auto& button = MakeButton(root, "Button", {0, 0, 300, 300}, nullptr);
    auto* image = button.GetNode().GetComponent<Image>();
    Down({10, 10});
    // Press and release change the tint as the event is handled, so no frame is needed before
    // reading it. Switching off interactable comes with no event, so that tint is read after a
    // frame.
    EXPECT_EQ(image->tint, button.pressedColor);
    Up({10, 10});
    EXPECT_EQ(image->tint, button.normalColor);
    button.interactable = false;
    harness.Frames(1);
    EXPECT_EQ(image->tint, button.disabledColor);
}

TEST_F(UiTest, MovementUnderTheThresholdIsStillATap) {
    const float threshold = ui.dragThreshold;
    struct Case {
        float distance;
        std::vector<std::string> expected;
    };
    // Distances are multiples of the threshold, so the cases hold when it changes. Past it, a
    // single move gives both begin and drag. The click still comes because the pressed widget is
    // also the dragged one and the release is over it; end follows the click. With 20 thresholds
    // the release must still land on the panel, which ends at x = 1080, so a threshold above 29
    // would break that case.
    const Case cases[] = {
        {threshold * 0.5f, {"down", "up", "click"}},
        {threshold * 0.99f, {"down", "up", "click"}},
        {threshold * 1.5f, {"down", "begin", "drag", "up", "click", "end"}},
        {threshold * 20, {"down", "begin", "drag", "up", "click", "end"}},
    };
    for (const Case& c : cases) {
        Node& root = Root();
        auto& target = Panel(root, "Target", {0, 0, 1080, 1920}).GetNode().AddComponent<Recorder>();
        Down({500, 500});
        Move({500 + c.distance, 500});
        Up({500 + c.distance, 500});
        EXPECT_EQ(target.events, c.expected) << "distance " << c.distance;
        engine().Destroy(root);
        harness.Frames(1);
    }
}

TEST_F(UiTest, ADragOfTheParentCancelsTheButtonsClick) {
    Node& root = Root();
    auto& list = Panel(root, "List", {0, 0, 1080, 1920}).GetNode().AddComponent<Recorder>();
    int clicks = 0;
    MakeButton(list.GetNode(), "Item", {0, 0, 1080, 300}, &clicks);
    Down({100, 100});
    // This first move of 60 has to exceed the drag threshold, since it must give both begin and
    // drag; the second gives only another drag.
    Move({100, 160});
    Move({100, 200});
    Up({100, 200});
    // The release is still over the item, so it is the drag taken by the list, not the position,
    // that cancels the click.
    EXPECT_EQ(clicks, 0);
    // The list has a handler for down as well, but the button inside it took the press, so the
    // list hears only of the drag.
    EXPECT_EQ(list.events, (std::vector<std::string>{"begin", "drag", "drag", "end"}));
}

}  // namespace
}  // namespace ui_test
