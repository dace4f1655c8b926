#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"

namespace engine {

class TweenManager;

// How a tween with several loops starts each loop again: from the start (Restart) or by playing
// the previous loop backwards (Yoyo).
enum class LoopType { Restart, Yoyo };

// Which delta of the frame moves a tween: game time (slowed or stopped by the time scale) or
// unscaled time.
enum class TweenTime { Scaled, Unscaled };

// What a tween does after its last loop: it is killed (Kill), or it stays, complete, so that it can
// be retargeted and restarted (Keep).
enum class WhenComplete { Kill, Keep };

namespace detail {

class SequenceCore;

// The shared state of one tween or sequence. Owned by the manager (top-level tweens) or by the
// sequence it was placed in; handles watch it weakly. Time is kept in integer microseconds.
//
// The playhead `_total` runs from 0 through the delay and then through the loops; the part after
// the delay maps onto a position on the tween's own timeline [0, duration], walked backwards in
// the odd loops of a yoyo.
class TweenCore : public std::enable_shared_from_this<TweenCore> {
public:
    explicit TweenCore(TweenManager* manager) : _manager(manager) {}
    virtual ~TweenCore() = default;
    TweenCore(const TweenCore&) = delete;
    TweenCore& operator=(const TweenCore&) = delete;

    // --- settings
    Micros delay = 0;
    int loops = 1;  // -1: endless
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    TweenTime timeMode = TweenTime::Scaled;
    WhenComplete whenComplete = WhenComplete::Kill;
    // Callbacks are shared so that one may replace itself (or its tween's others) while it runs.
    using Callback = std::shared_ptr<const std::function<void()>>;
    Callback onStart, onUpdate, onStepComplete, onComplete;

    void SetTarget(const Object& target) { _target = target.Life(); }
    bool HasTarget() const { return _target != nullptr; }
    bool TargetDead() const { return _target && !_target->object; }
    bool TargetIs(const Object& object) const { return _target == object.Life(); }

    Micros Duration() const { return _duration; }
    // Delay plus every loop; -1 for endless loops.
    Micros FullDuration() const;

    // --- state
    bool Killed() const { return _killed; }
    bool Playing() const { return _playing && !_complete && !_killed; }
    bool Complete() const { return _complete; }
    bool Started() const { return _started; }
    int CompletedLoops() const { return _completedLoops; }
    Micros Elapsed() const { return _total; }
    SequenceCore* Parent() const { return _parent; }
    bool IsNested() const { return _parent != nullptr; }
    TweenManager* Manager() const { return _manager; }

    // --- operations
    // Steps a playing top-level tween by the frame's delta.
    void Advance(Micros delta);
    // Moves the playhead to `to` (clamped to the full duration). Forward moves raise callbacks and
    // complete loops; backward moves (a yoyo of an enclosing sequence) only write values.
    void MoveTo(Micros to);
    // Back to the beginning (delay included), not playing, with the start value written again when
    // the tween had started. Start values stay as captured.
    void Rewind();
    // Endless loops cannot be placed in a sequence: they become a single loop there.
    void LimitToFiniteLoops() {
        if (loops < 0) {
            loops = 1;
        }
    }
    void Play() { _playing = true; }
    void Pause() { _playing = false; }
    void Restart();
    // Jumps to the end, writing the end value and raising the callbacks on the way.
    void CompleteNow();
    // Stops the tween for good without writing anything or raising any callback.
    virtual void Kill();

    virtual std::string DebugDescription() const;

protected:
    friend class SequenceCore;
    void SetDuration(Micros duration) { _duration = duration; }
    // Kills the tween when its target has died; true when it is still alive after that.
    bool CheckTarget();
    void Fire(const Callback& callback);

    // Called once, when the playhead first leaves the delay: capture start values.
    virtual void Startup() {}
    // Writes the state at timeline position `to`, coming from `from`. `includeFrom` says that
    // events exactly at `from` have not happened yet (the timeline was just entered at `from`).
    virtual void Seek(Micros from, Micros to, bool includeFrom) = 0;
    // The timeline jumped back to 0 for a new loop (or a rewind) without playing the way back.
    virtual void OnRewound() {}

    TweenManager* _manager;
    SequenceCore* _parent = nullptr;
    bool _killed = false;

private:
    // Timeline position of the active time `active` (after the delay) in loop `loop`.
    Micros TimelineAt(Micros active, int loop) const;
    void MoveBackTo(Micros to);

    std::shared_ptr<ObjectLife> _target;
    Micros _duration = 0;
    Micros _total = 0;
    int _completedLoops = 0;
    bool _playing = true;
    bool _started = false;
    bool _complete = false;
    // The timeline has not been entered since the last rewind, so events at its start are due.
    bool _fresh = true;
};

}  // namespace detail
}  // namespace engine
