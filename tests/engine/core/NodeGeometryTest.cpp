/*
 * Checks the rectangles computed for a small node tree, both in unscaled local units and in world
 * units. The same tree is measured from a node upwards, from the root downwards, and through the
 * node's own methods, and the answers must agree.
 */
#include "engine/core/NodeGeometry.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Root (stretched over the canvas) → Panel 400×300 at the centre, scaled 2 → Child anchored to the
// panel's upper-right corner, 100×50, pivot at its lower-left.
struct Tree {
    Node root{"Root"};
    Node* panel = nullptr;
    Node* child = nullptr;

    Tree() {
        root.Rect().Stretch();
        panel = &root.AddChild("Panel");
        panel->Rect().sizeDelta = {400, 300};
        panel->Rect().localScale = {2, 2, 1};
        child = &panel->AddChild("Child");
        // Equal anchors pin the child to a point, so sizeDelta is its whole size.
        child->Rect().anchorMin = child->Rect().anchorMax = {1, 1};
        child->Rect().pivot = {0, 0};
        child->Rect().sizeDelta = {100, 50};
    }
};

TEST(NodeGeometryTest, RootsAreLaidOutOnTheReferenceCanvas) {
    Tree t;
    EXPECT_EQ(NodeGeometry::Root(t.root).world, CanvasRect);
    EXPECT_EQ(NodeGeometry::Of(t.root).LocalSize(), CanvasSize);
    EXPECT_EQ(CanvasRect, (Rect{0, 0, 1080, 1920}));
}

TEST(NodeGeometryTest, ScaleAroundThePivotCarriesDownTheTree) {
    Tree t;
    NodeGeometry panel = NodeGeometry::Of(*t.panel);
    // The canvas centre is (540, 960), so the corner lies at 540 - 200 and 960 - 150. Doubling
    // around that centre moves it to 540 - 400 and 960 - 300.
    EXPECT_EQ(panel.local, (Rect{340, 810, 400, 300}));
    EXPECT_EQ(panel.world, (Rect{140, 660, 800, 600}));
    NodeGeometry child = NodeGeometry::Of(*t.child);
    // Local rectangles ignore the panel's scale: its unscaled upper-right corner is (740, 1110).
    // That is (200, 150) from the pivot, doubled to (400, 300), hence the world corner (940,
    // 1260).
    EXPECT_EQ(child.local, (Rect{740, 1110, 100, 50}));
    EXPECT_EQ(child.world, (Rect{940, 1260, 200, 100}));
    EXPECT_EQ(child.LocalSize(), (Vec2{100, 50}));
}

TEST(NodeGeometryTest, AgreesWithTheNodesOwnAnswers) {
    Tree t;
    const Node* nodes[] = {&t.root, t.panel, t.child};
    for (const Node* n : nodes) {
        SCOPED_TRACE(n->Name());
        NodeGeometry g = NodeGeometry::Of(*n);
        EXPECT_EQ(g.world, n->WorldRect());
        EXPECT_EQ(g.own.origin, n->OwnSpace().origin);
        EXPECT_EQ(g.own.scale, n->OwnSpace().scale);
    }
    // Walking down gives the same as walking up.
    EXPECT_EQ(NodeGeometry::Root(t.root).Child(*t.panel).Child(*t.child).world,
              NodeGeometry::Of(*t.child).world);
}

}  // namespace
}  // namespace engine
