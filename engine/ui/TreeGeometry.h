#pragma once

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"

namespace engine::ui {

// A node's rectangle worked out from its parent's as a walk goes down the tree, so that every
// node costs the same however deep it sits (Node::WorldRect walks up to the root each time).
// Gives the same answers as Node::WorldRect and Node::OwnSpace.
struct TreeGeometry {
    Rect local{0, 0, 1080, 1920};  // in the unscaled layout space shared by the whole tree
    SpaceMap own;                  // this node's layout space to the canvas
    Rect world{0, 0, 1080, 1920};  // on the canvas

    // The geometry of a root: roots are laid out against the reference canvas.
    static TreeGeometry Root(const Node& root) { return TreeGeometry{}.Child(root); }

    TreeGeometry Child(const Node& n) const {
        const RectTransform& rt = n.Rect();
        TreeGeometry g;
        g.local = rt.LocalRect(local);
        Vec2 pivot{g.local.x + g.local.width * rt.pivot.x, g.local.y + g.local.height * rt.pivot.y};
        Vec2 s{rt.localScale.x, rt.localScale.y};
        Vec2 origin = pivot - s * pivot;
        g.own = {own.origin + own.scale * origin, own.scale * s};
        Vec2 a = g.own.Apply({g.local.x, g.local.y});
        Vec2 b = g.own.Apply({g.local.x + g.local.width, g.local.y + g.local.height});
        g.world = {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x),
                   std::abs(b.y - a.y)};
        return g;
    }
};

}  // namespace engine::ui
