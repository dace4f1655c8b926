#include "engine/ui/HorizontalScrollSnap.h"
#include "engine/ui/Masks.h"
#include "engine/ui/ScrollRect.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace ui_test {
namespace {

using namespace engine::ui;

// A 400 × 400 viewport at (100, 100) over content of the given size, its top-left corner at the
// viewport's top-left corner.
template <typename T = ScrollRect>
T& MakeScroll(Node& parent, const std::string& name, Rect view, Vec2 contentSize) {
    Node& n = parent.AddChild(name);
    n.Rect().anchorMin = n.Rect().anchorMax = n.Rect().pivot = {0, 0};
    n.Rect().anchoredPosition = {view.x, view.y};
    n.Rect().sizeDelta = {view.width, view.height};
    n.AddComponent<Image>();
    Node& content = n.AddChild("Content");
    content.Rect().anchorMin = content.Rect().anchorMax = content.Rect().pivot = {0, 1};
    content.Rect().anchoredPosition = {0, 0};
    content.Rect().sizeDelta = contentSize;
    auto& scroll = n.AddComponent<T>();
    scroll.content = &content;
    return scroll;
}

TEST_F(UiTest, NormalisedPositionMovesTheContent) {
    Node& root = Root();
    auto& scroll = MakeScroll(root, "List", {100, 100, 400, 400}, {400, 1200});
    scroll.horizontal = false;
    Node& content = *scroll.content;
    EXPECT_FLOAT_EQ(scroll.VerticalNormalizedPosition(), 1);  // starts at the top
    struct Case {
        float position;
        float contentBottom;  // canvas y of the content's lower edge
    };
    // The content is 800 taller than the view: position p puts its bottom at 100 - p × 800.
    for (Case c : {Case{0, 100}, Case{0.25f, -100}, Case{0.5f, -300}, Case{1, -700},
                   Case{1.5f, -700}, Case{-1, 100}}) {
        scroll.SetVerticalNormalizedPosition(c.position);
        EXPECT_FLOAT_EQ(content.WorldRect().y, c.contentBottom) << "position " << c.position;
        EXPECT_FLOAT_EQ(scroll.VerticalNormalizedPosition(), std::clamp(c.position, 0.0f, 1.0f));
    }
}

TEST_F(UiTest, DraggingScrollsWithThePointerAndStopsAtTheEnds) {
    Node& root = Root();
    auto& scroll = MakeScroll(root, "List", {100, 100, 400, 400}, {400, 1200});
    scroll.horizontal = false;
    scroll.inertia = false;
    Vec2 seen{-1, -1};
    scroll.OnValueChanged.AddForever([&](Vec2 p) { seen = p; });
    Drag({300, 200}, {300, 400});  // up by 200: the content follows
    EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 1 - 200.0f / 800, 1e-4);
    EXPECT_NEAR(seen.y, 1 - 200.0f / 800, 1e-4);
    Drag({300, 150}, {320, 450});  // the sideways part is ignored: the list only scrolls vertically
    EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 1 - 500.0f / 800, 1e-4);
    EXPECT_FLOAT_EQ(scroll.content->WorldRect().x, 100);
    Drag({300, 110}, {300, 490});
    Drag({300, 110}, {300, 490});
    EXPECT_FLOAT_EQ(scroll.VerticalNormalizedPosition(), 0);  // clamped at the bottom
}

TEST_F(UiTest, TheViewportClipsEvenWhenAssignedAfterTheScrollViewWoke) {
    Node& root = Root();
    Node& list = Box(root, "List", {100, 100, 600, 600});
    auto& scroll = list.AddComponent<ScrollRect>();  // wakes at once, before it has a viewport
    Node& view = Box(list, "Viewport", {50, 50, 400, 400});
    Node& content = Box(view, "Content", {0, 0, 400, 1200});
    Panel(content, "Item", {0, 0, 400, 1200});
    scroll.viewport = &view;
    scroll.content = &content;
    harness.Frames(2);
    EXPECT_NE(view.GetComponent<RectMask>(), nullptr);
    auto& commands = ui.Frame().Commands();
    auto clip = std::find_if(commands.begin(), commands.end(), [](auto& c) {
        return c.kind == engine::DrawCommand::Kind::PushClip && c.rect == Rect{150, 150, 400, 400};
    });
    EXPECT_NE(clip, commands.end());
}

