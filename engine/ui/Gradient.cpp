/*
 * Reduces an angle to one of two shading directions; 45 and 135 count as vertical.
 */
#include "engine/ui/Gradient.h"

#include <cmath>

namespace engine::ui {

void Gradient::SetAngle(float degrees) {
    _angle = degrees;
    float a = std::fmod(std::fabs(degrees), 180.0f);
    direction = (a < 45 || a > 135) ? Direction::Horizontal : Direction::Vertical;
}

}  // namespace engine::ui
