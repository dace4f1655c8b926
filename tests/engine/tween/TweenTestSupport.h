#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/tween/TweenManager.h"

namespace engine::tweentest {

// Steps a manager in frames of `frame` microseconds until `seconds` have passed (the last frame
// shorter when needed), with the same delta for game and unscaled time.
inline void Step(TweenManager& tweens, double seconds, Micros frame = 10'000) {
    Micros left = SecondsToMicros(seconds);
    while (left > 0) {
        Micros delta = std::min(frame, left);
        tweens.Update(delta, delta);
        left -= delta;
    }
}

// A float that counts how often it is written.
struct Probe {
    float value = 0;
    int writes = 0;
    std::function<float()> Getter() {
        return [this] { return value; };
    }
    std::function<void(float)> Setter() {
        return [this](float v) {
            value = v;
            ++writes;
        };
    }
};

// The order in which things happened.
struct Journal {
    std::vector<std::string> lines;
    std::function<void()> Note(const std::string& line) {
        return [this, line] { lines.push_back(line); };
    }
};

}  // namespace engine::tweentest
