#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/RenderTypes.h"

namespace engine::ui {

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

// Sizes a layout group or a fitter takes for a child instead of its rectangle's size.
// A negative value means "not set".
class LayoutElement final : public Component {
public:
    float preferredWidth = -1;
    float preferredHeight = -1;
    bool ignoreLayout = false;
};

// Places the node's active children. Groups set each child's anchors to the group's upper-left
// corner and then its position (and, when they control it, its size).
class LayoutGroup : public Component {
public:
    Padding padding;
    TextAlign childAlignment = TextAlign::UpperLeft;

    // Positions the children now.
    virtual void SetLayout() = 0;
    // The size the group needs for its children at their preferred sizes.
    virtual Vec2 PreferredSize() const = 0;
};

// One row (horizontal) or one column (vertical) of children with spacing between them.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;

    void SetLayout() override;
    Vec2 PreferredSize() const override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : _vertical(vertical) {}

private:
    bool _vertical;
};

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

// Cells of one size filled row by row (or column by column) from the upper-left corner.
class GridLayoutGroup final : public LayoutGroup {
public:
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void SetLayout() override;
    Vec2 PreferredSize() const override;
    // Columns and rows for the current child count and width.
    std::pair<int, int> GridShape() const;
};

// Resizes its node to the preferred size of the node's layout group (or text).
class ContentSizeFitter final : public Component {
public:
    enum class Fit { Unconstrained, PreferredSize };
    Fit horizontalFit = Fit::Unconstrained;
    Fit verticalFit = Fit::Unconstrained;

    void Apply();
};

// The node's size in its parent's layout space (without scale).
Vec2 LocalSize(const Node& node);
// The preferred size of any node: a layout element's, a layout group's, a text's, else its size.
Vec2 PreferredSizeOf(const Node& node);

// Rebuilds the fitters (children first) and then the groups (parents first) below the root.
void RebuildLayoutTree(Node& root);

}  // namespace engine::ui
