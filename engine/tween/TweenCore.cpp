/*
 * Turns a step in time into positions on the timeline and into callbacks. Advance adds the delta
 * to the playhead and passes the sum to MoveTo, which crosses the delay, runs Startup once and
 * calls Seek for each stretch of loop it covers. A smaller time goes to MoveBackTo, which raises
 * onUpdate but no loop or completion callback. Callbacks may kill the tween, so _killed is tested
 * again before the walk goes on.
 */
#include "engine/tween/TweenCore.h"

#include <algorithm>

#include <fmt/format.h>

namespace engine::detail {

Micros TweenCore::FullDuration() const {
    if (loops < 0) {
        return -1;
    }
    return delay + _duration * std::max(loops, 1);
}

// In loop 1 of a yoyo with duration 500, active 700 lies 200 into the loop and is walked
// backwards, giving 500 - 200 = 300.
Micros TweenCore::TimelineAt(Micros active, int loop) const {
    if (_duration <= 0) {
        return 0;
    }
    Micros position =
        std::clamp<Micros>(active - static_cast<Micros>(loop) * _duration, 0, _duration);
    bool backwards = loopType == LoopType::Yoyo && loop % 2 == 1;
    return backwards ? _duration - position : position;
}

bool TweenCore::CheckTarget() {
    if (TargetDead()) {
        Kill();
        return false;
    }
    return !_killed;
}

void TweenCore::Fire(const Callback& callback) {
    if (callback && !_killed) {
        // The copy keeps the function alive if it replaces itself (or its tween dies) while it
        // runs.
        Callback keep = callback;  // NOLINT(performance-unnecessary-copy-initialization)
        (*keep)();
    }
}

void TweenCore::Advance(Micros delta) {
    if (!Playing() || delta < 0) {
        return;
    }
    MoveTo(_total + delta);
}

void TweenCore::MoveTo(Micros to) {
    if (_killed) {
        return;
    }
    if (to < _total) {
        MoveBackTo(std::max<Micros>(to, 0));
        return;
    }
    Micros full = FullDuration();
    if (full >= 0 && to > full) {
        to = full;
    }
    if (_complete) {
        _total = to;
        return;
    }
    if (!CheckTarget()) {
        return;
    }
    if (to < delay) {
        _total = to;
        return;
    }
    if (!_started) {
        _started = true;
        Startup();
        Fire(onStart);
        if (_killed) {
            return;
        }
    }
    bool includeFrom = _fresh;
    _fresh = false;
    Micros active = to - delay;
    Micros from = TimelineAt(std::max<Micros>(_total - delay, 0), _completedLoops);
    _total = to;

    int lastLoop = loops < 0 ? -1 : std::max(loops, 1) - 1;
    int loopsDone = 0;
    // Plays out the loops before the last one. With no delay, duration 100 and 3 restarting loops,
    // a move from 50 to 250 seeks 50 to 100, 0 to 100, then 0 to 50 at the bottom.
    while (_completedLoops != lastLoop || lastLoop < 0) {
        Micros loopEnd = static_cast<Micros>(_completedLoops + 1) * _duration;
        // Without the second test an endless tween of zero length would never leave this loop.
        if (active < loopEnd || (_duration <= 0 && loopsDone > 0)) {
            break;
        }
        // The playhead passed the end of the current loop.
        bool backwards = loopType == LoopType::Yoyo && _completedLoops % 2 == 1;
        Micros end = backwards ? 0 : _duration;
        Seek(from, end, includeFrom);
        ++_completedLoops;
        ++loopsDone;
        Fire(onStepComplete);
        if (_killed) {
            return;
        }
        // Restart jumps to 0, where events are due again; a yoyo turns round at the end it just
        // played.
        if (loopType == LoopType::Restart) {
            OnRewound();
            from = 0;
            includeFrom = true;
        } else {
            from = end;
            includeFrom = false;
        }
        if (_killed || !CheckTarget()) {
            return;
        }
    }
    if (lastLoop >= 0 && _completedLoops == lastLoop &&
        active >= static_cast<Micros>(lastLoop + 1) * _duration) {
        bool backwards = loopType == LoopType::Yoyo && lastLoop % 2 == 1;
        Seek(from, backwards ? 0 : _duration, includeFrom);
        ++_completedLoops;
        Fire(onUpdate);
        Fire(onStepComplete);
        if (_killed) {
            return;
        }
        // Set before onComplete, so that a Restart from that callback on a kept tween clears it
        // and stays in force.
        _complete = true;
        Fire(onComplete);
        if (!_killed && whenComplete == WhenComplete::Kill && !_parent) {
            Kill();
        }
        return;
    }
    Seek(from, TimelineAt(active, _completedLoops), includeFrom);
    Fire(onUpdate);
}

void TweenCore::MoveBackTo(Micros to) {
    if (!CheckTarget()) {
        return;
    }
    Micros oldActive = std::max<Micros>(_total - delay, 0);
    // A finished tween has counted past its last loop index: 3 after 3 loops, capped to 2 here.
    Micros from = TimelineAt(oldActive, std::min(_completedLoops, std::max(loops, 1) - 1));
    Micros active = std::max<Micros>(to - delay, 0);
    // The -1 gives an exact boundary to the earlier loop: with duration 100, active 200 is the end
    // of loop 1, not the start of loop 2.
    int loop = _duration > 0 && active > 0 ? static_cast<int>((active - 1) / _duration) : 0;
    _total = to;
    _completedLoops = loop;
    _complete = false;
    if (_started) {
        Seek(from, TimelineAt(active, loop), false);
        Fire(onUpdate);
    }
}

// _started stays set, so a replay skips Startup and onStart.
void TweenCore::Rewind() {
    if (_killed) {
        return;
    }
    _total = 0;
    _completedLoops = 0;
    _complete = false;
    _fresh = true;
    if (_started && CheckTarget()) {
        OnRewound();
    }
}

void TweenCore::Restart() {
    if (_killed || _parent) {
        return;
    }
    Rewind();
    _playing = true;
}

void TweenCore::CompleteNow() {
    if (_killed || _complete || _parent) {
        return;
    }
    if (loops < 0) {
        // An endless tween completes at the end of the loop it is in.
        loops = _completedLoops + 1;
    }
    MoveTo(FullDuration());
}

// Sets only a flag, because MoveTo may be running further up the stack and tests it before going
// on.
void TweenCore::Kill() {
    _killed = true;
}

std::string TweenCore::DebugDescription() const {
    return fmt::format("tween {}/{} us, loop {}/{}, ease {}{}{}{}", _total, FullDuration(),
                       _completedLoops, loops, EaseName(ease), _playing ? "" : ", paused",
                       _complete ? ", complete" : "", _killed ? ", killed" : "");
}

}  // namespace engine::detail
