#pragma once

#include <optional>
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
};

}  // namespace talebound
