#pragma once

#include <concepts>
#include <string>
#include <utility>

#include "engine/core/Event.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/DebugX.h"
#include "game/data/PPSave/BasePlayerPrefsHandler.h"
#include "game/data/PPSave/PPSaveLog.h"

namespace Nivrel::GameData::PPSave {

// A type whose values can tell a change: a CompareTo that gives 0 for equal values, or ==.
template <typename T>
concept PrefsComparable = std::copyable<T> &&(requires(const T& a, const T& b) {
    { a.CompareTo(b) } -> std::convertible_to<int>;
} || std::equality_comparable<T>);

// 0 when the values are equal.
template <PrefsComparable T>
int CompareValues(const T& a, const T& b) {
    if constexpr (requires { a.CompareTo(b); }) {
        return static_cast<int>(a.CompareTo(b));
    } else {
        return a == b ? 0 : 1;
    }
}

// A typed value with a cached copy, a default and change notifications. It reads the store once,
// at construction, and writes it back at once on every change.
template <PrefsComparable T>
class BaseGenericPlayerPrefsHandler : public BasePlayerPrefsHandler {
public:
    using ValueType = T;

    // The cached value.
    const T& Value() const { return _lastValue; }
    // Changes the value: writes it, tells every value of this type bound to the same key and logs
    // the change. Setting an equal value does nothing at all.
    void Value(T value) {
        if (CompareValues(value, _lastValue) == 0) {
            return;
        }
        _lastValue = std::move(value);
        if (AutoSave) {
            SetValue(_lastValue);
        }
        Context().template OnCheckUpdateValue<T>().Raise(PlayerPrefName(), _lastValue);
        talebound::DebugX::ColorMessage(
            fmt::format("{} save value {}!", PlayerPrefName(), ShownValue(_lastValue)),
            engine::Color{1.0f, 0.92156863f, 0.015686275f, 1.0f});
    }

    void OnSave() override { SetValue(_lastValue); }

    void Clear() override {
        Value(_defaultValue);
        (void)Store().DeleteKey(PlayerPrefName());  // a failure is logged by the store
        if (OnClear.HasSubscribers()) {
            OnClear.Raise();
        }
    }

    // True when construction found no entry for the key (or was told to ignore it).
    bool IsFirstInit() const { return _isFirstInit; }

    bool AutoSave = true;
    // Raised after Clear.
    engine::Event<> OnClear;

    // Raised on every change of a value of exactly this type in `engine`, with its key and new
    // value.
    static engine::Event<const std::string&, const T&>& OnCheckUpdateValue(engine::Engine& engine) {
        return PlayerPrefsContext::Of(engine).OnCheckUpdateValue<T>();
    }

protected:
    BaseGenericPlayerPrefsHandler(engine::Engine& engine, std::string key, T defaultValue)
        : BasePlayerPrefsHandler(engine, std::move(key)),
          _defaultValue(defaultValue),
          _lastValue(std::move(defaultValue)) {}

    // The construction steps. They read and write through GetValue and SetValue, so the concrete
    // class runs them from its own constructor, once those exist.
    void Initialize() {
        AutoSave = true;
        SubscribeToClearAll();
        TypeCode(TypeCodeOf<T>());
        if (TypeCode() == -1) {
            talebound::DebugX::ColorMessage(engine::TypeName<T>() +
                                            " is wrong type for PlayerPrefs! Если так задумано и "
                                            "нет конфликтов - все нормально, забей");
        }
        bool dontLoadOldData = Context().dontLoadOldData;
        _isFirstInit = dontLoadOldData || !Store().HasKey(PlayerPrefName());
        _lastValue = dontLoadOldData ? _defaultValue : GetValue();
        SetValue(_lastValue);
        _checkUpdateSubscription = Context().template OnCheckUpdateValue<T>().Subscribe(
            [this](const std::string& key, const T& value) { CheckUpdateValue(key, value); });
    }

    // Reads the store: the stored value, or the default when the key is absent.
    virtual T GetValue() = 0;
    // Writes the store.
    virtual void SetValue(const T& value) = 0;
    // How the change line shows a value.
    virtual std::string ShownValue(const T& value) const { return ValueText(value); }

    T _defaultValue;
    T _lastValue;

private:
    // Another value of this type changed: take its value when it is bound to the same key.
    void CheckUpdateValue(const std::string& key, const T& value) {
        if (key == PlayerPrefName()) {
            _lastValue = value;
        }
    }

    bool _isFirstInit = false;
    engine::Subscription _checkUpdateSubscription;
};

}  // namespace Nivrel::GameData::PPSave
