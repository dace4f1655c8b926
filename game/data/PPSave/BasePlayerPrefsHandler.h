#pragma once

#include <string>

#include "engine/core/Event.h"
#include "game/data/PPSave/BaseDataEditorCommand.h"
#include "game/data/PPSave/PlayerPrefsContext.h"

namespace engine {
class Engine;
class PreferenceStore;
}  // namespace engine

namespace Nivrel::GameData::PPSave {

// A value bound to one key of the preference store of one engine. Values live on the main
// thread only, and can be neither copied nor moved: the engine's events hold them by address
// until they die.
class BasePlayerPrefsHandler : public BaseDataEditorCommand {
public:
    ~BasePlayerPrefsHandler() override = default;
    BasePlayerPrefsHandler(const BasePlayerPrefsHandler&) = delete;
    BasePlayerPrefsHandler& operator=(const BasePlayerPrefsHandler&) = delete;

    const std::string& PlayerPrefName() const { return _playerPrefName; }

    // The store kind of the value type (0 integer, 1 float, 2 text, -1 other), set at construction.
    int TypeCode() const { return _typeCode; }
    void TypeCode(int code) { _typeCode = code; }

    void BaseOnSaveData() override { OnSave(); }
    virtual void OnSave() = 0;
    // Resets the value to its default and removes its key.
    virtual void Clear() = 0;

    // Every value of the engine subscribes its Clear here while it lives.
    static engine::Event<>& OnClearAll(engine::Engine& engine);

    // What this value shares with the other values of its engine.
    PlayerPrefsContext& Context() const { return *_context; }

protected:
    BasePlayerPrefsHandler(engine::Engine& engine, std::string key);

    bool CanSaveData() const override { return _context->canSaveData; }
    engine::PreferenceStore& Store() const { return _context->Store(); }

    // Subscribes this value's Clear to OnClearAll until the value dies.
    void SubscribeToClearAll();

private:
    PlayerPrefsContext* _context;
    std::string _playerPrefName;
    int _typeCode = -1;
    engine::Subscription _clearAllSubscription;
};

}  // namespace Nivrel::GameData::PPSave
