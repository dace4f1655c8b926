#pragma once

#include <algorithm>
#include <cmath>

#include "engine/core/Canvas.h"
#include "engine/core/Node.h"

namespace engine {

// A node's rectangles, worked out from its parent's. A walk down the tree carries one from parent
// to child, so every node costs the same however deep it sits; Of() walks up from the root for a
// single node. Node::WorldRect, OwnSpace and WorldPosition give the same answers.
struct NodeGeometry {
    Rect local = CanvasRect;  // in the unscaled layout space shared by the whole tree
    SpaceMap own;             // this node's layout space to the canvas
    Rect world = CanvasRect;  // on the canvas

    // The geometry of a root: roots are laid out against the reference canvas.
    static NodeGeometry Root(const Node& root) { return NodeGeometry{}.Child(root); }

    // The geometry of any node, from its root down.
    static NodeGeometry Of(const Node& node) {
        return node.Parent() == nullptr ? Root(node) : Of(*node.Parent()).Child(node);
    }

    // The geometry of a child of the node this geometry belongs to.
    NodeGeometry Child(const Node& n) const {
        const RectTransform& rt = n.Rect();
        NodeGeometry g;
        g.local = rt.LocalRect(local);
        Vec2 pivot = g.Pivot(rt);
        Vec2 s{rt.localScale.x, rt.localScale.y};
        // local → pivot + s * (local - pivot), then the parent's mapping.
        Vec2 origin = pivot - s * pivot;
        g.own = {own.origin + own.scale * origin, own.scale * s};
        Vec2 a = g.own.Apply({g.local.x, g.local.y});
        Vec2 b = g.own.Apply({g.local.x + g.local.width, g.local.y + g.local.height});
        g.world = {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x),
                   std::abs(b.y - a.y)};
        return g;
    }

    // The node's pivot in the layout space it shares with its parent.
    Vec2 Pivot(const RectTransform& rt) const {
        return {local.x + local.width * rt.pivot.x, local.y + local.height * rt.pivot.y};
    }

    // The size of the node's own rectangle, before any scale.
    Vec2 LocalSize() const { return {local.width, local.height}; }
};

}  // namespace engine