TEST_F(UiTest, TheWheelScrollsTheListUnderThePointer) {
    Node& root = Root();
    auto& scroll = MakeScroll(root, "List", {100, 100, 400, 400}, {400, 1200});
    scroll.horizontal = false;
    scroll.scrollSensitivity = 40;
    auto wheel = [&](Vec2 at, float dy) {
        engine::PlatformEvent e;
        e.type = engine::PlatformEvent::Type::Wheel;
        e.position = at;
        e.wheel = {0, dy};
        ui.Dispatch(e);
    };
    wheel({300, 300}, -5);  // towards the reader: further down the list
    EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 1 - 200.0f / 800, 1e-4);
    wheel({300, 300}, 2);
    EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 1 - 120.0f / 800, 1e-4);
    wheel({800, 800}, -5);  // not over the list
    EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 1 - 120.0f / 800, 1e-4);
    wheel({300, 300}, 50);
    EXPECT_FLOAT_EQ(scroll.VerticalNormalizedPosition(), 1);
}

TEST_F(UiTest, AFlickCoastsAndComesToRest) {
    Node& root = Root();
    auto& scroll = MakeScroll(root, "List", {100, 100, 400, 400}, {400, 4000});
    scroll.horizontal = false;
    Drag({300, 150}, {300, 450}, 3);
    float released = scroll.VerticalNormalizedPosition();
    harness.Frames(3);
    float coasting = scroll.VerticalNormalizedPosition();
    EXPECT_LT(coasting, released);  // still moving up the list
    harness.Advance(10);
    float rest = scroll.VerticalNormalizedPosition();
    harness.Advance(1);
    EXPECT_FLOAT_EQ(scroll.VerticalNormalizedPosition(), rest);
    EXPECT_EQ(scroll.Velocity().y, 0);

    // Without inertia the content stops where it is released.
    scroll.inertia = false;
    Drag({300, 150}, {300, 450}, 3);
    float stopped = scroll.VerticalNormalizedPosition();
    harness.Frames(5);
    EXPECT_FLOAT_EQ(scroll.VerticalNormalizedPosition(), stopped);
}

TEST_F(UiTest, ANestedSidewaysListHandsAnUpDownDragToTheOuterList) {
    struct Case {
        const char* name;
        Vec2 move;
        bool outerMoves;
        bool innerMoves;
    };
    const Case cases[] = {
        {"mostly vertical goes to the outer list", {30, 200}, true, false},
        {"mostly horizontal stays with the inner list", {-200, 30}, false, true},
    };
    for (const Case& c : cases) {
        Node& root = Root(c.name);
        auto& outer = MakeScroll(root, "Outer", {0, 0, 1000, 1000}, {1000, 3000});
        outer.horizontal = false;
        outer.inertia = false;
        // The inner row sits in the outer content's top 400 units and is three screens wide.
        Node& outerContent = *outer.content;
        auto& inner =
            MakeScroll<ScrollRectEx>(outerContent, "Inner", {0, 2600, 1000, 400}, {3000, 400});
        inner.vertical = false;
        inner.inertia = false;
        Vec2 start{500, 800};  // inside the inner row
        ASSERT_TRUE(inner.GetNode().WorldRect().Contains(start));
        float outerBefore = outer.VerticalNormalizedPosition();
        float innerBefore = inner.HorizontalNormalizedPosition();

        Down(start);
        Move({start.x + c.move.x / 4, start.y + c.move.y / 4});
        EXPECT_EQ(inner.RoutesToParent(), c.outerMoves) << c.name;
        Move({start.x + c.move.x, start.y + c.move.y});
        Up({start.x + c.move.x, start.y + c.move.y});
        EXPECT_FALSE(inner.RoutesToParent()) << c.name;  // reset at the end of the gesture

        EXPECT_EQ(outer.VerticalNormalizedPosition() != outerBefore, c.outerMoves) << c.name;
        EXPECT_EQ(inner.HorizontalNormalizedPosition() != innerBefore, c.innerMoves) << c.name;
        // The scroller follows the pointer from where it went down.
        if (c.outerMoves) {
            EXPECT_NEAR(outer.VerticalNormalizedPosition(), 1 - c.move.y / 2000, 1e-4) << c.name;
        } else {
            EXPECT_NEAR(inner.HorizontalNormalizedPosition(), -c.move.x / 2000, 1e-4) << c.name;
        }
        engine().Destroy(root);
        harness.Frames(1);
    }
}

