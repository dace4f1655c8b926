#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/Gradient.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/themes/ColorTheme.h"
#include "game/ui/themes/ThemePalette.h"

namespace talebound {

// One themed value applied to a set of widgets. It remembers the theme it last applied and skips
// that theme, so a screen that comes back catches up without redoing what it shows.
class BaseThemeChanger {
public:
    virtual ~BaseThemeChanger() = default;
    // Applies `theme` unless it is the one last applied; records it whatever was found to do.
    void ChangeTheme(ColorTheme theme);
    std::optional<ColorTheme> CurrentTheme() const { return _currentTheme; }

protected:
    virtual void OnChangeTheme(ColorTheme theme) = 0;

private:
    std::optional<ColorTheme> _currentTheme;
};

class ColorChanger final : public BaseThemeChanger {
public:
    std::optional<ThemeColors> colorThemes;
    std::vector<engine::Handle<engine::ui::Image>> imagesList;

protected:
    void OnChangeTheme(ColorTheme theme) override;
};

class TextChanger final : public BaseThemeChanger {
public:
    std::optional<ThemeColors> colorThemes;
    std::vector<engine::Handle<engine::ui::Text>> textsList;

protected:
    void OnChangeTheme(ColorTheme theme) override;
};

// Gives each effect the gradient's first and last colour keys.
class GradientChanger final : public BaseThemeChanger {
public:
    std::optional<ThemeGradient> gradientThemes;
    std::vector<engine::Handle<engine::ui::Gradient>> gradientsList;

protected:
    void OnChangeTheme(ColorTheme theme) override;
};

class SpriteChanger final : public BaseThemeChanger {
public:
    std::optional<ThemeSprites> spriteThemes;
    std::vector<engine::Handle<engine::ui::Image>> imagesList;

protected:
    void OnChangeTheme(ColorTheme theme) override;
};

// Keeps a screen's themed widgets in the current theme: on activation it applies the current
// theme, then follows every change until it is deactivated.
class ThemeChange final : public engine::Component {
public:
    std::vector<std::shared_ptr<ColorChanger>> colorChangers;
    std::vector<std::shared_ptr<TextChanger>> textChangers;
    std::vector<std::shared_ptr<GradientChanger>> gradientChangers;
    std::vector<std::shared_ptr<SpriteChanger>> spriteChangers;
    // Also shows everything under this node by the look's tokens (see ThemePalette), on every
    // activation and every change of theme.
    bool palette = false;

    // Colours, then texts, gradients and pictures, each in list order; a changer listed twice is
    // applied at its first place only. Then the palette, when on.
    void ChangeTheme(ColorTheme theme);
    // Work that finds the changers' widgets under this node, done once before the first apply
    // (prefabs name widgets by path).
    void BindOnFirstEnable(std::function<void(engine::Node& root)> bind);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Subscription _themeChange;
    std::vector<std::function<void(engine::Node&)>> _pendingBindings;
    ThemePalette _palette;
};

}  // namespace talebound
