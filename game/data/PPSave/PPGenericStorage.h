#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/data/PPSave/BaseGenericPlayerPrefsHandler.h"

// Gives a record the JSON form PPGenericStorage keeps: one object with the listed public fields
// under their own names, in the order listed (list them in declaration order). Reading fills only
// the members the object has, so the others keep the record's own initial values. Use it in the
// record's namespace: NIVREL_PPSAVE_RECORD(PlayTimeData, seconds, sessions)
#define NIVREL_PPSAVE_RECORD(Type, ...)                                                           \
    inline void to_json(nlohmann::ordered_json& nlohmann_json_j, const Type& nlohmann_json_t) {   \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_TO, __VA_ARGS__))                  \
    }                                                                                             \
    inline void from_json(const nlohmann::ordered_json& nlohmann_json_j, Type& nlohmann_json_t) { \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NIVREL_PPSAVE_FROM_PRESENT, __VA_ARGS__))        \
    }

// One member of NIVREL_PPSAVE_RECORD's reading: taken when present, left alone otherwise.
#define NIVREL_PPSAVE_FROM_PRESENT(member)                                            \
    if (auto found = nlohmann_json_j.find(#member); found != nlohmann_json_j.end()) { \
        found->get_to(nlohmann_json_t.member);                                        \
    }

namespace Nivrel::GameData::PPSave {

// A type PPGenericStorage can keep: comparable, and convertible to and from ordered JSON.
template <typename T>
concept PrefsRecord = PrefsComparable<T> && requires(const T& value, nlohmann::ordered_json& json) {
    json = value;
    json.template get<T>();
};

// Any comparable record, kept as a text entry holding its JSON.
//
// The stored text is parsed into a new T: members missing from the stored object keep T's own
// initial values. A stored text that is not valid JSON for T gives the default, with an error in
// the log; the default is then written over it, as for a missing key.
template <PrefsRecord T>
class PPGenericStorage final : public BaseGenericPlayerPrefsHandler<T> {
    using Base = BaseGenericPlayerPrefsHandler<T>;

public:
    // Bound to the running engine's store.
    PPGenericStorage(std::string key, T defaultValue)
        : PPGenericStorage(engine::Engine::Current(), std::move(key), std::move(defaultValue)) {}
    PPGenericStorage(engine::Engine& engine, std::string key, T defaultValue)
        : Base(engine, std::move(key), std::move(defaultValue)) {
        Base::Initialize();
    }

protected:
    T GetValue() override {
        const nlohmann::ordered_json fallback = this->_defaultValue;
        std::string text = Base::Store().GetString(this->PlayerPrefName(), fallback.dump());
        nlohmann::ordered_json stored = nlohmann::ordered_json::parse(text, nullptr, false);
        if (stored.is_discarded()) {
            return Rejected("it is not JSON", fallback);
        }
        if (fallback.is_object() && !stored.is_object()) {
            return Rejected("it is not an object", fallback);
        }
        try {
            return stored.template get<T>();
        } catch (const nlohmann::json::exception& e) {
            return Rejected(e.what(), fallback);
        }
    }

    void SetValue(const T& value) override {
        // A failure is logged by the store.
        (void)Base::Store().SetString(this->PlayerPrefName(), nlohmann::ordered_json(value).dump());
    }

    std::string ShownValue(const T& value) const override {
        return nlohmann::ordered_json(value).dump();
    }

private:
    // A new record equal to the default, as for a missing key.
    T Rejected(std::string_view why, const nlohmann::ordered_json& fallback) {
        engine::Log::Error(fmt::format(
            "[PlayerPrefs]: the stored value of '{}' is not a valid {} ({}); using the default",
            this->PlayerPrefName(), engine::TypeName<T>(), why));
        return fallback.template get<T>();
    }
};

}  // namespace Nivrel::GameData::PPSave
