#pragma once

#include <optional>

#include "engine/core/Event.h"
#include "game/ui/themes/ColorTheme.h"

namespace talebound {

// The run's current theme, one value for the whole game, with its change event. The settings
// screen sets it from the stored choice at start-up; later only ChangeTheme changes it.
struct ThemeState {
    static constexpr const char* PreferenceKey = "theme";

    static ColorTheme CurrentTheme();
    static engine::Event<ColorTheme>& OnThemeChange();
    // Does nothing for the current theme; otherwise sets it, stores its number under "theme" in
    // the running engine's preference store and raises OnThemeChange.
    static void ChangeTheme(ColorTheme theme);
    // Starts a run in the stored theme, else in `fallback`, which is then stored; raises
    // OnThemeChange only when that is not the current theme.
    static void Begin(ColorTheme fallback);
    // The stored theme number, or `fallback` when none is stored or there is no store.
    static int StoredTheme(int fallback = 0);
    // Back to Light without raising anything, as a new run starts.
    static void Reset();
};

// A stored number as a theme; nullopt for numbers that name none.
std::optional<ColorTheme> ColorThemeFromNumber(int number);

}  // namespace talebound
