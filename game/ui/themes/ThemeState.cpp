/*
 * Holds the single current theme, keeps its number in the preference store and tells listeners
 * when it changes. Begin adopts the stored theme or a fallback, and ChangeTheme does the switching
 * for it and for other callers.
 */
#include "game/ui/themes/ThemeState.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"

namespace talebound {

namespace {

ColorTheme gCurrentTheme = ColorTheme::Light;

// Null without an engine or a store; the theme then still changes but is not kept.
engine::PreferenceStore* Preferences() {
    auto* engine = engine::Engine::CurrentOrNull();
    return engine != nullptr ? engine->Find<engine::PreferenceStore>() : nullptr;
}

}  // namespace

ColorTheme ThemeState::CurrentTheme() {
    return gCurrentTheme;
}

engine::Event<ColorTheme>& ThemeState::OnThemeChange() {
    static engine::Event<ColorTheme> event;
    return event;
}

void ThemeState::ChangeTheme(ColorTheme theme) {
    if (theme == gCurrentTheme) {
        return;
    }
    // Set before the event is raised, so a listener that asks for CurrentTheme gets the new one. A
    // failed write is logged and does not stop the change.
    gCurrentTheme = theme;
    if (auto* prefs = Preferences()) {
        auto written = prefs->SetInt(PreferenceKey, static_cast<int>(theme));
        if (!written.Ok()) {
            engine::Log::Error("Theme: the choice was not stored: " + written.Message());
        }
    }
    OnThemeChange().Raise(theme);
}

void ThemeState::Begin(ColorTheme fallback) {
    // -1 names no theme, so an absent value and a stored 7 both lead to the fallback.
    auto stored = ColorThemeFromNumber(StoredTheme(-1));
    if (!stored) {
        if (auto* prefs = Preferences()) {
            auto written = prefs->SetInt(PreferenceKey, static_cast<int>(fallback));
            if (!written.Ok()) {
                engine::Log::Error("Theme: the default was not stored: " + written.Message());
            }
        }
    }
    // If this is Light while Light is already current, ChangeTheme returns early without writing
    // or raising, which is why the fallback is stored above.
    ChangeTheme(stored.value_or(fallback));
}

int ThemeState::StoredTheme(int fallback) {
    auto* prefs = Preferences();
    return prefs != nullptr ? prefs->GetInt(PreferenceKey, fallback) : fallback;
}

void ThemeState::Reset() {
    gCurrentTheme = ColorTheme::Light;
}

std::optional<ColorTheme> ColorThemeFromNumber(int number) {
    // These numbers must agree with the enum values that the casts above write to the store.
    switch (number) {
        case 0:
            return ColorTheme::Light;
        case 1:
            return ColorTheme::Dark;
        default:
            return std::nullopt;
    }
}

}  // namespace talebound
