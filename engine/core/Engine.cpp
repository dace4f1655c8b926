/*
 * Runs the game frame by frame and owns the object tree, scenes, hooks, delayed calls and
 * services. Step reads the clocks first, then takes queued work, input hooks, component updates,
 * routines, invokes, tweens and late updates in a fixed order. Destroy and LoadScene only note a
 * request, which Step carries out after the late updates. Hooks, due invokes and active components
 * are copied before user code is called, since that code may change the lists they came from. Run
 * repeats Step until asked to quit.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Verify.h"

namespace engine {
namespace {
// Engines alive on this thread, oldest first, and the one whose frame runs now. Engines share
// nothing else: these only answer Current() for code that has no engine at hand.
thread_local std::vector<Engine*> liveEngines;
thread_local Engine* steppingEngine = nullptr;

// Makes an engine the stepping one for a frame; a frame of one engine run from inside another's
// restores the outer one.
class SteppingScope {
public:
    explicit SteppingScope(Engine& engine) : _previous(std::exchange(steppingEngine, &engine)) {}
    ~SteppingScope() { steppingEngine = _previous; }
    SteppingScope(const SteppingScope&) = delete;
    SteppingScope& operator=(const SteppingScope&) = delete;

private:
    Engine* _previous;
};
}  // namespace

Engine::Engine(std::unique_ptr<Clock> clock, Options options)
    : _clock(std::move(clock)), _options(std::move(options)) {
    liveEngines.push_back(this);
    _lastReal = _clock->RealSinceStart();
    _time.realTime = _lastReal;
    _time.utcNow = _clock->UtcNow();
    _routines.SetNow(0, 0, _lastReal);
}

Engine::~Engine() {
    // Components see a whole engine while they are torn down: roots go first, services last,
    // in the reverse order they were provided.
    for (auto& root : _roots) {
        DestroyNodeNow(*root);
    }
    _roots.clear();
    _routines.StopAll();
    _invokes.clear();
    _hooks.clear();
    _services.clear();
    while (!_serviceOrder.empty()) {
        _serviceOrder.pop_back();
    }
    _alive.reset();
    std::erase(liveEngines, this);
    if (steppingEngine == this) {
        steppingEngine = nullptr;
    }
}

Engine& Engine::Current() {
    Engine* engine = CurrentOrNull();
    TB_VERIFY(engine != nullptr, "Engine::Current() was called with no engine on this thread");
    return *engine;
}

Engine* Engine::CurrentOrNull() {
    if (steppingEngine != nullptr) {
        return steppingEngine;
    }
    return liveEngines.empty() ? nullptr : liveEngines.back();
}

void Engine::FailMissingService(const char* name) {
    Log::Error(fmt::format("service {} was used before it was provided to the engine", name));
    std::abort();
}

Node& Engine::CreateRoot(std::string name) {
    _roots.push_back(std::make_unique<Node>(std::move(name), this));
    return *_roots.back();
}

// "UI/Menu/Play" looks for the root "UI" and hands "Menu/Play" to it. The first root of that name
// not being destroyed decides: if it lacks the rest, later roots of the same name are not tried.
Node* Engine::Find(std::string_view path) const {
    auto slash = path.find('/');
    auto rootName = path.substr(0, slash);
    for (auto& root : _roots) {
        if (root->Name() == rootName && !root->DestroyPending()) {
            return slash == std::string_view::npos ? root.get()
                                                   : root->Find(path.substr(slash + 1));
        }
    }
    return nullptr;
}

void Engine::Destroy(Node& node) {
    if (node._destroyPending) {
        return;
    }
    node._destroyPending = true;
    _nodesToDestroy.emplace_back(&node);
}

void Engine::Destroy(Component& component) {
    if (component._destroyPending) {
        return;
    }
    component._destroyPending = true;
    _componentsToDestroy.emplace_back(&component);
}

void Engine::RegisterScene(int index, std::string name, SceneBuilder builder) {
    _scenes[index] = {std::move(name), std::move(builder)};
}

// A later call in the same frame replaces an earlier one. A negative value stands for no request,
// so scene indices must not be negative.
void Engine::LoadScene(int index) {
    _pendingScene = index;
}

// Takes effect before returning: a caller on a node that does not survive the load is destroyed
// during the call.
void Engine::LoadSceneNow(int index) {
    DoLoadScene(index);
}

void Engine::DoLoadScene(int index) {
    auto it = _scenes.find(index);
    if (it == _scenes.end()) {
        Log::Error(fmt::format("scene {} is not registered", index));
        return;
    }
    for (auto& root : _roots) {
        if (!root->SurvivesSceneLoad()) {
            Destroy(*root);
        }
    }
    // Empties the queue now, so the old scene's OnDestroy calls have run before the builder makes
    // the new one.
    ProcessDestroyQueue();
    _activeScene = index;
    it->second.second(*this);
    OnSceneLoaded.Raise(index);
}

int Engine::AddFrameHook(FramePhase phase, std::function<void()> hook) {
    int id = _nextHookId++;
    _hooks.push_back({id, phase, std::move(hook)});
    return id;
}

void Engine::RemoveFrameHook(int id) {
    std::erase_if(_hooks, [id](const Hook& h) { return h.id == id; });
}

void Engine::RunHooks(FramePhase phase) {
    // Copies the functions, because a hook may add or remove hooks and so move the vector; one
    // added here waits for the phase's next run.
    std::vector<std::function<void()>> due;
    for (auto& h : _hooks) {
        if (h.phase == phase) {
            due.push_back(h.fn);
        }
    }
    for (auto& fn : due) {
        fn();
    }
}

void Engine::AdvanceClocks() {
    Micros real = _clock->RealSinceStart();
    // A reading that goes backwards counts as 0, and a long stall as maxFrameDelta. The rest of
    // the stall is dropped, not carried over, because _lastReal still moves to the full reading.
    Micros unscaled = std::clamp<Micros>(real - _lastReal, 0, _options.maxFrameDelta);
    _lastReal = real;
    _time.frame += 1;
    _time.realTime = real;
    _time.unscaledDelta = unscaled;
    // Scaled time is summed exactly and rounded once, so a scale of 0.5 loses no half-microseconds.
    _scaledTime += static_cast<double>(unscaled) * _time.timeScale;
    // At scale 0.5, two frames of 16,667 sum to 8,333.5 and then 16,667: gameTime becomes 8,334
    // and then 16,667, so the deltas are 8,334 and 8,333.
    Micros gameTime = std::llround(_scaledTime);
    _time.delta = gameTime - _time.gameTime;
    _time.gameTime = gameTime;
    _time.unscaledTime += unscaled;
    _time.utcNow = _clock->UtcNow();
    _routines.SetNow(_time.frame, _time.gameTime, _time.realTime);
}

std::vector<Handle<Component>> Engine::ActiveComponents() const {
    std::vector<Handle<Component>> active;
    // Parents come before their children, and an inactive or dying node cuts off its whole
    // subtree. Handles are kept, as a component may be gone before its turn.
    std::function<void(const Node&)> walk = [&](const Node& node) {
        if (!node.ActiveSelf() || node.DestroyPending()) {
            return;
        }
        for (auto& c : node.Components()) {
            if (c->Enabled() && !c->_destroyPending) {
                active.emplace_back(c.get());
            }
        }
        for (auto& child : node.Children()) {
            walk(*child);
        }
    };
    for (auto& root : _roots) {
        walk(*root);
    }
    return active;
}

void Engine::UpdateComponents() {
    auto active = ActiveComponents();
    // A separate pass, so the Start calls of this frame are over before the first Update.
    // Components added meanwhile wait for the next frame.
    for (auto& handle : active) {
        if (auto* c = handle.Get(); c != nullptr && !c->_started && c->IsActiveAndEnabled()) {
            c->_started = true;
            c->Start();
        }
    }
    for (auto& handle : active) {
        if (auto* c = handle.Get(); c != nullptr && c->_started && c->IsActiveAndEnabled()) {
            c->Update();
        }
    }
}

void Engine::LateUpdateComponents() {
    // A fresh snapshot, which can hold components added during this frame; _started keeps them out
    // until their Start has run.
    for (auto& handle : ActiveComponents()) {
        if (auto* c = handle.Get(); c != nullptr && c->_started && c->IsActiveAndEnabled()) {
            c->LateUpdate();
        }
    }
}

void Engine::AddInvoke(std::shared_ptr<ObjectLife> host, std::string name, Micros delay,
                       std::function<void()> fn) {
    // Due in game time, so a time scale of 0 holds it back. A delay of 0 set in Update runs in
    // this frame's RunInvokes; one set by an invoke runs next frame.
    _invokes.push_back({std::move(host), std::move(name),
                        _time.gameTime + std::max<Micros>(delay, 0), std::move(fn)});
}

void Engine::CancelInvoke(const ObjectLife* host, const std::string& name) {
    for (auto& inv : _invokes) {
        if (inv.host.get() == host && inv.name == name) {
            inv.cancelled = true;
        }
    }
}

bool Engine::IsInvoking(const ObjectLife* host, const std::string& name) const {
    return std::any_of(_invokes.begin(), _invokes.end(), [&](const Invocation& inv) {
        return !inv.cancelled && inv.host.get() == host && inv.name == name &&
               inv.host->object != nullptr;
    });
}

void Engine::RunInvokes() {
    std::vector<Invocation> due;
    for (auto& inv : _invokes) {
        if (!inv.cancelled && inv.due <= _time.gameTime) {
            due.push_back(inv);
            // Marked so the erase below removes it before the callbacks run: a callback can then
            // queue itself again under the same name. Calls due together run in the order added,
            // not by due time.
            inv.cancelled = true;
        }
    }
    std::erase_if(_invokes, [](const Invocation& inv) {
        return inv.cancelled || inv.host->object == nullptr;
    });
    for (auto& inv : due) {
        if (inv.host->object != nullptr) {
            inv.fn();
        }
    }
}

void Engine::DestroyNodeNow(Node& node) {
    node._destroyPending = true;
    for (auto& child : node._children) {
        DestroyNodeNow(*child);
    }
    // Snapshot: OnDestroy may add components or children, which are torn down with the node.
    std::vector<Handle<Component>> components;
    for (auto& c : node._components) {
        components.emplace_back(c.get());
    }
    for (auto& handle : components) {
        if (auto* c = handle.Get()) {
            c->RunDestroy();
        }
    }
}

void Engine::ProcessDestroyQueue() {
    // OnDestroy may destroy more: repeat until nothing is left.
    while (!_nodesToDestroy.empty() || !_componentsToDestroy.empty()) {
        // Moved out, so that requests made by OnDestroy go to a fresh list for the next round.
        auto components = std::move(_componentsToDestroy);
        _componentsToDestroy.clear();
        for (auto& handle : components) {
            Component* c = handle.Get();
            if (c == nullptr) {
                continue;
            }
            c->RunDestroy();
            // Taken first, as erasing the component from its owner deletes it.
            Node& owner = *c->_node;
            std::erase_if(owner._components, [c](auto& owned) { return owned.get() == c; });
        }
        auto nodes = std::move(_nodesToDestroy);
        _nodesToDestroy.clear();
        for (auto& handle : nodes) {
            Node* node = handle.Get();
            // Null when an ancestor queued earlier took this node with it.
            if (node == nullptr) {
                continue;
            }
            DestroyNodeNow(*node);
            if (node->_parent != nullptr) {
                node->_parent->DetachChild(*node);
            } else {
                std::erase_if(_roots, [node](auto& root) { return root.get() == node; });
            }
        }
    }
}

void Engine::Step() {
    SteppingScope stepping(*this);
    AdvanceClocks();
    _mainQueue.Drain();
    RunHooks(FramePhase::Input);
    UpdateComponents();
    _routines.Step(_time.frame, _time.gameTime, _time.realTime);
    RunInvokes();
    RunHooks(FramePhase::Tweens);
    LateUpdateComponents();
    ProcessDestroyQueue();
    if (_pendingScene >= 0) {
        // Cleared before loading, so a LoadScene call made by the builder is kept for the next
        // frame.
        int index = std::exchange(_pendingScene, -1);
        DoLoadScene(index);
    }
    RunHooks(FramePhase::Draw);
}

void Engine::Run(bool fast) {
    using namespace std::chrono;
    auto next = steady_clock::now();
    while (!_quit) {
        Step();
        if (fast) {
            continue;
        }
        // 60 frames a second give 16,666 microseconds each. The wake time is absolute, so a sleep
        // that overruns shortens the next one; max keeps a rate of 0 from dividing by zero.
        next += microseconds(1'000'000 / std::max(1, _options.targetFrameRate));
        auto now = steady_clock::now();
        if (next > now) {
            std::this_thread::sleep_until(next);
        } else {
            // After a late frame the schedule restarts from now, so lost frames are not made up in
            // a burst.
            next = now;
        }
    }
}

std::string Engine::PrintTree() const {
    std::string out;
    for (auto& root : _roots) {
        out += root->PrintTree();
    }
    return out;
}

}  // namespace engine
