/*
 * Turns a tap into a theme change: the stored number is flipped, written and read back, then
 * handed to ThemeState and used as the index of the icon.
 */
#include "game/ui/themes/ThemeButton.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/ui/themes/ThemeState.h"

namespace talebound {

void ThemeButton::Awake() {
    if (auto* tap = button.Get()) {
        _click = tap->OnClick.Subscribe([this] { ButtonClick(); });
    }
}

void ThemeButton::OnEnable() {
    Init();
}

void ThemeButton::Init() {
    _currentIndexTheme = ThemeState::StoredTheme(0);
    ShowIcon();
}

void ThemeButton::ButtonClick() {
    int stored = ThemeState::StoredTheme(0);
    // 0 becomes 1 and 1 becomes 0; a number such as 5 stays 5, and ChangeTheme then ignores it.
    int next = stored == 0 ? 1 : stored == 1 ? 0 : stored;
    if (auto* prefs = GetEngine().Find<engine::PreferenceStore>(); prefs != nullptr) {
        auto written = prefs->SetInt(ThemeState::PreferenceKey, next);
        if (!written.Ok()) {
            engine::Log::Error("ThemeButton: the choice was not stored: " + written.Message());
        }
    }
    // Read back instead of reusing `next`, so theme and icon follow what the store holds even when
    // the write failed.
    _currentIndexTheme = ThemeState::StoredTheme(0);
    ChangeTheme(_currentIndexTheme);
    ShowIcon();
}

void ThemeButton::ChangeTheme(int indexTheme) {
    if (auto theme = ColorThemeFromNumber(indexTheme)) {
        ThemeState::ChangeTheme(*theme);
    }
}

void ThemeButton::ShowIcon() {
    auto* picture = image.Get();
    // An index outside the list leaves the present sprite: with two icons, -1 and 2 both stop
    // here.
    if (picture == nullptr || _currentIndexTheme < 0 ||
        _currentIndexTheme >= static_cast<int>(icon.size())) {
        return;
    }
    picture->sprite = icon[_currentIndexTheme];
}

}  // namespace talebound
