#pragma once

#include <string>

#include "engine/core/Event.h"
#include "game/data/PPSave/BaseDataEditorCommand.h"

namespace engine {
class PreferenceStore;
}

namespace Nivrel::GameData::PPSave {

// A value bound to one key of the preference store. Values live on the main thread only, and can
// be neither copied nor moved: the class-wide events hold them by address until they die.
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

    // Every value subscribes its Clear here while it lives.
    static engine::Event<>& OnClearAll();

    // When set, values ignore what the store holds and start from their defaults.
    inline static bool _dontLoadOldData = false;

    // The store the values read and write: the one given here, else the running engine's.
    // Passing nullptr returns to the engine's. A value with no store at all is a wiring error and
    // stops the program with a message.
    static void UseStore(engine::PreferenceStore* store);
    static engine::PreferenceStore& Store();

protected:
    explicit BasePlayerPrefsHandler(std::string key) : _playerPrefName(std::move(key)) {}

    // Subscribes this value's Clear to OnClearAll until the value dies.
    void SubscribeToClearAll();

private:
    std::string _playerPrefName;
    int _typeCode = -1;
    engine::Subscription _clearAllSubscription;
};

}  // namespace Nivrel::GameData::PPSave
