/*
 * Maps linear progress to eased progress with one closed formula per curve, and gives each curve
 * its name. Nothing is stored, so the same input gives the same result in whatever order a tween
 * is moved. The two switches have to be kept in step with the enum.
 */
#include "engine/tween/Ease.h"

#include <cmath>
#include <numbers>

namespace engine {
namespace {

// Overshoot of the Back curves: about ten percent past the end.
constexpr float BackOvershoot = 1.70158f;

float OutBounce(float t) {
    // Four parabolic arcs of falling height that meet the end value at 1.
    constexpr float k = 7.5625f;
    // d squared equals k, so the first arc, k * t * t, reaches exactly 1 at t = 1 / d.
    constexpr float d = 2.75f;
    if (t < 1 / d) {
        return k * t * t;
    }
    if (t < 2 / d) {
        // Shifting t to the arc's middle puts its lowest point at 0.75. At either edge the shifted
        // t is 0.5 / d away, which adds 0.25 and makes 1, so the arcs join without a jump. The
        // later arcs work alike: 0.0625 + 0.9375 and 0.015625 + 0.984375.
        t -= 1.5f / d;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return k * t * t + 0.984375f;
}

}  // namespace

float EaseValue(Ease ease, float t) {
    // The ends are returned exactly because some formulas miss them: InExpo would give 2^-10,
    // about 0.001, at t = 0.
    if (t <= 0) {
        return 0;
    }
    if (t >= 1) {
        return 1;
    }
    constexpr float pi = std::numbers::pi_v<float>;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * pi / 2);
        case Ease::OutSine:
            return std::sin(t * pi / 2);
        case Ease::InOutSine:
            return (1 - std::cos(t * pi)) / 2;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            // Both halves give 0.5 at t = 0.5, as 2 * 0.25 does; the factors 4 and 8 do the same
            // for the cubic and quartic curves.
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            float u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) {
                return 4 * t * t * t;
            }
            float u = 1 - t;
            return 1 - 4 * u * u * u;
        }
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart: {
            float u = 1 - t;
            return 1 - u * u * u * u;
        }
        case Ease::InOutQuart: {
            if (t < 0.5f) {
                return 8 * t * t * t * t;
            }
            float u = 1 - t;
            return 1 - 8 * u * u * u * u;
        }
        case Ease::InExpo:
            return std::pow(2.0f, 10 * (t - 1));
        case Ease::OutExpo:
            return 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : 1 - std::pow(2.0f, 10 - 20 * t) / 2;
        case Ease::InBack:
            // Negative at first, which is the wind-up: t = 0.5 gives about -0.088. OutBack is the
            // same curve turned around, about 1.088 there.
            return t * t * ((BackOvershoot + 1) * t - BackOvershoot);
        case Ease::OutBack: {
            float u = t - 1;
            return 1 + u * u * ((BackOvershoot + 1) * u + BackOvershoot);
        }
        case Ease::InOutBack: {
            // Each half is drawn at half height, which would halve the overshoot as well; the
            // larger factor brings the dip back to about -0.1.
            constexpr float s = BackOvershoot * 1.525f;
            if (t < 0.5f) {
                float u = 2 * t;
                return u * u * ((s + 1) * u - s) / 2;
            }
            // u runs from -1 to 0 here, and at -1 the result is 0.5, where the first half ends.
            float u = 2 * t - 2;
            return (u * u * ((s + 1) * u + s) + 2) / 2;
        }
        case Ease::OutBounce:
            return OutBounce(t);
    }
    // Reached only by a value without a case, which then runs linearly.
    return t;
}

const char* EaseName(Ease ease) {
    switch (ease) {
        case Ease::Linear:
            return "Linear";
        case Ease::InSine:
            return "InSine";
        case Ease::OutSine:
            return "OutSine";
        case Ease::InOutSine:
            return "InOutSine";
        case Ease::InQuad:
            return "InQuad";
        case Ease::OutQuad:
            return "OutQuad";
        case Ease::InOutQuad:
            return "InOutQuad";
        case Ease::InCubic:
            return "InCubic";
        case Ease::OutCubic:
            return "OutCubic";
        case Ease::InOutCubic:
            return "InOutCubic";
        case Ease::InQuart:
            return "InQuart";
        case Ease::OutQuart:
            return "OutQuart";
        case Ease::InOutQuart:
            return "InOutQuart";
        case Ease::InExpo:
            return "InExpo";
        case Ease::OutExpo:
            return "OutExpo";
        case Ease::InOutExpo:
            return "InOutExpo";
        case Ease::InBack:
            return "InBack";
        case Ease::OutBack:
            return "OutBack";
        case Ease::InOutBack:
            return "InOutBack";
        case Ease::OutBounce:
            return "OutBounce";
    }
    // A new enumerator without a case above shows up as this.
    return "?";
}

}  // namespace engine
