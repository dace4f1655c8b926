/*
 * Computes a punch's swing as a sine wave under a linear fade.
 */
#include "engine/tween/PunchTweenCore.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::detail {

float PunchOffset(float t, int vibrato, float elasticity) {
    if (t <= 0 || t >= 1) {
        return 0;
    }
    int swings = std::max(vibrato, 1);
    // With vibrato 2, elasticity 0.5 and t = 0.75 the sine is -1, giving -0.5 * 0.25 = -0.125.
    float swing = std::sin(std::numbers::pi_v<float> * static_cast<float>(swings) * t);
    if (swing < 0) {
        swing *= std::clamp(elasticity, 0.0f, 1.0f);
    }
    return swing * (1 - t);
}

}  // namespace engine::detail
