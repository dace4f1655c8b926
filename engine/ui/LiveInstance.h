#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Object.h"

namespace engine::ui {

// The live instance of a component type in one engine (the last one awoken), kept by that engine
// so that engines side by side each have their own. Reads as null once the instance is gone.
template <typename T>
class LiveInstance {
public:
    static T* In(const Engine* engine) {
        const LiveInstance* slot = engine != nullptr ? engine->Find<LiveInstance>() : nullptr;
        return slot != nullptr ? slot->_current.Get() : nullptr;
    }
    static void Set(Engine& engine, T& instance) {
        engine.Get<LiveInstance>()._current = &instance;
    }
    // Forgets the instance if it is still the live one.
    static void Forget(Engine& engine, const T& instance) {
        if (auto* slot = engine.Find<LiveInstance>();
            slot != nullptr && slot->_current.Get() == &instance)
            slot->_current.Reset();
    }

private:
    Handle<T> _current;
};

}  // namespace engine::ui
