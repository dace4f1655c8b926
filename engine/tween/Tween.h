#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "engine/core/Clock.h"
#include "engine/core/Object.h"
#include "engine/tween/TweenCore.h"

namespace engine {

class Tween;

// The operations every kind of tween handle offers. A handle is weak: once its tween has been
// killed (or completed without being kept) it reads as not active and every operation on it does
// nothing, so a default-constructed handle is a safe "no tween". Setters return the handle for
// chaining: manager.To(...).SetEase(Ease::Linear).SetDelay(0.2).
//
// Configure a tween before placing it in a sequence; a tween inside a sequence is moved by the
// sequence, so Play, Pause, Restart and Complete on it do nothing.
template <typename Self>
class TweenControls {
public:
    bool IsActive() const {
        auto core = _core.lock();
        return core && !core->Killed();
    }
    explicit operator bool() const { return IsActive(); }
    bool IsPlaying() const {
        return With([](auto& c) { return c.Playing(); });
    }
    bool IsComplete() const {
        return With([](auto& c) { return c.Complete(); });
    }
    bool IsNested() const {
        return With([](auto& c) { return c.IsNested(); });
    }
    int CompletedLoops() const {
        return With([](auto& c) { return c.CompletedLoops(); });
    }
    // Playing time since the start, delay and earlier loops included.
    Micros Elapsed() const {
        return With([](auto& c) { return c.Elapsed(); });
    }
    // One loop, without the delay.
    Micros Duration() const {
        return With([](auto& c) { return c.Duration(); });
    }

    Self& SetEase(Ease ease) {
        return Set([&](auto& c) { c.ease = ease; });
    }
    Self& SetDelay(double seconds) {
        return Set([&](auto& c) { c.delay = SecondsToMicros(seconds); });
    }
    // loops: how many times to play (-1: endlessly, 0 counts as 1).
    Self& SetLoops(int loops, LoopType type = LoopType::Restart) {
        return Set([&](auto& c) {
            c.loops = loops < 0 ? -1 : loops;
            c.loopType = type;
        });
    }
    Self& SetTimeMode(TweenTime mode) {
        return Set([&](auto& c) { c.timeMode = mode; });
    }
    // The tween is killed, without its setter or callbacks being called, once this object dies.
    Self& SetTarget(const Object& target) {
        return Set([&](auto& c) { c.SetTarget(target); });
    }
    Self& SetWhenComplete(WhenComplete what) {
        return Set([&](auto& c) { c.whenComplete = what; });
    }
    // Keeps the tween after it completes, for Restart and retargeting.
    Self& Keep() { return SetWhenComplete(WhenComplete::Keep); }

    // When the tween first leaves its delay.
    Self& OnStart(std::function<void()> fn) {
        return Set([&](auto& c) { c.onStart = Wrap(std::move(fn)); });
    }
    // After every write of the value.
    Self& OnUpdate(std::function<void()> fn) {
        return Set([&](auto& c) { c.onUpdate = Wrap(std::move(fn)); });
    }
    // At the end of every loop, the last included.
    Self& OnStepComplete(std::function<void()> fn) {
        return Set([&](auto& c) { c.onStepComplete = Wrap(std::move(fn)); });
    }
    // Once, after the last loop. Never called for a tween that is killed.
    Self& OnComplete(std::function<void()> fn) {
        return Set([&](auto& c) { c.onComplete = Wrap(std::move(fn)); });
    }

    Self& Pause() {
        return Set([](auto& c) { c.Pause(); });
    }
    Self& Play() {
        return Set([](auto& c) { c.Play(); });
    }
    // From the beginning (delay included), playing; start values are kept as first captured.
    Self& Restart() {
        return Set([](auto& c) { c.Restart(); });
    }
    // Jumps to the end: writes the end value and runs the remaining callbacks and OnComplete.
    void Complete() {
        Set([](auto& c) { c.CompleteNow(); });
    }
    // Stops the tween where it is; OnComplete is not called.
    void Kill() {
        Set([](auto& c) { c.Kill(); });
    }

    // The type-less handle of the same tween, for sequences and storage.
    Tween AsTween() const;
    std::shared_ptr<detail::TweenCore> Core() const { return _core.lock(); }

protected:
    TweenControls() = default;
    explicit TweenControls(std::weak_ptr<detail::TweenCore> core) : _core(std::move(core)) {}

    template <typename Fn>
    Self& Set(Fn&& fn) {
        if (auto core = _core.lock(); core && !core->Killed()) {
            fn(*core);
        }
        return static_cast<Self&>(*this);
    }
    template <typename Fn>
    auto With(Fn&& fn) const -> decltype(fn(std::declval<detail::TweenCore&>())) {
        if (auto core = _core.lock(); core && !core->Killed()) {
            return fn(*core);
        }
        return {};
    }
    static detail::TweenCore::Callback Wrap(std::function<void()> fn) {
        if (!fn) {
            return nullptr;
        }
        return std::make_shared<const std::function<void()>>(std::move(fn));
    }

    std::weak_ptr<detail::TweenCore> _core;
};

// A handle to any tween or sequence.
class Tween : public TweenControls<Tween> {
public:
    Tween() = default;
    explicit Tween(std::weak_ptr<detail::TweenCore> core) : TweenControls(std::move(core)) {}
    template <typename Other>
    Tween(const TweenControls<Other>& other) : TweenControls(other.Core()) {}
    friend bool operator==(const Tween& a, const Tween& b) { return a.Core() == b.Core(); }
};

template <typename Self>
Tween TweenControls<Self>::AsTween() const {
    return Tween(_core);
}

}  // namespace engine
