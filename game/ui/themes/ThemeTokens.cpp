/*
 * Looks up theme colours, gradients and pictures in constant tables that hold a light and a dark
 * value for each name. Lookups by name return both columns, so the caller can pick one later. The
 * palette functions go the other way: they take the dark value a screen was built with, find its
 * row and return the column of the theme asked for. Hex text is parsed again on each call, and
 * nothing here changes at run time, so calls need no order.
 */
#include "game/ui/themes/ThemeTokens.h"

#include <array>
#include <cmath>
#include <string>

namespace talebound {

namespace {

struct ColorToken {
    std::string_view name;
    std::string_view light;
    std::string_view dark;
};

// Every value must be one ParseColor accepts, as the lookups dereference its result unchecked.
// Keep the array size equal to the number of rows: a larger size would add rows of empty text that
// do not parse.
constexpr std::array<ColorToken, 13> ColorTable{{
    {"background", "#F6F3FA", "#15111F"},
    {"surface", "#FFFFFF", "#221C33"},
    {"raised", "#ECE6F5", "#2F2747"},
    {"text", "#1D1929", "#F3EFFF"},
    {"text-muted", "#5D5670", "#B3AAC7"},
    {"accent", "#6A3DDC", "#8B5CF6"},
    {"diamond", "#1596CC", "#4CCFFF"},
    {"card", "#D98D0F", "#F4B63E"},
    {"success", "#1E9E5A", "#3CCB7F"},
    {"danger", "#D43B37", "#F2605C"},
    {"scrim", "#00000066", "#00000099"},
    // Text on an accent button reads light in both themes.
    {"on-accent", "#FFFFFF", "#F3EFFF"},
    // Pictures drawn in their own colours.
    {"picture", "#FFFFFF", "#FFFFFF"},
}};

struct GradientToken {
    std::string_view name;
    std::array<std::string_view, 2> light;
    std::array<std::string_view, 2> dark;
};

// Both ends of a fade have the same RGB and differ only in opacity, so no other tint shows
// halfway. The values repeat the surface and background rows above and must change along with
// them.
constexpr std::array<GradientToken, 2> GradientTable{{
    // A header picture fading into the surface below it.
    {"surface-fade", {"#FFFFFF00", "#FFFFFF"}, {"#221C3300", "#221C33"}},
    {"background-fade", {"#F6F3FA00", "#F6F3FA"}, {"#15111F00", "#15111F"}},
}};

struct SpriteToken {
    std::string_view name;
    std::string_view light;
    std::string_view dark;
};

// The dark path is also the key of PaletteSprite, so it must stay unique in this column and equal
// to the path the screens are built with.
constexpr std::array<SpriteToken, 12> SpriteTable{{
    {"menu-background", "ui/themes/menu-background-light.svg", "ui/art/menu-background.svg"},
    {"dialog-panel", "ui/themes/dialog-panel-light.svg", "ui/art/dialog-panel.svg"},
    {"pill-raised", "ui/themes/pill-raised-light.svg", "ui/art/pill-raised.svg"},
    {"theme-icon", "ui/themes/theme-icon-light.svg", "ui/themes/theme-icon-dark.svg"},
    {"sheet-surface", "ui/themes/sheet-surface-light.svg", "ui/art/sheet-surface.svg"},
    {"panel-raised", "ui/themes/panel-raised-light.svg", "ui/art/panel-raised.svg"},
    {"bar-track", "ui/themes/bar-track-light.svg", "ui/art/bar-track.svg"},
    {"logo-background", "ui/themes/logo-background-light.svg", "ui/art/logo-background.svg"},
    {"icon-close", "ui/themes/icon-close-light.svg", "ui/art/icon-close.svg"},
    {"cell-available", "ui/themes/cell-available-light.svg", "ui/rewards/cell-available.svg"},
    {"cell-claimed", "ui/themes/cell-claimed-light.svg", "ui/rewards/cell-claimed.svg"},
    {"cell-later", "ui/themes/cell-later-light.svg", "ui/rewards/cell-later.svg"},
}};

// The pictures of accent surfaces.
constexpr std::array<std::string_view, 2> AccentSprites{"ui/art/pill-accent.svg",
                                                        "ui/art/pill-badge.svg"};

// Accepts "#RRGGBB" or "#RRGGBBAA" in either letter case and gives channels from 0 to 1; other
// lengths or characters give nullopt.
std::optional<engine::Color> ParseColor(std::string_view text) {
    if (text.size() != 7 && text.size() != 9) {
        return std::nullopt;
    }
    if (text.front() != '#') {
        return std::nullopt;
    }
    // Alpha starts at 255, so the six-digit form is opaque.
    std::array<int, 4> channels{0, 0, 0, 255};
    // i steps over digit pairs at i + 1 and i + 2, and i / 2 is the channel. Seven characters give
    // i = 0, 2, 4; nine also give 6, the alpha.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        int value = 0;
        for (size_t j = i + 1; j <= i + 2; ++j) {
            char c = text[j];
            int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
            if (digit < 0) {
                return std::nullopt;
            }
            // For "8B" this makes 8, then 8 * 16 + 11 = 139.
            value = value * 16 + digit;
        }
        channels[i / 2] = value;
    }
    return engine::Color{channels[0] / 255.0f, channels[1] / 255.0f, channels[2] / 255.0f,
                         channels[3] / 255.0f};
}

ThemeColors Pair(engine::Color light, engine::Color dark) {
    return ThemeColors{{{ColorTheme::Light, light}, {ColorTheme::Dark, dark}}};
}

// A token of the table by name; the names asked for are the table's own.
const ColorToken& Token(std::string_view name) {
    for (const auto& token : ColorTable) {
        if (token.name == name) {
            return token;
        }
    }
    // A name that is not in the table yields the background row, so a misspelt one shows only as a
    // wrong colour.
    return ColorTable.front();
}

// Compares within half of one 8-bit step, which absorbs float rounding yet keeps 139 and 140
// apart. Opacity is ignored, so callers match a token at any alpha.
bool SameRgb(const engine::Color& a, const engine::Color& b) {
    constexpr float Step = 0.5f / 255.0f;
    return std::fabs(a.r - b.r) < Step && std::fabs(a.g - b.g) < Step &&
           std::fabs(a.b - b.b) < Step;
}

// Black alone is not enough: the alpha must be that of the dark scrim, 0x99, or 153 / 255 = 0.6.
bool IsScrim(const engine::Color& c) {
    constexpr float Step = 0.5f / 255.0f;
    return c.r < Step && c.g < Step && c.b < Step && std::fabs(c.a - 0x99 / 255.0f) < Step;
}

}  // namespace

