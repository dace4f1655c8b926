/*
 * Drives a component through its life hooks and ties its routines and delayed calls to it.
 * SetEnabled and the engine enter through RunAwakeAndEnable, RunDisable and RunDestroy, whose
 * flags keep Awake and OnDestroy to one call and pair each OnDisable with an earlier OnEnable.
 * Routines and invokes live in the engine; the component keeps only handles to its routines, so it
 * can stop them when disabled.
 */
#include "engine/core/Component.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace engine {

Component::~Component() = default;

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) {
        return;
    }
    _enabled = enabled;
    // The new flag is kept, but no hook runs while the node is inactive or the component is
    // detached.
    if (_node == nullptr || !_node->ActiveInHierarchy() || _destroyed) {
        return;
    }
    if (enabled) {
        RunAwakeAndEnable();
    } else {
        RunDisable();
    }
}

bool Component::IsActiveAndEnabled() const {
    return _enabled && !_destroyed && _node != nullptr && _node->ActiveInHierarchy();
}

Engine& Component::GetEngine() const {
    if (Engine* engine = EngineOrNull()) {
        return *engine;
    }
    return Engine::Current();
}

Engine* Component::EngineOrNull() const {
    if (_node != nullptr && _node->GetEngine() != nullptr) {
        return _node->GetEngine();
    }
    return Engine::CurrentOrNull();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!IsActiveAndEnabled()) {
        Log::Error(
            fmt::format("routine not started: {} is inactive or disabled", DebugDescription()));
        return {};
    }
    auto& scheduler = GetEngine().Routines();
    // Finished routines are forgotten in batches, so starting many stays linear.
    if (_routines.size() >= _pruneAt) {
        std::erase_if(_routines, [&](RoutineHandle h) { return !scheduler.IsRunning(h); });
        // With 10 of 16 still running, the next sweep waits for 20 entries; with 3 it waits for
        // 16.
        _pruneAt = std::max<size_t>(16, _routines.size() * 2);
    }
    RoutineHandle handle = scheduler.Start(std::move(routine), Life());
    // A routine may finish before its first wait, and then there is nothing to stop later.
    if (scheduler.IsRunning(handle)) {
        _routines.push_back(handle);
    }
    return handle;
}

void Component::StopRoutine(RoutineHandle handle) {
    if (!handle) {
        return;
    }
    std::erase(_routines, handle);
    if (auto* engine = EngineOrNull()) {
        engine->Routines().Stop(handle);
    }
}

void Component::StopAllRoutines() {
    // Works on a list moved out of the member, so stopping a routine may change _routines without
    // upsetting the loop.
    auto routines = std::move(_routines);
    _routines.clear();
    if (auto* engine = EngineOrNull()) {
        for (auto handle : routines) {
            engine->Routines().Stop(handle);
        }
    }
}

bool Component::IsRoutineRunning(RoutineHandle handle) const {
    auto* engine = EngineOrNull();
    return engine != nullptr && engine->Routines().IsRunning(handle);
}

void Component::Invoke(const std::string& name, double seconds, std::function<void()> fn) {
    GetEngine().AddInvoke(Life(), name, SecondsToMicros(seconds), std::move(fn));
}

void Component::CancelInvoke(const std::string& name) {
    if (auto* engine = EngineOrNull()) {
        engine->CancelInvoke(Life().get(), name);
    }
}

bool Component::IsInvoking(const std::string& name) const {
    auto* engine = EngineOrNull();
    return engine != nullptr && engine->IsInvoking(Life().get(), name);
}

void Component::Destroy() {
    GetEngine().Destroy(*this);
}

std::string Component::DebugDescription() const {
    std::string type = typeid(*this).name();
    return fmt::format("{} on {}", type, _node ? _node->Path() : std::string("(detached)"));
}

void Component::RunAwakeAndEnable() {
    if (_destroyed) {
        return;
    }
    if (!_awoken) {
        // Set before the call, so Awake cannot be entered again from within itself.
        _awoken = true;
        Awake();
    }
    // Checked after Awake, which may have disabled the component or its node.
    if (_enabled && !_enabledCalled && _node != nullptr && _node->ActiveInHierarchy()) {
        _enabledCalled = true;
        OnEnable();
    }
}

void Component::RunDisable() {
    if (!_enabledCalled) {
        return;
    }
    _enabledCalled = false;
    StopAllRoutines();
    OnDisable();
}

void Component::RunDestroy() {
    if (_destroyed) {
        return;
    }
    RunDisable();
    // RunDisable returns early if OnEnable never ran, and OnDisable may itself have started
    // routines, so they are stopped again.
    StopAllRoutines();
    _destroyed = true;
    if (_awoken) {
        OnDestroy();
    }
    StopAllRoutines();
}

}  // namespace engine
