#pragma once

#include <string>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/ui/themes/ColorTheme.h"

namespace engine {
class Node;
}

namespace talebound {

// Shows every widget under a root in the current theme by the look's tokens: a screen is built
// with the dark column's colours, pictures and gradients, and each value that is a token's dark
// value is shown as the theme's value of that token (a token colour keeps its own opacity).
// Values that are no token (pictures in their own colours, say) stay as built. Each widget is
// remembered with the value it was built with; a value that code has set since the last pass
// counts as newly built. A node with its own ThemeChange is left to it, with everything under it.
class ThemePalette {
public:
    void Apply(engine::Node& root, ColorTheme theme);
    // How many widgets are remembered (for tests).
    size_t RememberedCount() const { return _colors.size() + _sprites.size() + _gradients.size(); }

private:
    template <typename T>
    struct Remembered {
        engine::Handle<engine::Component> widget;
        T built{};
        T shown{};
    };

    void Visit(engine::Node& node, engine::Node& root, ColorTheme theme);
    void ApplyTo(engine::Node& node, ColorTheme theme);
    void Forget();

    std::unordered_map<const engine::Component*, Remembered<engine::Color>> _colors;
    std::unordered_map<const engine::Component*, Remembered<std::string>> _sprites;
    std::unordered_map<const engine::Component*,
                       Remembered<std::pair<engine::Color, engine::Color>>>
        _gradients;
};

}  // namespace talebound
