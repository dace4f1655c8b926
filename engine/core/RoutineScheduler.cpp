#include "engine/core/RoutineScheduler.h"

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace engine {
namespace {
RoutineScheduler* activeScheduler = nullptr;
std::uint64_t activeFrame = 0;
Micros activeGameTime = 0;
Micros activeRealTime = 0;
}  // namespace

namespace detail {
std::uint64_t CurrentFrame() {
    return activeFrame;
}
Micros CurrentGameTime() {
    return activeGameTime;
}
Micros CurrentRealTime() {
    return activeRealTime;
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
    if (activeScheduler == this) {
        activeScheduler = nullptr;
    }
}

RoutineHandle RoutineScheduler::Start(Routine routine, std::shared_ptr<ObjectLife> host) {
    if (!routine.Valid() || routine.Done()) {
        return {};
    }
    std::uint64_t id = _nextId++;
    auto [it, inserted] = _routines.emplace(id, Running{routine.Release(), std::move(host)});
    _order.push_back(id);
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
    _frame = activeFrame = frame;
    _gameTime = activeGameTime = gameTime;
    _realTime = activeRealTime = realTime;
    activeScheduler = this;
}

void RoutineScheduler::Step(std::uint64_t frame, Micros gameTime, Micros realTime) {
    SetNow(frame, gameTime, realTime);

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
    if (wait.setInFrame >= activeFrame) {
        return false;
    }
    switch (wait.kind) {
        case Kind::NextFrame:
            return true;
        case Kind::GameTime:
            return activeGameTime >= wait.until;
        case Kind::RealTime:
            return activeRealTime >= wait.until;
        case Kind::Predicate:
            return wait.predicate();
        case Kind::None:
            return true;
    }
    return true;
}

bool RoutineScheduler::Drive(Running& running) {
    running.executing = true;
    bool alive = true;
    while (true) {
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
            parent.promise().child = {};
            innermost.promise().parent = {};
            parent.resume();
            continue;
        }
        if (!WaitIsOver(innermost.promise().wait)) {
            break;
        }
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
    while (!_routines.empty()) {
        Destroy(_routines.begin()->first);
    }
    _order.clear();
}

}  // namespace engine
