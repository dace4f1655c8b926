#pragma once

#include <memory>

#include "engine/tween/Tween.h"
#include "engine/tween/ValueTweenCore.h"

namespace engine {

// Where a retargeted tween starts: where it started before, or from the target's value now.
enum class StartValue { Keep, FromCurrent };

// A handle to a tween of one value. Reusable tweens are built once, kept and paused, then for each
// use retargeted and restarted:
//     _fade = tweens.To(getAlpha, setAlpha, 1.0f, 0.5).Keep().Pause();
//     ...
//     _fade.Retarget(0.0f);  // from the alpha it has now to 0, from the beginning
template <Tweenable T>
class ValueTween : public TweenControls<ValueTween<T>> {
    using Base = TweenControls<ValueTween<T>>;

public:
    ValueTween() = default;
    explicit ValueTween(const std::shared_ptr<detail::ValueTweenCore<T>>& core) : Base(core) {}

    // The start value as set or captured (T{} before the tween has started without one).
    T StartValue() const {
        auto core = Typed();
        return core ? core->StartValue() : T{};
    }
    T EndValue() const {
        auto core = Typed();
        return core ? core->EndValue() : T{};
    }

    // Sets the value to start from; a tween that has started jumps to match.
    ValueTween& ChangeStartValue(T start) {
        if (auto core = Typed()) {
            core->SetStartValue(start);
            core->Refresh();
        }
        return *this;
    }
    ValueTween& From(T start) { return ChangeStartValue(start); }
    ValueTween& ChangeEndValue(T end, engine::StartValue start = engine::StartValue::Keep) {
        if (auto core = Typed()) {
            core->SetEndValue(end);
            if (start == engine::StartValue::FromCurrent && !core->SnapStartToCurrent()) {
                return *this;
            }
            core->Refresh();
        }
        return *this;
    }
    ValueTween& ChangeValues(T start, T end) {
        if (auto core = Typed()) {
            core->SetStartValue(start);
            core->SetEndValue(end);
            core->Refresh();
        }
        return *this;
    }
    // From the target's current value to `end`, restarted from the beginning (delay included).
    ValueTween& Retarget(T end) {
        if (auto core = Typed()) {
            core->SetEndValue(end);
            if (core->SnapStartToCurrent()) {
                this->Restart();
            }
        }
        return *this;
    }

private:
    std::shared_ptr<detail::ValueTweenCore<T>> Typed() const {
        auto core = this->_core.lock();
        if (!core || core->Killed()) {
            return nullptr;
        }
        return std::static_pointer_cast<detail::ValueTweenCore<T>>(core);
    }
};

}  // namespace engine
