/*
 * Checks where layout groups put their children and what size they give them. A table of cases
 * runs through one parameterised test, which sets up a group in a fixed box, adds children, calls
 * ui.RebuildLayout and compares canvas rectangles. Separate tests cover skipped children, shared
 * widths, wrapped texts and a list that grows with its items. Layout is worked out when
 * RebuildLayout is called, so a test calls it again after changing a size or adding a child. Since
 * y points up, rows fill from high y to low y.
 */
#include <functional>
#include <vector>

#include "engine/ui/LayoutGroup.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace ui_test {
namespace {

using namespace engine::ui;

// One row of the table. The configure function adds and sets up the layout component on an empty
// box, and childSizes and expected must have the same length.
struct LayoutCase {
    const char* name;
    std::function<void(Node& group)> configure;
    std::vector<Vec2> childSizes;
    std::vector<Rect> expected;  // canvas rectangles of the children, in order
};

// Combines the UI fixture with access to the current table row through GetParam.
class LayoutGroupTest : public UiTest, public ::testing::WithParamInterface<LayoutCase> {};

// The group is a 600 × 400 box whose lower-left corner is at (100, 200); its top edge is y = 600.
TEST_P(LayoutGroupTest, PlacesChildren) {
    const LayoutCase& c = GetParam();
    Node& root = Root();
    Node& group = Box(root, "Group", {100, 200, 600, 400});
    c.configure(group);
    std::vector<Node*> children;
    for (size_t i = 0; i < c.childSizes.size(); ++i) {
        // Children start somewhere else entirely, so a group that does nothing fails.
        children.push_back(&Box(group, "Item" + std::to_string(i),
                                {-999, -999, c.childSizes[i].x, c.childSizes[i].y}));
    }
    ui.RebuildLayout();
    // Stops here on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(children.size(), c.expected.size());
    for (size_t i = 0; i < children.size(); ++i) {
        Rect r = children[i]->WorldRect();
        EXPECT_NEAR(r.x, c.expected[i].x, 0.01) << c.name << " child " << i;
        EXPECT_NEAR(r.y, c.expected[i].y, 0.01) << c.name << " child " << i;
        EXPECT_NEAR(r.width, c.expected[i].width, 0.01) << c.name << " child " << i;
        EXPECT_NEAR(r.height, c.expected[i].height, 0.01) << c.name << " child " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Groups, LayoutGroupTest,
    ::testing::Values(
        LayoutCase{"vertical upper-left with padding and spacing",
                   [](Node& g) {
                       auto& v = g.AddComponent<VerticalLayoutGroup>();
                       v.padding = {10, 10, 10, 10};
                       // From the top edge 600 less padding 10, the first child ends at 590 - 50 =
                       // 540, the second at 540 - 5 - 50 = 485 and the third at 485 - 5 - 30 =
                       // 450. Each keeps its own size.
                       v.spacing = 5;
                   },
                   {{100, 50}, {100, 50}, {80, 30}},
                   {{110, 540, 100, 50}, {110, 485, 100, 50}, {110, 450, 80, 30}}},
        LayoutCase{"horizontal middle-centre",
                   [](Node& g) {
                       auto& h = g.AddComponent<HorizontalLayoutGroup>();
                       h.spacing = 10;
                       // Children and gaps take 3 × 100 + 2 × 10 = 320 of 600, so half of the
                       // spare 280 puts the first at 100 + 140 = 240. Vertically, 200 + (400 - 50)
                       // / 2 = 375.
                       h.childAlignment = engine::TextAlign::MiddleCenter;
                   },
                   {{100, 50}, {100, 50}, {100, 50}},
                   {{240, 375, 100, 50}, {350, 375, 100, 50}, {460, 375, 100, 50}}},
        LayoutCase{"horizontal controlling and expanding widths",
                   [](Node& g) {
                       auto& h = g.AddComponent<HorizontalLayoutGroup>();
                       // The three children share the full 600, 200 each. Height is not
                       // controlled, so it stays 50, and the children hang from the top edge at
                       // 600 - 50 = 550.
                       h.childControlWidth = true;
                       h.childForceExpandWidth = true;
                   },
                   {{100, 50}, {100, 50}, {100, 50}},
                   {{100, 550, 200, 50}, {300, 550, 200, 50}, {500, 550, 200, 50}}},
        LayoutCase{"horizontal stretching heights to the group",
                   [](Node& g) {
                       auto& h = g.AddComponent<HorizontalLayoutGroup>();
                       // The last two values are top and bottom: the children start at 200 + 30 =
                       // 230 and are 400 - 20 - 30 = 350 high. Their widths are not controlled and
                       // stay 100 and 60.
                       h.padding = {0, 0, 20, 30};
                       h.childControlHeight = true;
                       h.childForceExpandHeight = true;
                   },
                   {{100, 50}, {60, 10}},
                   {{100, 230, 100, 350}, {200, 230, 60, 350}}},
        LayoutCase{"vertical lower-right",
                   [](Node& g) {
                       // The children are packed against the bottom but keep their order from the
                       // top, so the second one rests on y = 200 and the first stands on it at
                       // 250. Their right edges meet the group's at 700.
                       g.AddComponent<VerticalLayoutGroup>().childAlignment =
                           engine::TextAlign::LowerRight;
                   },
                   {{100, 50}, {100, 50}},
                   {{600, 250, 100, 50}, {600, 200, 100, 50}}},
        LayoutCase{"grid flexible: as many columns as fit",
                   [](Node& g) {
                       auto& grid = g.AddComponent<GridLayoutGroup>();
                       // Three columns need 3 × 150 + 2 × 10 = 470 and fit in 600; a fourth would
                       // need 630. The fourth child therefore starts a second row at 500 - 10 -
                       // 100 = 390. The cell size replaces the children's own 1 × 1.
                       grid.cellSize = {150, 100};
                       grid.spacing = {10, 10};
                   },
                   {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}},
                   {{100, 500, 150, 100},
                    {260, 500, 150, 100},
                    {420, 500, 150, 100},
                    {100, 390, 150, 100},
                    {260, 390, 150, 100}}},
        LayoutCase{"grid of two columns, centred",
                   [](Node& g) {
                       auto& grid = g.AddComponent<GridLayoutGroup>();
                       grid.cellSize = {150, 100};
                       grid.spacing = {10, 10};
                       grid.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
                       grid.constraintCount = 2;
                       // The block of cells is centred as a whole: it is 310 wide, so it starts at
                       // 100 + 290 / 2 = 245, and 210 high, so its top is at 600 - 190 / 2 = 505.
                       // The single child in the last row stays in the first column and is not
                       // centred by itself.
                       grid.childAlignment = engine::TextAlign::MiddleCenter;
                   },
                   {{1, 1}, {1, 1}, {1, 1}},
                   {{245, 405, 150, 100}, {405, 405, 150, 100}, {245, 295, 150, 100}}},
        LayoutCase{"grid filled column by column",
                   [](Node& g) {
                       auto& grid = g.AddComponent<GridLayoutGroup>();
                       grid.cellSize = {100, 100};
                       // Two rows are filled downwards before a new column begins, so the third
                       // child goes to the top of the second column at x = 200.
                       grid.startAxis = GridLayoutGroup::Axis::Vertical;
                       grid.constraint = GridLayoutGroup::Constraint::FixedRowCount;
                       grid.constraintCount = 2;
                   },
                   {{1, 1}, {1, 1}, {1, 1}},
                   {{100, 500, 100, 100}, {100, 400, 100, 100}, {200, 500, 100, 100}}}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names and needs them to
        // be unique, so two cases must not differ in punctuation alone. The cast matters because
        // isalnum is undefined for negative char values.
        std::string n = info.param.name;
        for (auto& ch : n) {
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        }
        return n;
    });

TEST_F(UiTest, LayoutSkipsInactiveAndIgnoredChildren) {
    Node& root = Root();
    Node& group = Box(root, "Group", {0, 0, 300, 300});
    group.AddComponent<VerticalLayoutGroup>();
    Node& a = Box(group, "A", {0, 0, 100, 40});
    Node& hidden = Box(group, "Hidden", {0, 0, 100, 40});
    hidden.SetActive(false);
    Node& ignored = Box(group, "Ignored", {50, 50, 100, 40});
    ignored.AddComponent<LayoutElement>().ignoreLayout = true;
    Node& b = Box(group, "B", {0, 0, 100, 40});
    ui.RebuildLayout();
    // A hangs from the top at 300 - 40 = 260 and B follows directly at 260 - 40 = 220, so neither
    // of the two children between them takes up a slot.
    EXPECT_FLOAT_EQ(a.WorldRect().y, 260);
    EXPECT_FLOAT_EQ(b.WorldRect().y, 220);
    // The ignored child keeps its own place.
    EXPECT_FLOAT_EQ(ignored.WorldRect().x, 50);
    EXPECT_FLOAT_EQ(ignored.WorldRect().y, 50);
}

TEST_F(UiTest, ControlledChildrenShareTheRoomAndFollowTheGroupsSize) {
    Node& root = Root();
    Node& row = Box(root, "Row", {0, 0, 600, 100});
    auto& h = row.AddComponent<HorizontalLayoutGroup>();
    h.spacing = 20;
    h.childControlWidth = true;
    h.childForceExpandWidth = true;
    // Once the group controls widths, the 50 and 400 given to these boxes no longer count; only
    // the preferred width set on B does.
    Node& a = Box(row, "A", {0, 0, 50, 100});
    Node& b = Box(row, "B", {0, 0, 400, 100});
    b.AddComponent<LayoutElement>().preferredWidth = 180;
    ui.RebuildLayout();
    // B wants 180 and A nothing; the 400 left after the spacing is shared equally on top.
    EXPECT_FLOAT_EQ(a.WorldRect().width, 200);
    EXPECT_FLOAT_EQ(b.WorldRect().width, 380);
    // A's 200 plus the spacing of 20.
    EXPECT_FLOAT_EQ(b.WorldRect().x, 220);
    // A narrower group narrows its children again: 100 left to share.
    row.Rect().sizeDelta.x = 300;
    ui.RebuildLayout();
    // 300 - 20 - 180 leaves 100, or 50 for each. The widths from the first pass must not be taken
    // as preferences, or the children could not shrink again.
    EXPECT_FLOAT_EQ(a.WorldRect().width, 50);
    EXPECT_FLOAT_EQ(b.WorldRect().width, 230);
}

TEST_F(UiTest, AColumnOfTextsTakesTheHeightTheirLinesNeed) {
    Node& root = Root();
    Node& column = Box(root, "Column", {0, 0, 400, 1000});
    auto& v = column.AddComponent<VerticalLayoutGroup>();
    v.childControlWidth = true;
    // Heights are controlled but not expanded, so each text gets what its lines need and the rest
    // of the 1000 stays empty.
    v.childControlHeight = true;
    v.childForceExpandWidth = true;
    auto& one = Box(column, "One", {0, 0, 10, 10}).AddComponent<Text>();
    one.text = "short";
    auto& many = Box(column, "Many", {0, 0, 10, 10}).AddComponent<Text>();
    many.text = "a text long enough to need several lines at this width";
    ui.RebuildLayout();
    EXPECT_FLOAT_EQ(one.GetNode().WorldRect().width, 400);
    // The height has to be measured at the final width of 400; at the 10 the box started with, the
    // text would wrap quite differently.
    EXPECT_FLOAT_EQ(one.GetNode().WorldRect().height, one.Measure(400).height);
    // Makes sure the text really wraps, so the height check below is about several lines.
    EXPECT_GT(many.Measure(400).LineCount(), 1);
    EXPECT_FLOAT_EQ(many.GetNode().WorldRect().height, many.Measure(400).height);
    // With no spacing set, the top of the second text must meet the bottom of the first.
    EXPECT_FLOAT_EQ(many.GetNode().WorldRect().y + many.GetNode().WorldRect().height,
                    one.GetNode().WorldRect().y);
}

TEST_F(UiTest, ContentSizeFitterGrowsAListToItsItems) {
    Node& root = Root();
    Node& content = Box(root, "Content", {0, 0, 400, 10});
    // The pivot decides which edge stays put when the height changes. The position is set after
    // it, because it places the pivot and so now means the top-left corner.
    content.Rect().pivot = {0, 1};
    content.Rect().anchoredPosition = {0, 1000};  // top edge at y = 1000
    auto& v = content.AddComponent<VerticalLayoutGroup>();
    v.padding = {0, 0, 20, 20};
    v.spacing = 10;
    content.AddComponent<ContentSizeFitter>().verticalFit = ContentSizeFitter::Fit::PreferredSize;
    for (int i = 0; i < 4; ++i)
        Box(content, "Item" + std::to_string(i), {0, 0, 400, 50});
    ui.RebuildLayout();
    Rect r = content.WorldRect();
    // Padding, four items and three gaps make 270, far more than the 10 the box started with.
    EXPECT_FLOAT_EQ(r.height, 20 + 4 * 50 + 3 * 10 + 20);
    EXPECT_FLOAT_EQ(r.y + r.height, 1000);  // it grows downwards from its top pivot
    // Three items with their gaps take 3 × 60 = 180 under the top padding, so the fourth one's
    // lower edge is at 750, which is the bottom padding of 20 above the list's end at 730.
    EXPECT_FLOAT_EQ(content.Child(3)->WorldRect().y, 1000 - 20 - 3 * 60 - 50);
    // One more item, one more row.
    Box(content, "Item4", {0, 0, 400, 50});
    ui.RebuildLayout();
    EXPECT_FLOAT_EQ(content.WorldRect().height, 20 + 5 * 50 + 4 * 10 + 20);
}

}  // namespace
}  // namespace ui_test
