#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class Node;
class Engine;

// Behaviour attached to a node. Hooks, in order of a component's life:
// Awake (once, when first active), OnEnable, Start (once, before its first Update), Update and
// LateUpdate each frame while active and enabled, OnDisable, OnDestroy.
// Routines started on a component stop when it is disabled or destroyed.
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    Node& GetNode() const { return *_node; }
    Node* NodePtr() const { return _node; }
    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    Engine& GetEngine() const;

    // Runs the routine on this component at once up to its first wait.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    bool IsRoutineRunning(RoutineHandle handle) const;

    // Calls fn after this many seconds of game time, under a name for CancelInvoke and IsInvoking.
    void Invoke(const std::string& name, double seconds, std::function<void()> fn);
    void CancelInvoke(const std::string& name);
    bool IsInvoking(const std::string& name) const;

    // Destroys this component at the end of the frame.
    void Destroy();

    std::string DebugDescription() const override;

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    // The engine of the node this sits on; the current one for a component on a detached node.
    Engine* EngineOrNull() const;
    friend class Node;
    friend class Engine;
    void RunAwakeAndEnable();
    void RunDisable();
    void RunDestroy();

    Node* _node = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _enabledCalled = false;
    bool _destroyed = false;
    bool _destroyPending = false;
    std::vector<RoutineHandle> _routines;
    size_t _pruneAt = 16;
};

}  // namespace engine
