#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace talebound {

// Stored under "theme" as its number.
enum class ColorTheme { Light = 0, Dark = 1 };

// One theme's value of a themed colour, gradient or picture.
template <typename T>
struct ThemeInfo {
    ColorTheme Theme = ColorTheme::Light;
    T Data{};
};

// A themed value: per theme, what to show. A list may hold several entries for one theme; the
// first one counts.
template <typename T>
struct ThemeData {
    std::vector<ThemeInfo<T>> entries;

    const T* For(ColorTheme theme) const {
        for (const auto& entry : entries) {
            if (entry.Theme == theme) {
                return &entry.Data;
            }
        }
        return nullptr;
    }
};

// The colour keys of a gradient, first to last.
using GradientKeys = std::vector<engine::Color>;

using ThemeColors = ThemeData<engine::Color>;
using ThemeGradient = ThemeData<GradientKeys>;
// Pictures are paths under the content root.
using ThemeSprites = ThemeData<std::string>;

}  // namespace talebound
