#pragma once

#include <functional>
#include <utility>

#include "engine/tween/TweenCore.h"
#include "engine/tween/TweenValue.h"

namespace engine::detail {

// The offset of a punch, as a fraction of its strength, at eased progress t: a swing that starts
// towards the punch, passes through rest `vibrato` - 1 times and dies away linearly, back at rest
// exactly at t = 1. Swings away from the punch are scaled by `elasticity` (0: never past rest).
float PunchOffset(float t, int vibrato, float elasticity);

// A punch: the value is shaken around the value it had when the punch started and returns there.
// Restarting keeps that rest value, so a punch restarted mid-swing does not drift.
template <Punchable T>
class PunchTweenCore final : public TweenCore {
public:
    PunchTweenCore(TweenManager* manager, std::function<T()> getter, std::function<void(T)> setter,
                   T punch, Micros duration, int vibrato, float elasticity)
        : TweenCore(manager),
          _getter(std::move(getter)),
          _setter(std::move(setter)),
          _punch(punch),
          _vibrato(vibrato),
          _elasticity(elasticity) {
        SetDuration(duration);
        ease = Ease::Linear;
    }

    T RestValue() const { return _rest; }

protected:
    void Startup() override {
        if (CheckTarget()) {
            _rest = _getter();
        }
    }
    void Seek(Micros, Micros to, bool) override {
        if (!CheckTarget()) {
            return;
        }
        Micros duration = Duration();
        float t = duration > 0 ? static_cast<float>(static_cast<double>(to) / duration) : 1.0f;
        if (t >= 1) {
            _setter(_rest);
            return;
        }
        _setter(_rest + _punch * PunchOffset(EaseValue(ease, t), _vibrato, _elasticity));
    }
    void OnRewound() override {
        if (CheckTarget()) {
            _setter(_rest);
        }
    }

private:
    std::function<T()> _getter;
    std::function<void(T)> _setter;
    T _punch;
    T _rest{};
    int _vibrato;
    float _elasticity;
};

}  // namespace engine::detail
