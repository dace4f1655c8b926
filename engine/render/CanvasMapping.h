#pragma once

#include <algorithm>

#include "engine/core/Canvas.h"
#include "engine/core/Math.h"

namespace engine {

// How the canvas sits in an output of some pixel size: scaled uniformly and centred, with the
// left-over sides as bars. Pixels count from the output's top-left corner, y down.
struct CanvasMapping {
    float scale = 1;  // output pixels per canvas unit
    float offsetX = 0;
    float offsetY = 0;

    static CanvasMapping For(int width, int height) {
        CanvasMapping m;
        m.scale = std::min(static_cast<float>(width) / CanvasWidth,
                           static_cast<float>(height) / CanvasHeight);
        m.offsetX = (static_cast<float>(width) - CanvasWidth * m.scale) / 2;
        m.offsetY = (static_cast<float>(height) - CanvasHeight * m.scale) / 2;
        return m;
    }

    Vec2 ToCanvas(Vec2 pixel) const {
        return {(pixel.x - offsetX) / scale, CanvasHeight - (pixel.y - offsetY) / scale};
    }
    Vec2 ToPixels(Vec2 canvas) const {
        return {offsetX + canvas.x * scale, offsetY + (CanvasHeight - canvas.y) * scale};
    }
};

}  // namespace engine
