#pragma once

#include "engine/core/Math.h"

namespace engine {

// A layout rectangle placed relative to its parent's rectangle, y pointing up as in the game's
// layout data: anchors pick a region of the parent (0..1), offsets push the edges out from it.
// anchoredPosition is the pivot's distance from the anchor reference point, sizeDelta how much
// larger than the anchor region the rectangle is.
struct RectTransform {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
    Vec3 localScale{1, 1, 1};

    // Lower-left edge offset from the anchor region.
    Vec2 OffsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    // Upper-right edge offset from the anchor region.
    Vec2 OffsetMax() const { return anchoredPosition + sizeDelta * (Vec2{1, 1} - pivot); }

    void SetOffsetMin(Vec2 value) {
        Vec2 max = OffsetMax();
        SetOffsets(value, max);
    }
    void SetOffsetMax(Vec2 value) {
        Vec2 min = OffsetMin();
        SetOffsets(min, value);
    }
    void SetOffsets(Vec2 min, Vec2 max) {
        sizeDelta = max - min;
        anchoredPosition = min + sizeDelta * pivot;
    }

    // Stretches over the whole parent with no offsets.
    void Stretch() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        pivot = {0.5f, 0.5f};
        anchoredPosition = {0, 0};
        sizeDelta = {0, 0};
    }

    // The rectangle in the parent's space for a parent rectangle of that size and origin.
    Rect LocalRect(Rect parent) const {
        Vec2 regionMin{parent.x + parent.width * anchorMin.x,
                       parent.y + parent.height * anchorMin.y};
        Vec2 regionMax{parent.x + parent.width * anchorMax.x,
                       parent.y + parent.height * anchorMax.y};
        Vec2 min = regionMin + OffsetMin();
        Vec2 max = regionMax + OffsetMax();
        return {min.x, min.y, max.x - min.x, max.y - min.y};
    }
};

}  // namespace engine
