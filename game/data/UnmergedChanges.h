#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class PreferenceStore;
}

namespace talebound {

// Changes the player made to a resource whose cloud read had failed, kept in the preference store
// per account until they are merged into the account's cloud value: progress the player earned
// survives signing out and quitting. An integer resource keeps how much it moved; a text
// resource keeps the text the game set last.
class UnmergedChanges {
public:
    explicit UnmergedChanges(engine::PreferenceStore& store) : _store(&store) {}

    std::int64_t Difference(const std::string& uid, const std::string& name) const;
    void KeepDifference(const std::string& uid, const std::string& name, std::int64_t difference);
    std::optional<std::string> Text(const std::string& uid, const std::string& name) const;
    void KeepText(const std::string& uid, const std::string& name, const std::string& text);
    // Called once the merged value has been written to the account's cloud tree.
    void Forget(const std::string& uid, const std::string& name);

private:
    static std::string Key(const std::string& uid, const std::string& name);

    engine::PreferenceStore* _store;
};

}  // namespace talebound
