#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "engine/core/Clock.h"

namespace engine {

// What a suspended routine waits for. The scheduler checks it once per frame.
struct RoutineWait {
    enum class Kind { None, NextFrame, GameTime, RealTime, Predicate };
    Kind kind = Kind::None;
    Micros until = 0;
    std::function<bool()> predicate;
    std::uint64_t setInFrame = 0;
};

// A routine: a C++20 coroutine run by the engine once per frame on a host component.
// Inside one, co_await WaitForSeconds, WaitForSecondsRealtime, WaitUntil, WaitWhile, NextFrame,
// or another Routine (which runs nested to its end before this one goes on).
// A Routine is created suspended; it runs when handed to Component::StartRoutine or awaited.
class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        RoutineWait wait;
        Handle child;
        Handle parent;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        // A routine that throws ends; the error is logged and its parent goes on.
        void unhandled_exception();
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(_handle); }
    bool Done() const { return !_handle || _handle.done(); }
    Handle Release() { return std::exchange(_handle, {}); }

    // Awaiting a routine nests it: the scheduler runs the child, then resumes the parent.
    struct NestedAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        void await_suspend(Handle parent) noexcept {
            parent.promise().child = child;
            child.promise().parent = parent;
            parent.promise().wait = {};
        }
        void await_resume() const noexcept {}
    };
    NestedAwaiter operator co_await() & noexcept { return {_handle}; }
    NestedAwaiter operator co_await() && noexcept { return {_handle}; }

private:
    explicit Routine(Handle handle) : _handle(handle) {}
    void Reset() {
        if (_handle) {
            _handle.destroy();
            _handle = {};
        }
    }
    Handle _handle;
};

namespace detail {
// Reads the scheduler's current frame and clocks for the awaiters below.
std::uint64_t CurrentFrame();
Micros CurrentGameTime();
Micros CurrentRealTime();
}  // namespace detail

// Waits until this many seconds of game (scaled) time have passed; at least one frame.
struct WaitForSeconds {
    explicit WaitForSeconds(double seconds) : duration(SecondsToMicros(seconds)) {}
    Micros duration;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        auto& w = h.promise().wait;
        w = {RoutineWait::Kind::GameTime,
             detail::CurrentGameTime() + duration,
             {},
             detail::CurrentFrame()};
    }
    void await_resume() const noexcept {}
};

// Waits for this many seconds of real time, whatever the time scale; at least one frame.
struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(double seconds) : duration(SecondsToMicros(seconds)) {}
    Micros duration;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        auto& w = h.promise().wait;
        w = {RoutineWait::Kind::RealTime,
             detail::CurrentRealTime() + duration,
             {},
             detail::CurrentFrame()};
    }
    void await_resume() const noexcept {}
};

// Goes on once the predicate holds; checked now and then once per frame. No time-out.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> condition) : predicate(std::move(condition)) {}
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(Routine::Handle h) {
        h.promise().wait = {RoutineWait::Kind::Predicate, 0, std::move(predicate),
                            detail::CurrentFrame()};
    }
    void await_resume() const noexcept {}
};

inline WaitUntil WaitWhile(std::function<bool()> condition) {
    return WaitUntil([c = std::move(condition)] { return !c(); });
}

// Goes on in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().wait = {RoutineWait::Kind::NextFrame, 0, {}, detail::CurrentFrame()};
    }
    void await_resume() const noexcept {}
};

// Identifies one started routine; empty (id 0) when nothing was started.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

}  // namespace engine