class SnapTest : public UiTest {
protected:
    SnapTest() {
        Node& root = Root();
        Node& view = Box(root, "Carousel", {200, 500, 600, 300});
        view.AddComponent<Image>();
        Node& content = view.AddChild("Content");
        for (int i = 0; i < 3; ++i) {
            Node& page = content.AddChild("Page" + std::to_string(i));
            page.AddComponent<Image>();
        }
        snap = &view.AddComponent<HorizontalScrollSnap>();
        snap->content = &content;
        snap->OnCurrentPageChanged.AddForever([this](int p) { pages.push_back(p); });
        snap->OnPointerDownEvent.AddForever([this] { ++downs; });
        snap->OnPointerUpEvent.AddForever([this] { ++ups; });
        harness.Frames(1);
    }
    // Canvas x of a page's left edge.
    float PageX(int i) const { return snap->content->Child(static_cast<size_t>(i))->WorldRect().x; }

    HorizontalScrollSnap* snap = nullptr;
    std::vector<int> pages;
    int downs = 0, ups = 0;
};

TEST_F(SnapTest, PagesFillTheViewSideBySide) {
    ASSERT_EQ(snap->PageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        Rect r = snap->content->Child(static_cast<size_t>(i))->WorldRect();
        EXPECT_FLOAT_EQ(r.x, 200 + 600.0f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(r.width, 600);
        EXPECT_FLOAT_EQ(r.height, 300);
    }
}

TEST_F(SnapTest, NextAndPreviousAnimateToWholePages) {
    snap->NextScreen();
    EXPECT_EQ(snap->CurrentPage(), 1);
    harness.Frames(1);
    EXPECT_GT(PageX(1), 200);  // under way, not there yet
    EXPECT_LT(PageX(1), 800);
    harness.Advance(1);
    EXPECT_FLOAT_EQ(PageX(1), 200);
    snap->NextScreen();
    snap->NextScreen();  // past the last page: stays there without looping
    harness.Advance(1);
    EXPECT_EQ(snap->CurrentPage(), 2);
    EXPECT_FLOAT_EQ(PageX(2), 200);
    snap->loop = true;
    snap->NextScreen();
    harness.Advance(1);
    EXPECT_EQ(snap->CurrentPage(), 0);
    snap->PreviousScreen();
    harness.Advance(1);
    EXPECT_EQ(snap->CurrentPage(), 2);
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 0, 2}));
}

TEST_F(SnapTest, PressingAPagesButtonStillTellsOfPressAndRelease) {
    int clicks = 0;
    MakeButton(*snap->content->Child(0), "Read", {100, 100, 200, 100}, &clicks, "Read");
    harness.Frames(1);
    Down({350, 650});
    EXPECT_EQ(downs, 1);
    harness.Frames(2);
    EXPECT_EQ(ups, 0);  // still held
    Up({350, 650});
    harness.Frames(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ups, 1);
    // A press on the page itself: one down, one up.
    Tap({700, 550});
    harness.Frames(1);
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(ups, 2);
}

TEST_F(SnapTest, ReleaseSnapsByDistanceAndSwipe) {
    struct Case {
        float dragX;  // pointer movement, left is negative
        int expectedPage;
    };
    // From page 1: a short drag falls back, a swipe past the threshold moves one page.
    const Case cases[] = {{-50, 1}, {50, 1}, {-150, 2}, {150, 0}};
    for (const Case& c : cases) {
        snap->SetPageImmediately(1);
        Drag({500, 650}, {500 + c.dragX, 650});
        harness.Advance(1);
        EXPECT_EQ(snap->CurrentPage(), c.expectedPage) << "drag " << c.dragX;
        EXPECT_FLOAT_EQ(PageX(c.expectedPage), 200) << "drag " << c.dragX;
    }
    EXPECT_EQ(downs, 4);
    EXPECT_EQ(ups, 4);
    // A slow drag most of the way to the next page snaps to the nearest one.
    snap->swipeThreshold = 10000;
    snap->SetPageImmediately(0);
    Drag({700, 650}, {300, 650});
    harness.Advance(1);
    EXPECT_EQ(snap->CurrentPage(), 1);
}

}  // namespace
}  // namespace ui_test
