#pragma once

namespace engine {

// The shape of a tween's progress over time. "In" starts slowly, "Out" ends slowly, "InOut" does
// both; Back overshoots (Out) or winds up (In) by about ten percent.
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
    OutBounce,
};

// The eased progress for a linear progress t in [0, 1]. Every curve maps 0 to 0 and 1 to 1;
// Back curves leave [0, 1] in between.
float EaseValue(Ease ease, float t);

// The curve's name as written here ("OutQuad"), for debug views.
const char* EaseName(Ease ease);

}  // namespace engine
