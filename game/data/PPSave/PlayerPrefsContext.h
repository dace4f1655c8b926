#pragma once

#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "engine/core/Event.h"

namespace engine {
class Engine;
class PreferenceStore;
}  // namespace engine

namespace Nivrel::GameData::PPSave {

// What the preference-backed values of one engine share: the store they read and write, the
// class-wide events and the class-wide flags. Each engine has its own, so two engines in one
// process (a test beside another, a restart that rebuilds the game) share nothing.
class PlayerPrefsContext {
public:
    explicit PlayerPrefsContext(engine::Engine& engine) : _engine(&engine) {}
    PlayerPrefsContext(const PlayerPrefsContext&) = delete;
    PlayerPrefsContext& operator=(const PlayerPrefsContext&) = delete;

    // The engine's context, created on first use.
    static PlayerPrefsContext& Of(engine::Engine& engine);

    // The engine's preference store. An engine without one is a wiring error: the program stops
    // with a message naming the missing service.
    engine::PreferenceStore& Store() const;

    // Every value subscribes its Clear here while it lives.
    engine::Event<> OnClearAll;

    // Raised on every change of a value of exactly type T, with its key and new value.
    template <typename T>
    engine::Event<const std::string&, const T&>& OnCheckUpdateValue() {
        using Notification = engine::Event<const std::string&, const T&>;
        auto& slot = _checkUpdateEvents[std::type_index(typeid(T))];
        if (!slot) {
            slot = std::make_shared<Notification>();
        }
        return *static_cast<Notification*>(slot.get());
    }

    // Gates Save() only; values that save themselves on every change do not pass through it.
    bool canSaveData = true;
    // When set, values ignore what the store holds and start from their defaults.
    bool dontLoadOldData = false;

private:
    engine::Engine* _engine;
    std::unordered_map<std::type_index, std::shared_ptr<void>> _checkUpdateEvents;
};

}  // namespace Nivrel::GameData::PPSave
