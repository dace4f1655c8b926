/*
 * Runs coroutines from a table keyed by id, beside a list that keeps their start order. Start
 * drives a routine at once to its first unfinished wait; Step sets the clocks, then drives the
 * routines again in start order. Drive follows child links to the innermost coroutine and resumes
 * that one, and when it ends, its parent goes on in the same loop. Awaiters read the clocks
 * through a thread-local pointer that is set only during a drive.
 */
#include "engine/core/RoutineScheduler.h"

#include <utility>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace engine {
namespace {
// The scheduler resuming a routine on this thread: a routine's waits read the clocks of the
// scheduler that runs it, so engines side by side keep their own times.
thread_local const RoutineScheduler* resumingScheduler = nullptr;

// Makes a scheduler the resuming one for a scope; nested drives (a routine started by a routine)
// restore the outer one.
class ResumingScope {
public:
    explicit ResumingScope(const RoutineScheduler& scheduler)
        : _previous(std::exchange(resumingScheduler, &scheduler)) {}
    ~ResumingScope() { resumingScheduler = _previous; }
    ResumingScope(const ResumingScope&) = delete;
    ResumingScope& operator=(const ResumingScope&) = delete;

private:
    const RoutineScheduler* _previous;
};
}  // namespace

namespace detail {
std::uint64_t CurrentFrame() {
    return resumingScheduler != nullptr ? resumingScheduler->Frame() : 0;
}
Micros CurrentGameTime() {
    return resumingScheduler != nullptr ? resumingScheduler->GameTime() : 0;
}
Micros CurrentRealTime() {
    return resumingScheduler != nullptr ? resumingScheduler->RealTime() : 0;
}
}  // namespace detail

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(fmt::format("routine ended by an exception: {}", e.what()));
    } catch (...) {
        Log::Error("routine ended by an unknown exception");
    }
}

RoutineScheduler::~RoutineScheduler() {
    StopAll();
}

RoutineHandle RoutineScheduler::Start(Routine routine, std::shared_ptr<ObjectLife> host) {
    if (!routine.Valid() || routine.Done()) {
        return {};
    }
    std::uint64_t id = _nextId++;
    auto [it, inserted] = _routines.emplace(id, Running{routine.Release(), std::move(host)});
    _order.push_back(id);
    // Routines started during this drive may rehash the table, but unordered_map keeps element
    // addresses, so the reference stays good. A routine that ends here still gets a nonzero id,
    // for which IsRunning gives false.
    if (!Drive(it->second)) {
        Destroy(id);
        return {id};
    }
    return {id};
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    auto it = _routines.find(handle.id);
    if (it == _routines.end()) {
        return;
    }
    // A coroutine frame must not be destroyed while it runs, so the flag leaves the ending to
    // Drive.
    if (it->second.executing) {
        it->second.stopRequested = true;
        return;
    }
    Destroy(handle.id);
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    auto it = _routines.find(handle.id);
    return it != _routines.end() && !it->second.stopRequested;
}

void RoutineScheduler::SetNow(std::uint64_t frame, Micros gameTime, Micros realTime) {
    _frame = frame;
    _gameTime = gameTime;
    _realTime = realTime;
}

void RoutineScheduler::Step(std::uint64_t frame, Micros gameTime, Micros realTime) {
    SetNow(frame, gameTime, realTime);

    // A copy, because a resumed routine may start others and grow _order; Start has already driven
    // those, and they wait for the next pass.
    auto ids = _order;
    for (auto id : ids) {
        auto it = _routines.find(id);
        if (it == _routines.end()) {
            continue;
        }
        if (!Drive(it->second)) {
            Destroy(id);
        }
    }
    std::erase_if(_order, [this](std::uint64_t id) { return !_routines.contains(id); });
}

bool RoutineScheduler::WaitIsOver(const RoutineWait& wait) const {
    using Kind = RoutineWait::Kind;
    if (wait.kind == Kind::None) {
        return true;
    }
    // A wait set in frame 7 cannot end before frame 8, even with zero duration; otherwise a loop
    // awaiting NextFrame would never leave Drive.
    if (wait.setInFrame >= _frame) {
        return false;
    }
    switch (wait.kind) {
        case Kind::NextFrame:
            return true;
        case Kind::GameTime:
            return _gameTime >= wait.until;
        case Kind::RealTime:
            return _realTime >= wait.until;
        case Kind::Predicate:
            return wait.predicate();
        case Kind::None:
            return true;
    }
    return true;
}

bool RoutineScheduler::Drive(Running& running) {
    ResumingScope resuming(*this);
    running.executing = true;
    bool alive = true;
    while (true) {
        // Tested on every turn, since the last resume may have asked for a stop or destroyed the
        // host.
        if (running.stopRequested || !running.host || !running.host->object) {
            alive = false;
            break;
        }
        Routine::Handle innermost = running.root;
        while (innermost.promise().child) {
            innermost = innermost.promise().child;
        }
        if (innermost.done()) {
            if (innermost == running.root) {
                alive = false;
                break;
            }
            Routine::Handle parent = innermost.promise().parent;
            // Unlinked before the resume, because the parent may then free the child's frame or
            // await another child.
            parent.promise().child = {};
            innermost.promise().parent = {};
            parent.resume();
            continue;
        }
        if (!WaitIsOver(innermost.promise().wait)) {
            break;
        }
        // Cleared first, as the resumed body stores its next wait here; clearing afterwards would
        // lose it.
        innermost.promise().wait = {};
        innermost.resume();
    }
    running.executing = false;
    return alive;
}

void RoutineScheduler::Destroy(std::uint64_t id) {
    auto node = _routines.extract(id);
    if (node.empty()) {
        return;
    }
    // Destroying the root frame destroys the nested routines it holds; their destructors may start
    // or stop other routines, which is safe because this one is already out of the table.
    node.mapped().root.destroy();
}

void RoutineScheduler::StopAll() {
    // Takes the first entry afresh each time, because frame destructors may start or stop
    // routines.
    while (!_routines.empty()) {
        Destroy(_routines.begin()->first);
    }
    _order.clear();
}

}  // namespace engine
