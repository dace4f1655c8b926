#pragma once

#include <cmath>
#include <concepts>

#include "engine/core/Math.h"

namespace engine {

// The value between a and b at eased progress e (which Back curves push outside [0, 1]).
// Integers round to the nearest whole number, so a count shows every number it passes.
inline float TweenLerp(float a, float b, float e) {
    return a + (b - a) * e;
}
inline int TweenLerp(int a, int b, float e) {
    return static_cast<int>(std::lround(static_cast<double>(a) + (static_cast<double>(b) - a) * e));
}
inline Vec2 TweenLerp(Vec2 a, Vec2 b, float e) {
    return a + (b - a) * e;
}
inline Vec3 TweenLerp(Vec3 a, Vec3 b, float e) {
    return a + (b - a) * e;
}
inline Color TweenLerp(Color a, Color b, float e) {
    return a + (b - a) * e;
}

// The types a tween can drive.
template <typename T>
concept Tweenable = requires(T a, T b, float e) {
    { TweenLerp(a, b, e) } -> std::same_as<T>;
};

// The types a punch can shake: added to and scaled.
template <typename T>
concept Punchable = std::same_as<T, float> || std::same_as<T, Vec2> || std::same_as<T, Vec3>;

}  // namespace engine
