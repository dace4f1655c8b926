/*
 * Keeps the top-level tweens in two lists and steps them once per frame. Update walks _tweens and
 * gives each playing one the delta of its time mode, while tweens created by callbacks wait in
 * _added. A killed or nested core stays in its list until Compact drops it and merges _added,
 * which must not happen during the walk.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace engine {

TweenManager::~TweenManager() {
    // Sequences hold their children; killing first makes any handle read as inactive even while
    // a callback's captured handle still keeps a core alive.
    KillAll();
}

// During the walk new cores go to _added, so the loop cannot reach them in the same frame that
// made them.
void TweenManager::Add(std::shared_ptr<detail::TweenCore> core) {
    (_updating ? _added : _tweens).push_back(std::move(core));
}

Sequence TweenManager::NewSequence() {
    auto core = std::make_shared<detail::SequenceCore>(this);
    Add(core);
    return Sequence(core);
}

Sequence TweenManager::DelayedCall(double seconds, std::function<void()> fn) {
    return NewSequence().AppendInterval(seconds).AppendCallback(std::move(fn));
}

void TweenManager::Update(Micros scaledDelta, Micros unscaledDelta) {
    // A nested run would step tweens twice in a frame and clear _updating while the outer walk
    // still needs it.
    if (_updating) {
        Log::Error("TweenManager::Update called from inside a tween callback; ignored");
        return;
    }
    _updating = true;
    // By index: callbacks may add tweens (to _added) but never remove entries during the walk.
    for (size_t i = 0; i < _tweens.size(); ++i) {
        detail::TweenCore* core = _tweens[i].get();
        // A callback may have placed this tween in a sequence earlier in the walk; the sequence
        // moves it from then on.
        if (core->Killed() || core->IsNested()) {
            continue;
        }
        // Tested before Playing, so a paused tween is also killed once its target has died.
        if (core->TargetDead()) {
            core->Kill();
            continue;
        }
        if (core->Playing()) {
            // Keeps the tween alive even if a callback drops every other reference.
            std::shared_ptr<detail::TweenCore> keep = _tweens[i];
            keep->Advance(keep->timeMode == TweenTime::Unscaled ? unscaledDelta : scaledDelta);
        }
    }
    _updating = false;
    Compact();
}

void TweenManager::Compact() {
    std::erase_if(_tweens, [](const auto& core) { return core->Killed() || core->IsNested(); });
    // A tween created and then killed or nested within one Update never enters _tweens.
    for (auto& core : _added) {
        if (!core->Killed() && !core->IsNested()) {
            _tweens.push_back(std::move(core));
        }
    }
    _added.clear();
}

// Tweens whose target has died are left out even before Update gets to kill them.
size_t TweenManager::Count() const {
    auto alive = [](const auto& core) {
        return !core->Killed() && !core->IsNested() && !core->TargetDead();
    };
    return static_cast<size_t>(std::count_if(_tweens.begin(), _tweens.end(), alive) +
                               std::count_if(_added.begin(), _added.end(), alive));
}

size_t TweenManager::PlayingCount() const {
    auto playing = [](const auto& core) {
        return core->Playing() && !core->IsNested() && !core->TargetDead();
    };
    return static_cast<size_t>(std::count_if(_tweens.begin(), _tweens.end(), playing) +
                               std::count_if(_added.begin(), _added.end(), playing));
}

size_t TweenManager::KillAll() {
    size_t killed = 0;
    for (auto* list : {&_tweens, &_added}) {
        for (auto& core : *list) {
            if (!core->Killed() && !core->IsNested()) {
                core->Kill();
                ++killed;
            }
        }
    }
    // Called from a callback, this leaves the lists whole, since erasing would shift the entries
    // Update is indexing; Update compacts at its end.
    if (!_updating) {
        Compact();
    }
    return killed;
}

size_t TweenManager::KillTarget(const Object& target) {
    size_t killed = 0;
    for (auto* list : {&_tweens, &_added}) {
        for (auto& core : *list) {
            // A sequence is matched by its own target; the targets of tweens placed inside it are
            // not looked at.
            if (!core->Killed() && !core->IsNested() && core->TargetIs(target)) {
                core->Kill();
                ++killed;
            }
        }
    }
    if (!_updating) {
        Compact();
    }
    return killed;
}

std::string TweenManager::DebugDescription() const {
    std::string out;
    for (auto* list : {&_tweens, &_added}) {
        for (auto& core : *list) {
            if (!core->Killed() && !core->IsNested()) {
                out += core->DebugDescription();
                out += '\n';
            }
        }
    }
    return out;
}

}  // namespace engine
