#pragma once

#include <functional>
#include <utility>

#include "engine/tween/TweenCore.h"
#include "engine/tween/TweenValue.h"

namespace engine::detail {

// A tween of one value between a start and an end, read and written through a getter and a
// setter. Without an explicit start value it takes the getter's value when it first starts.
template <Tweenable T>
class ValueTweenCore final : public TweenCore {
public:
    ValueTweenCore(TweenManager* manager, std::function<T()> getter, std::function<void(T)> setter,
                   T end, Micros duration)
        : TweenCore(manager), _getter(std::move(getter)), _setter(std::move(setter)), _end(end) {
        SetDuration(duration);
    }

    T StartValue() const { return _start; }
    T EndValue() const { return _end; }
    bool HasStartValue() const { return _hasStart; }

    void SetStartValue(T start) {
        _start = start;
        _hasStart = true;
    }
    void SetEndValue(T end) { _end = end; }
    // Takes the start from the target as it is now. False (and the tween killed) when the target
    // has died.
    bool SnapStartToCurrent() {
        if (!CheckTarget()) {
            return false;
        }
        SetStartValue(_getter());
        return true;
    }
    // Writes the value for the current playhead at once, e.g. after a change of end value.
    void Refresh() {
        if (Started() && !Killed() && CheckTarget()) {
            Write(_lastPosition);
        }
    }

protected:
    void Startup() override {
        if (!_hasStart) {
            SnapStartToCurrent();
        }
    }
    void Seek(Micros, Micros to, bool) override {
        if (CheckTarget()) {
            Write(to);
        }
    }
    void OnRewound() override {
        if (CheckTarget()) {
            Write(0);
        }
    }

private:
    void Write(Micros position) {
        _lastPosition = position;
        Micros duration = Duration();
        float t =
            duration > 0 ? static_cast<float>(static_cast<double>(position) / duration) : 1.0f;
        _setter(TweenLerp(_start, _end, EaseValue(ease, t)));
    }

    std::function<T()> _getter;
    std::function<void(T)> _setter;
    T _start{};
    T _end;
    bool _hasStart = false;
    Micros _lastPosition = 0;
};

}  // namespace engine::detail
