#pragma once

#include "engine/core/Math.h"

namespace engine {

// The reference canvas that layout, drawing and input are written in: 1080 × 1920 units, y up,
// origin lower-left. Roots of the object tree are laid out against it; the window scales it.
inline constexpr float CanvasWidth = 1080;
inline constexpr float CanvasHeight = 1920;
inline constexpr Vec2 CanvasSize{CanvasWidth, CanvasHeight};
inline constexpr Rect CanvasRect{0, 0, CanvasWidth, CanvasHeight};

}  // namespace engine