std::optional<engine::Color> ThemeTokens::PaletteColor(const engine::Color& built,
                                                       ColorTheme theme) {
    // Handled before the loop because the scrim's opacity belongs to the theme: built at 0.6, it
    // comes back at 0x66 / 255 = 0.4 in Light, while other tokens keep the opacity they were built
    // with.
    if (IsScrim(built)) {
        return *ParseColor(theme == ColorTheme::Light ? Token("scrim").light : Token("scrim").dark);
    }
    for (const auto& token : ColorTable) {
        // Black, white and the light text on accent are no palette colours: they read the same
        // in both themes.
        if (token.name == "scrim" || token.name == "on-accent" || token.name == "picture") {
            continue;
        }
        engine::Color dark = *ParseColor(token.dark);
        // Only the dark column is compared, so pass the colour as built, not one already
        // converted: #8B5CF6 becomes #6A3DDC in Light, but #6A3DDC itself matches no row.
        if (!SameRgb(dark, built)) {
            continue;
        }
        engine::Color shown = *ParseColor(theme == ColorTheme::Light ? token.light : token.dark);
        shown.a = built.a;
        return shown;
    }
    return std::nullopt;
}

std::optional<std::string> ThemeTokens::PaletteSprite(std::string_view built, ColorTheme theme) {
    for (const auto& token : SpriteTable) {
        if (token.dark == built) {
            return std::string(theme == ColorTheme::Light ? token.light : token.dark);
        }
    }
    return std::nullopt;
}

// A listed picture decides at once, whatever its colour. Otherwise either accent value counts, so
// the answer stays the same after the image has been recoloured for Light.
bool ThemeTokens::IsAccentSurface(std::string_view sprite, const engine::Color& color) {
    for (auto accent : AccentSprites) {
        if (accent == sprite) {
            return true;
        }
    }
    const auto& accent = Token("accent");
    return SameRgb(color, *ParseColor(accent.dark)) || SameRgb(color, *ParseColor(accent.light));
}

bool ThemeTokens::IsTextOnAccent(const engine::Color& built) {
    return SameRgb(built, *ParseColor(Token("text").dark)) ||
           SameRgb(built, *ParseColor(Token("on-accent").light));
}

std::optional<ThemeColors> ThemeTokens::Colors(std::string_view name) {
    for (const auto& token : ColorTable) {
        if (token.name == name) {
            return Pair(*ParseColor(token.light), *ParseColor(token.dark));
        }
    }
    // Not a token name, so try the inline form, split at the first slash: "#1D1929/#F3EFFF" gives
    // both columns. Each half must be hex, not a token name, and one bad half rejects the whole.
    auto slash = name.find('/');
    if (slash == std::string_view::npos) {
        return std::nullopt;
    }
    auto light = ParseColor(name.substr(0, slash));
    auto dark = ParseColor(name.substr(slash + 1));
    if (!light || !dark) {
        return std::nullopt;
    }
    return Pair(*light, *dark);
}

std::optional<ThemeGradient> ThemeTokens::Gradients(std::string_view name) {
    for (const auto& token : GradientTable) {
        if (token.name == name) {
            GradientKeys light{*ParseColor(token.light[0]), *ParseColor(token.light[1])};
            GradientKeys dark{*ParseColor(token.dark[0]), *ParseColor(token.dark[1])};
            return ThemeGradient{{{ColorTheme::Light, light}, {ColorTheme::Dark, dark}}};
        }
    }
    return std::nullopt;
}

std::optional<ThemeSprites> ThemeTokens::Sprites(std::string_view name) {
    for (const auto& token : SpriteTable) {
        if (token.name == name) {
            return ThemeSprites{{{ColorTheme::Light, std::string(token.light)},
                                 {ColorTheme::Dark, std::string(token.dark)}}};
        }
    }
    return std::nullopt;
}

}  // namespace talebound
