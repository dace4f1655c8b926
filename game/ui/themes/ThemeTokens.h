#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "game/ui/themes/ColorTheme.h"

namespace talebound {

// The game's theme data by name: the look's colour tokens (both columns), its gradients and its
// themed pictures, so that every screen takes them from one place. A colour may also be given
// inline as "#light/#dark".
struct ThemeTokens {
    static std::optional<ThemeColors> Colors(std::string_view name);
    static std::optional<ThemeGradient> Gradients(std::string_view name);
    static std::optional<ThemeSprites> Sprites(std::string_view name);

    // A colour a screen was built with, in `theme`: for a token's dark value (any opacity), the
    // theme's value of that token with the same opacity; the scrim by its own opacities;
    // nullopt for colours that are no token.
    static std::optional<engine::Color> PaletteColor(const engine::Color& built, ColorTheme theme);
    // A themed picture (its dark one) in `theme`; nullopt for pictures that are not themed.
    static std::optional<std::string> PaletteSprite(std::string_view built, ColorTheme theme);
    // Whether an image with this picture and colour is an accent surface (a primary button, a
    // badge), on which text stays light in both themes.
    static bool IsAccentSurface(std::string_view sprite, const engine::Color& color);
    // Whether a built text colour is the one that reads light on an accent surface.
    static bool IsTextOnAccent(const engine::Color& built);
};

}  // namespace talebound
