/*
 * Sizes and places the children of UI nodes in two passes. The first runs from the leaves up and
 * lets size fitters set a node's size from its content; the second runs from the root down and
 * lets groups place their children, so a nested group works with the size its parent has just
 * given it. Sizes come from LocalSize, which works them out from the rects on each call, so a
 * change is seen by the next query. The PreferredSize methods only measure, while SetLayout and
 * Apply write to the rects.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Canvas.h"
#include "engine/core/Node.h"
#include "engine/ui/Text.h"

namespace engine::ui {

namespace {

// Measuring and placing both use this list, so they agree on which children count. A disabled
// LayoutElement does not take its node out of the layout.
std::vector<Node*> LayoutChildren(const Node& node) {
    std::vector<Node*> out;
    for (auto& child : node.Children()) {
        if (!child->ActiveSelf() || child->DestroyPending()) {
            continue;
        }
        auto* element = child->GetComponent<LayoutElement>();
        if (element != nullptr && element->Enabled() && element->ignoreLayout) {
            continue;
        }
        out.push_back(child.get());
    }
    return out;
}

// Puts a child at (x, y) from the parent's upper-left corner (y down) with size (w, h).
void Place(Node& child, float x, float y, float w, float h) {
    auto& r = child.Rect();
    r.anchorMin = {0, 1};
    r.anchorMax = {0, 1};
    r.sizeDelta = {w, h};
    // The anchor is the parent's upper-left corner and y points up, hence the minus. A child of
    // 100 by 40 with its pivot in the middle, placed at (10, 20), gets the position (60, -40).
    r.anchoredPosition = {x + w * r.pivot.x, -(y + h * (1 - r.pivot.y))};
}

// Returns the first enabled match and passes over disabled ones. The cast also accepts derived
// classes, so asking for LayoutGroup finds a concrete group.
template <typename T>
T* EnabledComponent(const Node& n) {
    for (auto& c : n.Components()) {
        if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && t->Enabled()) {
            return t;
        }
    }
    return nullptr;
}

}  // namespace

// Walks up to the root, whose parent size is the canvas. Under a parent 800 wide, anchors from
// 0.25 to 0.75 and a size delta of -20 give 400 - 20 = 380. Node scale plays no part.
Vec2 LocalSize(const Node& node) {
    Vec2 parent = node.Parent() == nullptr ? CanvasSize : LocalSize(*node.Parent());
    const auto& r = node.Rect();
    return {parent.x * (r.anchorMax.x - r.anchorMin.x) + r.sizeDelta.x,
            parent.y * (r.anchorMax.y - r.anchorMin.y) + r.sizeDelta.y};
}

// A group's need comes before a text's, and a text changes only the height, measured at the
// current width. The layout element is applied last so that it overrides either; a negative
// setting leaves that axis as it was.
Vec2 PreferredSizeOf(const Node& node) {
    Vec2 size = LocalSize(node);
    if (auto* group = EnabledComponent<LayoutGroup>(node)) {
        size = group->PreferredSize();
    } else if (auto* text = EnabledComponent<Text>(node)) {
        TextMetrics m = text->Measure(size.x);
        size.y = m.height;
    }
    if (auto* e = EnabledComponent<LayoutElement>(node)) {
        if (e->preferredWidth >= 0)
            size.x = e->preferredWidth;
        if (e->preferredHeight >= 0)
            size.y = e->preferredHeight;
    }
    return size;
}

namespace {
// A child's preferred size along one axis when a group controls that axis: a layout element's
// setting, a nested group's need, a text's extent (its height measured at `otherSize` wide),
// and nothing for a plain rectangle, so that force-expand shares the room out evenly.
float PreferredAlong(const Node& child, bool vertical, float otherSize) {
    if (auto* e = EnabledComponent<LayoutElement>(child)) {
        float v = vertical ? e->preferredHeight : e->preferredWidth;
        // A negative value means unset, and the search goes on to the group and the text.
        if (v >= 0)
            return v;
    }
    if (auto* group = EnabledComponent<LayoutGroup>(child)) {
        Vec2 p = group->PreferredSize();
        return vertical ? p.y : p.x;
    }
    if (auto* text = EnabledComponent<Text>(child)) {
        return vertical ? text->Measure(otherSize).height : text->Measure(0).width;
    }
    return 0;
}
}  // namespace

// Works along a main axis, on which the children follow one another, and a cross axis. It settles
// all the sizes first, because the room left over is known only once they are summed. A child
// whose size is not controlled keeps its current size, though Place replaces its anchors.
void HorizontalOrVerticalLayoutGroup::SetLayout() {
    auto children = LayoutChildren(GetNode());
    if (children.empty()) {
        return;
    }
    Vec2 own = LocalSize(GetNode());
    float availMain =
        _vertical ? own.y - padding.top - padding.bottom : own.x - padding.left - padding.right;
    float availCross =
        _vertical ? own.x - padding.left - padding.right : own.y - padding.top - padding.bottom;
    bool controlMain = _vertical ? childControlHeight : childControlWidth;
    bool controlCross = _vertical ? childControlWidth : childControlHeight;
    bool expandMain = _vertical ? childForceExpandHeight : childForceExpandWidth;
    bool expandCross = _vertical ? childForceExpandWidth : childForceExpandHeight;

    size_t n = children.size();
    std::vector<float> main(n), cross(n);
    // The early return for no children matters here: n is unsigned, and n - 1 would wrap around at
    // zero.
    float total = spacing * static_cast<float>(n - 1);
    for (size_t i = 0; i < n; ++i) {
        Vec2 current = LocalSize(*children[i]);
        float curMain = _vertical ? current.y : current.x;
        float curCross = _vertical ? current.x : current.y;
        if (_vertical) {
            // Widths first: a text's height depends on the width it gets.
            cross[i] = controlCross
                           ? (expandCross ? availCross : PreferredAlong(*children[i], false, 0))
                           : curCross;
            main[i] = controlMain ? PreferredAlong(*children[i], true, cross[i]) : curMain;
        } else {
            main[i] = controlMain ? PreferredAlong(*children[i], false, 0) : curMain;
            cross[i] = controlCross ? (expandCross ? availCross
                                                   : PreferredAlong(*children[i], true, main[i]))
                                    : curCross;
        }
        total += main[i];
    }
    // Never negative, so children that need more than the room overflow instead of shrinking.
    float extra = std::max(0.0f, availMain - total);
    float slotExtra = expandMain ? extra / static_cast<float>(n) : 0;
    float alignMain =
        _vertical ? AlignFractionFromTop(childAlignment) : AlignFractionX(childAlignment);
    float alignCross =
        _vertical ? AlignFractionX(childAlignment) : AlignFractionFromTop(childAlignment);
    // Two children of 100 with spacing 20 in a room of 300 leave 80 over. With force-expand each
    // slot is 140 and they start at 0 and 160; without it, an alignment fraction of 0.5 starts the
    // first at 40.
    float pos = expandMain ? 0 : extra * alignMain;
    for (size_t i = 0; i < n; ++i) {
        float slot = main[i] + slotExtra;
        float size = controlMain ? slot : main[i];
        // Zero for a controlled child, which fills its slot; one that keeps its own size is
        // aligned within the slot.
        float inSlot = (slot - size) * alignMain;
        float crossPos = (availCross - cross[i]) * alignCross;
        if (_vertical) {
            Place(*children[i], padding.left + crossPos, padding.top + pos + inSlot, cross[i],
                  size);
        } else {
            Place(*children[i], padding.left + pos + inSlot, padding.top + crossPos, size,
                  cross[i]);
        }
        pos += slot + spacing;
    }
}

// Sums the children along the main axis and takes the largest across it. Force-expand has no say,
// since it only shares out spare room. An empty group asks for its padding alone.
Vec2 HorizontalOrVerticalLayoutGroup::PreferredSize() const {
    auto children = LayoutChildren(GetNode());
    float sumMain = children.empty() ? 0 : spacing * static_cast<float>(children.size() - 1);
    float maxCross = 0;
    bool controlMain = _vertical ? childControlHeight : childControlWidth;
    bool controlCross = _vertical ? childControlWidth : childControlHeight;
    for (Node* child : children) {
        Vec2 current = LocalSize(*child);
        float w =
            (_vertical ? controlCross : controlMain) ? PreferredAlong(*child, false, 0) : current.x;
        float h = (_vertical ? controlMain : controlCross) ? PreferredAlong(*child, true, current.x)
                                                           : current.y;
        sumMain += _vertical ? h : w;
        maxCross = std::max(maxCross, _vertical ? w : h);
    }
    float h = padding.left + padding.right, v = padding.top + padding.bottom;
    return _vertical ? Vec2{maxCross + h, sumMain + v} : Vec2{sumMain + h, maxCross + v};
}

std::pair<int, int> GridLayoutGroup::GridShape() const {
    int n = static_cast<int>(LayoutChildren(GetNode()).size());
    if (n == 0) {
        return {0, 0};
    }
    int cols = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cols = std::max(1, constraintCount);
    } else if (constraint == Constraint::FixedRowCount) {
        int rows = std::max(1, constraintCount);
        // Rounds up so that no child is left out: 7 children in 3 rows need (7 + 2) / 3 = 3
        // columns.
        cols = (n + rows - 1) / rows;
    } else {
        Vec2 own = LocalSize(GetNode());
        float avail = own.x - padding.left - padding.right;
        // A row has one gap fewer than cells, so one spacing is added before dividing: three cells
        // of 100 with gaps of 10 need 320, and 330 / 110 = 3. The small extra keeps rounding from
        // losing a column that just fits.
        cols = std::max(1, static_cast<int>(std::floor((avail + spacing.x + 0.001f) /
                                                       (cellSize.x + spacing.x))));
    }
    cols = std::min(cols, n);
    int rows = (n + cols - 1) / cols;
    return {cols, rows};
}

void GridLayoutGroup::SetLayout() {
    auto children = LayoutChildren(GetNode());
    auto [cols, rows] = GridShape();
    // An empty grid has the shape 0 by 0, so this return must come before the divisions by cols
    // and rows.
    if (children.empty()) {
        return;
    }
    Vec2 own = LocalSize(GetNode());
    float blockW = static_cast<float>(cols) * cellSize.x + static_cast<float>(cols - 1) * spacing.x;
    float blockH = static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y;
    float x0 = padding.left +
               (own.x - padding.left - padding.right - blockW) * AlignFractionX(childAlignment);
    float y0 = padding.top + (own.y - padding.top - padding.bottom - blockH) *
                                 AlignFractionFromTop(childAlignment);
    for (size_t i = 0; i < children.size(); ++i) {
        int index = static_cast<int>(i);
        // Counting from 0, child 3 of 5 in a grid of 3 columns and 2 rows goes to column 0, row 1
        // when rows fill first, and to column 1, row 1 when columns do.
        int col = startAxis == Axis::Horizontal ? index % cols : index / rows;
        int row = startAxis == Axis::Horizontal ? index / cols : index % rows;
        Place(*children[i], x0 + static_cast<float>(col) * (cellSize.x + spacing.x),
              y0 + static_cast<float>(row) * (cellSize.y + spacing.y), cellSize.x, cellSize.y);
    }
}

Vec2 GridLayoutGroup::PreferredSize() const {
    auto [cols, rows] = GridShape();
    float w = cols == 0 ? 0
                        : static_cast<float>(cols) * cellSize.x +
                              static_cast<float>(cols - 1) * spacing.x;
    float h = rows == 0 ? 0
                        : static_cast<float>(rows) * cellSize.y +
                              static_cast<float>(rows - 1) * spacing.y;
    return {w + padding.left + padding.right, h + padding.top + padding.bottom};
}

void ContentSizeFitter::Apply() {
    if (horizontalFit == Fit::Unconstrained && verticalFit == Fit::Unconstrained) {
        return;
    }
    Node& node = GetNode();
    // Both axes are measured before either is written, so the new width does not affect the height
    // used here.
    Vec2 preferred = PreferredSizeOf(node);
    Vec2 parent = node.Parent() == nullptr ? CanvasSize : LocalSize(*node.Parent());
    auto& r = node.Rect();
    if (horizontalFit == Fit::PreferredSize) {
        // Solves LocalSize for the size delta: a preferred width of 300 under a parent 800 wide,
        // with anchors from 0 to 1, needs 300 - 800 = -500.
        r.sizeDelta.x = preferred.x - parent.x * (r.anchorMax.x - r.anchorMin.x);
    }
    if (verticalFit == Fit::PreferredSize) {
        r.sizeDelta.y = preferred.y - parent.y * (r.anchorMax.y - r.anchorMin.y);
    }
}

namespace {
void FitPass(Node& node) {
    if (!node.ActiveSelf()) {
        return;
    }
    // Children go first because a fitter measures its node's content, which may hold fitted nodes
    // itself. An inactive node is skipped with its whole subtree.
    for (auto& child : node.Children()) {
        FitPass(*child);
    }
    if (auto* fitter = EnabledComponent<ContentSizeFitter>(node)) {
        fitter->Apply();
    }
}
void GroupPass(Node& node) {
    if (!node.ActiveSelf()) {
        return;
    }
    if (auto* group = EnabledComponent<LayoutGroup>(node)) {
        group->SetLayout();
    }
    for (auto& child : node.Children()) {
        GroupPass(*child);
    }
}
}  // namespace

void RebuildLayoutTree(Node& root) {
    // Fitting must come first, as groups share out the sizes that fitters set. Each pass runs
    // once, so a fitter does not react to a size a group assigns afterwards.
    FitPass(root);
    GroupPass(root);
}

}  // namespace engine::ui
