#include "game/data/UnmergedChanges.h"

#include <charconv>

#include "engine/prefs/PreferenceStore.h"

namespace talebound {

std::string UnmergedChanges::Key(const std::string& uid, const std::string& name) {
    // The account identifier and the resource name hold no slash, so the key names one pair.
    return "unmerged/" + uid + "/" + name;
}

std::int64_t UnmergedChanges::Difference(const std::string& uid, const std::string& name) const {
    std::string text = _store->GetString(Key(uid, name));
    std::int64_t difference = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), difference);
    return error == std::errc() && end == text.data() + text.size() ? difference : 0;
}

void UnmergedChanges::KeepDifference(const std::string& uid, const std::string& name,
                                     std::int64_t difference) {
    if (difference == 0) {
        Forget(uid, name);
        return;
    }
    // A failure is logged by the store; the change then lives in memory only, as before.
    (void)_store->SetString(Key(uid, name), std::to_string(difference));
}

std::optional<std::string> UnmergedChanges::Text(const std::string& uid,
                                                 const std::string& name) const {
    if (!_store->HasKey(Key(uid, name))) {
        return std::nullopt;
    }
    return _store->GetString(Key(uid, name));
}

void UnmergedChanges::KeepText(const std::string& uid, const std::string& name,
                               const std::string& text) {
    (void)_store->SetString(Key(uid, name), text);  // a failure is logged by the store
}

void UnmergedChanges::Forget(const std::string& uid, const std::string& name) {
    if (_store->HasKey(Key(uid, name))) {
        (void)_store->DeleteKey(Key(uid, name));  // a failure is logged by the store
    }
}

}  // namespace talebound
