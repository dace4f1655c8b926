#pragma once

#include <functional>
#include <tuple>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Verify.h"

namespace talebound {

// The state every restartable routine object shares: the host it runs on and the running handle.
// IsProcessing is true exactly while the handle is not empty. When the engine stops the host's
// routines (host deactivated or destroyed) the handle keeps its old value; the next Start or Stop
// asks the engine to stop it, which is harmless.
class CoroutineObjectBase {
public:
    virtual ~CoroutineObjectBase() = default;

    engine::Component* Owner() const { return _owner.Get(); }
    engine::RoutineHandle Coroutine() const { return _coroutine; }
    bool IsProcessing() const { return static_cast<bool>(_coroutine); }

    // Raised when a started routine has run to its end (not when it is stopped).
    engine::Event<> Finished;

protected:
    engine::Handle<engine::Component> _owner;
    engine::RoutineHandle _coroutine;
};

// A routine bound to a host component that can be started again and again; starting cancels the
// run in progress, so there is never more than one run per object. The factory takes the Args.
// CoroutineObject<> takes no arguments; CoroutineObject<T> only holds its factory.
template <typename... Args>
class CoroutineObject final : public CoroutineObjectBase {
public:
    using Factory = std::function<engine::Routine(Args...)>;

    CoroutineObject(engine::Component& owner, Factory routine) : _routine(std::move(routine)) {
        _owner = engine::Handle<engine::Component>(owner);
    }
    ~CoroutineObject() override { Stop(); }
    CoroutineObject(const CoroutineObject&) = delete;
    CoroutineObject& operator=(const CoroutineObject&) = delete;

    const Factory& Routine() const { return _routine; }

    void Start(Args... args) requires(sizeof...(Args) != 1) {
        Stop();
        engine::Component* owner = _owner.Get();
        TB_VERIFY(owner != nullptr, "a routine object whose host is gone cannot start");
        ++_run;
        unsigned run = _run;
        engine::RoutineHandle handle = owner->StartRoutine(Process(run, std::move(args)...));
        // A routine that ended before StartRoutine returned has already emptied the handle and
        // raised Finished; keeping the returned handle would report it as still running.
        if (_finishedRun != run) {
            _coroutine = handle;
        }
    }

    void Stop() {
        if (!IsProcessing()) {
            return;
        }
        if (auto* owner = _owner.Get()) {
            owner->StopRoutine(_coroutine);
        } else if (auto* engine = engine::Engine::CurrentOrNull()) {
            engine->Routines().Stop(_coroutine);
        }
        _coroutine = {};
    }

private:
    // The wrapper run: the factory's routine nested to its end, then the handle emptied and
    // Finished raised. The run number keeps a cancelled run from touching a newer one's state.
    engine::Routine Process(unsigned run, Args... args) {
        co_await _routine(std::move(args)...);
        if (_run == run) {
            _coroutine = {};
            _finishedRun = run;
        }
        if (Finished.HasSubscribers()) {
            Finished.Raise();
        }
    }

    Factory _routine;
    unsigned _run = 0;
    unsigned _finishedRun = 0;
};

}  // namespace talebound
