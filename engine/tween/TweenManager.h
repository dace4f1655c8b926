#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Object.h"
#include "engine/tween/PunchTweenCore.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/ValueTween.h"

namespace engine {

// Owns the running tweens and moves them once per frame. New tweens play at once (from the next
// Update) unless paused; a tween is killed after its last loop unless kept.
//
// Frame contract: the frame loop calls Update once per frame, after routines and before late
// updates, with the frame's game-time and unscaled deltas. Callbacks run inside Update and may
// create, kill, restart or complete any tween, their own included; a tween made during Update is
// first moved by the next one.
class TweenManager {
public:
    TweenManager() = default;
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // A tween of a value from its current value (read when the tween starts) to `end`.
    template <Tweenable T>
    ValueTween<T> To(std::type_identity_t<std::function<T()>> getter,
                     std::type_identity_t<std::function<void(T)>> setter, T end, double seconds) {
        auto core = std::make_shared<detail::ValueTweenCore<T>>(
            this, std::move(getter), std::move(setter), end, ToMicros(seconds));
        Add(core);
        return ValueTween<T>(core);
    }

    // Shakes a value by `punch` and brings it back: `vibrato` swings, the swings back scaled by
    // `elasticity` (0..1). Restarting keeps the value it shakes around.
    template <Punchable T>
    Tween Punch(std::type_identity_t<std::function<T()>> getter,
                std::type_identity_t<std::function<void(T)>> setter, T punch, double seconds,
                int vibrato = 10, float elasticity = 1) {
        auto core = std::make_shared<detail::PunchTweenCore<T>>(
            this, std::move(getter), std::move(setter), punch, ToMicros(seconds), vibrato,
            elasticity);
        Add(core);
        return Tween(core);
    }

    // An empty sequence to fill with Append, Join, Insert, intervals and callbacks.
    Sequence NewSequence();
    // Calls `fn` after `seconds` (a sequence of one interval and one callback).
    Sequence DelayedCall(double seconds, std::function<void()> fn);

    // Moves every playing tween by the delta of its time mode.
    void Update(Micros scaledDelta, Micros unscaledDelta);

    // Top-level tweens and sequences that are alive (paused and kept ones included).
    size_t Count() const;
    size_t PlayingCount() const;
    // Kills every tween; returns how many top-level ones there were.
    size_t KillAll();
    // Kills every top-level tween whose target is this object.
    size_t KillTarget(const Object& target);
    // One line per top-level tween, for debug views.
    std::string DebugDescription() const;

private:
    static Micros ToMicros(double seconds) { return seconds > 0 ? SecondsToMicros(seconds) : 0; }
    void Add(std::shared_ptr<detail::TweenCore> core);
    void Compact();

    std::vector<std::shared_ptr<detail::TweenCore>> _tweens;
    // Tweens created while Update runs; they join _tweens when it ends.
    std::vector<std::shared_ptr<detail::TweenCore>> _added;
    bool _updating = false;
};

}  // namespace engine
