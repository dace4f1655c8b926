/*
 * Checks the easing curves as plain functions from a time fraction to a progress value. One test
 * pins exact points, and the others check properties that hold over whole families: fixed ends
 * with clamping, in/out mirroring, symmetry about the middle, and range and direction. Failures
 * print the curve through EaseName, since most checks run in loops.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace engine {
namespace {

// Listed by hand: a curve missing here escapes the end-point and range checks below.
const std::vector<Ease> AllEases = {
    Ease::Linear,    Ease::InSine,    Ease::OutSine,    Ease::InOutSine, Ease::InQuad,
    Ease::OutQuad,   Ease::InOutQuad, Ease::InCubic,    Ease::OutCubic,  Ease::InOutCubic,
    Ease::InQuart,   Ease::OutQuart,  Ease::InOutQuart, Ease::InExpo,    Ease::OutExpo,
    Ease::InOutExpo, Ease::InBack,    Ease::OutBack,    Ease::InOutBack, Ease::OutBounce,
};

struct Point {
    Ease ease;
    float t;
    float expected;
};

// Values of the textbook curves: t², 1-(1-t)², 1-(1-t)³, the cubic in-out halves, sin, and the
// Back curve with its 1.70158 overshoot constant.
TEST(EaseTest, KnownPointsOfEachCurve) {
    // For example, InOutQuad at 0.75 is 1 - 2 * 0.25² = 0.875, OutExpo at 0.1 is 1 - 2^-1 = 0.5,
    // and OutSine at 1/3 is sin(30°) = 0.5.
    const std::vector<Point> points = {
        {Ease::Linear, 0.3f, 0.3f},         {Ease::InQuad, 0.5f, 0.25f},
        {Ease::InQuad, 0.1f, 0.01f},        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::OutQuad, 0.1f, 0.19f},       {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.5f, 0.5f},      {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},      {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::OutCubic, 0.2f, 0.488f},     {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InOutCubic, 0.75f, 0.9375f}, {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::OutSine, 1.0f / 3, 0.5f},    {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::OutExpo, 0.1f, 0.5f},        {Ease::OutBack, 0.5f, 1.0877f},
        {Ease::InBack, 0.5f, -0.0877f},
    };
    for (const Point& p : points) {
        EXPECT_NEAR(EaseValue(p.ease, p.t), p.expected, 1e-4) << EaseName(p.ease) << " at " << p.t;
    }
}

TEST(EaseTest, EveryCurveRunsFromZeroToOneAndClampsOutside) {
    for (Ease ease : AllEases) {
        // EXPECT_FLOAT_EQ against 0 leaves practically no slack: a plain 2^(10(t - 1)) gives about
        // 0.00098 at 0 and would fail, so the ends must be exact.
        EXPECT_FLOAT_EQ(EaseValue(ease, 0), 0) << EaseName(ease);
        EXPECT_FLOAT_EQ(EaseValue(ease, 1), 1) << EaseName(ease);
        EXPECT_FLOAT_EQ(EaseValue(ease, -0.5f), 0) << EaseName(ease);
        EXPECT_FLOAT_EQ(EaseValue(ease, 1.5f), 1) << EaseName(ease);
        // No jump at either end.
        EXPECT_NEAR(EaseValue(ease, 0.001f), 0, 0.02) << EaseName(ease);
        EXPECT_NEAR(EaseValue(ease, 0.999f), 1, 0.02) << EaseName(ease);
    }
}

TEST(EaseTest, InCurvesMirrorTheirOutCurves) {
    const std::vector<std::pair<Ease, Ease>> pairs = {
        {Ease::InSine, Ease::OutSine},   {Ease::InQuad, Ease::OutQuad},
        {Ease::InCubic, Ease::OutCubic}, {Ease::InQuart, Ease::OutQuart},
        {Ease::InExpo, Ease::OutExpo},   {Ease::InBack, Ease::OutBack}};
    for (auto [in, out] : pairs) {
        for (float t = 0.05f; t < 1; t += 0.05f) {
            // The out curve turned by half a turn gives the in curve: InQuad at 0.3 is 0.09, and 1
            // - OutQuad(0.7) = 1 - 0.91 = 0.09.
            EXPECT_NEAR(EaseValue(in, t), 1 - EaseValue(out, 1 - t), 1e-4)
                << EaseName(in) << " at " << t;
        }
    }
}

TEST(EaseTest, InOutCurvesAreSymmetricAboutTheMiddle) {
    for (Ease ease : {Ease::InOutSine, Ease::InOutQuad, Ease::InOutCubic, Ease::InOutQuart,
                      Ease::InOutExpo, Ease::InOutBack}) {
        EXPECT_NEAR(EaseValue(ease, 0.5f), 0.5f, 1e-4) << EaseName(ease);
        // Half the range is enough, because each step also evaluates the mirrored point 1 - t.
        for (float t = 0.05f; t < 0.5f; t += 0.05f) {
            EXPECT_NEAR(EaseValue(ease, t), 1 - EaseValue(ease, 1 - t), 1e-4)
                << EaseName(ease) << " at " << t;
        }
    }
}

TEST(EaseTest, OnlyBackCurvesLeaveTheUnitRangeAndOnlyBounceTurnsBack) {
    for (Ease ease : AllEases) {
        bool back = ease == Ease::InBack || ease == Ease::OutBack || ease == Ease::InOutBack;
        bool outside = false;
        bool monotonic = true;
        float previous = 0;
        for (int i = 1; i <= 1000; ++i) {
            float v = EaseValue(ease, i / 1000.0f);
            // The small margin keeps float rounding near 0 and 1 from counting as leaving the
            // range.
            outside = outside || v < -1e-6f || v > 1 + 1e-6f;
            monotonic = monotonic && v >= previous - 1e-6f;
            previous = v;
        }
        // Equality tests both directions: the Back curves must overshoot somewhere, and the rest
        // must stay inside.
        EXPECT_EQ(outside, back) << EaseName(ease);
        // Back curves are excluded too, since a curve that overshoots and still ends at 0 or 1 has
        // to turn round.
        EXPECT_EQ(monotonic, !back && ease != Ease::OutBounce) << EaseName(ease);
    }
}

}  // namespace
}  // namespace engine
