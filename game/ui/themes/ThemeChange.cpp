/*
 * Writes a theme's colours, gradients and sprites into bound widgets and keeps them in step while
 * the component is enabled. On enabling, pending bindings run first, then the current theme is
 * applied, then later changes are subscribed to. A changer skips the theme it applied last,
 * whereas the palette pass runs each time.
 */
#include "game/ui/themes/ThemeChange.h"

#include <algorithm>

#include "engine/core/Node.h"

#include "game/ui/themes/ThemeState.h"

namespace talebound {

void BaseThemeChanger::ChangeTheme(ColorTheme theme) {
    // The optional starts empty, so the first call gets through whatever the theme.
    if (_currentTheme == theme) {
        return;
    }
    OnChangeTheme(theme);
    // Recorded even when the theme had no data, so a widget added to the list afterwards waits for
    // a different theme.
    _currentTheme = theme;
}

void ColorChanger::OnChangeTheme(ColorTheme theme) {
    const engine::Color* color = colorThemes ? colorThemes->For(theme) : nullptr;
    if (color == nullptr) {
        return;
    }
    for (auto& image : imagesList) {
        if (auto* widget = image.Get()) {
            widget->color = *color;
        }
    }
}

void TextChanger::OnChangeTheme(ColorTheme theme) {
    const engine::Color* color = colorThemes ? colorThemes->For(theme) : nullptr;
    if (color == nullptr) {
        return;
    }
    for (auto& text : textsList) {
        if (auto* widget = text.Get()) {
            widget->color = *color;
        }
    }
}

void GradientChanger::OnChangeTheme(ColorTheme theme) {
    const GradientKeys* keys = gradientThemes ? gradientThemes->For(theme) : nullptr;
    // front() and back() need at least one key. A single key colours both ends alike; of three,
    // the middle one is not used.
    if (keys == nullptr || keys->empty()) {
        return;
    }
    for (auto& gradient : gradientsList) {
        if (auto* effect = gradient.Get()) {
            effect->color1 = keys->front();
            effect->color2 = keys->back();
            effect->Refresh();
        }
    }
}

void SpriteChanger::OnChangeTheme(ColorTheme theme) {
    const std::string* sprite = spriteThemes ? spriteThemes->For(theme) : nullptr;
    if (sprite == nullptr) {
        return;
    }
    for (auto& image : imagesList) {
        if (auto* widget = image.Get()) {
            widget->sprite = *sprite;
        }
    }
}

void ThemeChange::ChangeTheme(ColorTheme theme) {
    std::vector<BaseThemeChanger*> sequence;
    auto add = [&sequence](const auto& changers) {
        for (const auto& changer : changers) {
            BaseThemeChanger* base = changer.get();
            if (base != nullptr &&
                std::find(sequence.begin(), sequence.end(), base) == sequence.end()) {
                sequence.push_back(base);
            }
        }
    };
    add(colorChangers);
    add(textChangers);
    add(gradientChangers);
    add(spriteChangers);
    for (auto* changer : sequence) {
        changer->ChangeTheme(theme);
    }
    // Runs last, so it sees what the changers have just written and takes a changed value as newly
    // built.
    if (palette) {
        _palette.Apply(GetNode(), theme);
    }
}

void ThemeChange::BindOnFirstEnable(std::function<void(engine::Node& root)> bind) {
    _pendingBindings.push_back(std::move(bind));
}

void ThemeChange::OnEnable() {
    // Moved out before the loop, so each binding runs once and one added meanwhile waits for the
    // next enable instead of disturbing the iteration.
    auto pending = std::move(_pendingBindings);
    _pendingBindings.clear();
    for (auto& bind : pending) {
        bind(GetNode());
    }
    ChangeTheme(ThemeState::CurrentTheme());
    _themeChange = ThemeState::OnThemeChange().Subscribe([this](ColorTheme t) { ChangeTheme(t); });
}

void ThemeChange::OnDisable() {
    _themeChange = {};
}

}  // namespace talebound
