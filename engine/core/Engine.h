#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Event.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Node.h"
#include "engine/core/RoutineScheduler.h"

namespace engine {

// The clocks as one frame sees them. Game time is scaled by timeScale; unscaled time is the same
// frame time without scaling; real time is the clock's own since start-up.
struct FrameTime {
    std::uint64_t frame = 0;
    Micros gameTime = 0;
    Micros unscaledTime = 0;
    Micros realTime = 0;
    Micros delta = 0;
    Micros unscaledDelta = 0;
    double timeScale = 1.0;
    Ticks utcNow = 0;
};

// Where the layers above the core hook into a frame.
enum class FramePhase { Input, Tweens, Draw };

// The frame contract, in order:
//   drain the main-thread queue → Input hooks → Start then Update of every active component →
//   resume routines whose waits are over → delayed calls that are due → Tweens hooks →
//   LateUpdate → destroy what was destroyed this frame → load a requested scene → Draw hooks.
// Engines share nothing: each has its own tree, clocks, routines and services, so several can
// live side by side (tests, a restart that rebuilds the game). Code with a node or component at
// hand reaches its engine through it; Current() is for code that has none: the engine whose frame
// runs on this thread, otherwise the newest one alive on it. Everything runs on the thread that
// calls Step; other threads talk to it only through MainQueue().
class Engine {
public:
    struct Options {
        std::filesystem::path dataDir;
        std::filesystem::path contentDir;
        int targetFrameRate = 30;
        // Longest frame time the game clocks take in one step, as after a stall or a breakpoint.
        Micros maxFrameDelta = 333'333;
    };

    Engine(std::unique_ptr<Clock> clock, Options options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine stepping on this thread, else the newest alive on it; Current() aborts if none.
    static Engine& Current();
    static Engine* CurrentOrNull();

    // Empty from the end of this engine's destructor: holders that may outlive the engine check
    // it before touching the engine.
    std::weak_ptr<const void> Alive() const { return _alive; }

    Clock& GetClock() { return *_clock; }
    const FrameTime& Time() const { return _time; }
    void SetTimeScale(double scale) { _time.timeScale = scale; }
    int TargetFrameRate() const { return _options.targetFrameRate; }
    void SetTargetFrameRate(int fps) { _options.targetFrameRate = fps; }
    const std::filesystem::path& DataDir() const { return _options.dataDir; }
    const std::filesystem::path& ContentDir() const { return _options.contentDir; }

    MainThreadQueue& MainQueue() { return _mainQueue; }
    RoutineScheduler& Routines() { return _routines; }

    // Roots of the object tree, in draw order.
    Node& CreateRoot(std::string name);
    const std::vector<std::unique_ptr<Node>>& Roots() const { return _roots; }
    // Finds a node by a slash path whose first part names a root.
    Node* Find(std::string_view path) const;

    // Destruction happens at the end of the frame; handles read as empty after it.
    void Destroy(Node& node);
    void Destroy(Component& component);

    // Scenes are built by registered builders and loaded by index. Loading destroys every root not
    // marked to survive scene loads, then runs the builder.
    using SceneBuilder = std::function<void(Engine&)>;
    void RegisterScene(int index, std::string name, SceneBuilder builder);
    // Loads at the end of the current frame.
    void LoadScene(int index);
    // Loads immediately; only for start-up and tests, never from inside a frame.
    void LoadSceneNow(int index);
    int ActiveSceneIndex() const { return _activeScene; }
    Event<int> OnSceneLoaded;

    // Hooks of the layers above (input, tweens, drawing). Returns an id for RemoveFrameHook.
    int AddFrameHook(FramePhase phase, std::function<void()> hook);
    void RemoveFrameHook(int id);

    // Services shared by the whole run (preference store, asset loader, renderer...), one per type.
    template <typename T>
    T& Provide(std::unique_ptr<T> service) {
        T& ref = *service;
        std::shared_ptr<void> erased(std::move(service));
        _services[std::type_index(typeid(T))] = erased;
        _serviceOrder.push_back(std::move(erased));
        return ref;
    }
    template <typename T>
    T* Find() const {
        auto it = _services.find(std::type_index(typeid(T)));
        return it == _services.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    // The engine's own instance of T, made on first use (from the engine when T takes an
    // Engine&, else default-constructed): how layers above keep registries per engine.
    template <typename T>
    T& Get() {
        if (T* existing = Find<T>()) {
            return *existing;
        }
        if constexpr (std::is_constructible_v<T, Engine&>) {
            return Provide(std::make_unique<T>(*this));
        } else {
            return Provide(std::make_unique<T>());
        }
    }
    template <typename T>
    T& Service() const {
        T* service = Find<T>();
        if (service == nullptr) {
            FailMissingService(typeid(T).name());
        }
        return *service;
    }

    // Runs one frame.
    void Step();
    // Runs frames at the target rate until Quit; with fast set, runs them back to back.
    void Run(bool fast = false);
    void Quit() { _quit = true; }
    bool QuitRequested() const { return _quit; }

    // Delayed calls; used through Component::Invoke.
    void AddInvoke(std::shared_ptr<ObjectLife> host, std::string name, Micros delay,
                   std::function<void()> fn);
    void CancelInvoke(const ObjectLife* host, const std::string& name);
    bool IsInvoking(const ObjectLife* host, const std::string& name) const;

    std::string PrintTree() const;

private:
    struct Invocation {
        std::shared_ptr<ObjectLife> host;
        std::string name;
        Micros due;
        std::function<void()> fn;
        bool cancelled = false;
    };
    struct Hook {
        int id;
        FramePhase phase;
        std::function<void()> fn;
    };
    [[noreturn]] static void FailMissingService(const char* name);
    void AdvanceClocks();
    void RunHooks(FramePhase phase);
    void UpdateComponents();
    void LateUpdateComponents();
    void RunInvokes();
    void ProcessDestroyQueue();
    void DestroyNodeNow(Node& node);
    void DoLoadScene(int index);
    std::vector<Handle<Component>> ActiveComponents() const;

    std::unique_ptr<Clock> _clock;
    Options _options;
    FrameTime _time;
    Micros _lastReal = 0;
    double _scaledTime = 0;
    MainThreadQueue _mainQueue;
    RoutineScheduler _routines;
    std::vector<std::unique_ptr<Node>> _roots;
    std::vector<Handle<Node>> _nodesToDestroy;
    std::vector<Handle<Component>> _componentsToDestroy;
    std::unordered_map<int, std::pair<std::string, SceneBuilder>> _scenes;
    int _activeScene = -1;
    int _pendingScene = -1;
    std::vector<Hook> _hooks;
    int _nextHookId = 1;
    std::vector<Invocation> _invokes;
    std::unordered_map<std::type_index, std::shared_ptr<void>> _services;
    std::vector<std::shared_ptr<void>> _serviceOrder;
    bool _quit = false;
    std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace engine
