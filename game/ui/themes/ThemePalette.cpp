/*
 * Walks a node tree and restyles its images, graphics and gradients, mapping from the value each
 * widget was built with, not the one on screen, so that switching themes back and forth loses
 * nothing. For each widget a map keeps the built value and the one last shown; if the widget no
 * longer has the shown value, its present one becomes the built value. Entries of widgets that are
 * gone are dropped before each walk.
 */
#include "game/ui/themes/ThemePalette.h"

#include <cmath>

#include "engine/core/Node.h"
#include "engine/ui/Gradient.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/themes/ThemeChange.h"
#include "game/ui/themes/ThemeTokens.h"

namespace talebound {

namespace {

// The tolerance is half an 8-bit step, about 0.00196: 0.500 and 0.501 are the same, 0.500 and
// 0.504 are not. Rounding is thus not taken for a change made by code.
bool Same(const engine::Color& a, const engine::Color& b) {
    constexpr float Step = 0.5f / 255.0f;
    return std::fabs(a.r - b.r) < Step && std::fabs(a.g - b.g) < Step &&
           std::fabs(a.b - b.b) < Step && std::fabs(a.a - b.a) < Step;
}

bool Same(const std::pair<engine::Color, engine::Color>& a,
          const std::pair<engine::Color, engine::Color>& b) {
    return Same(a.first, b.first) && Same(a.second, b.second);
}

bool Same(const std::string& a, const std::string& b) {
    return a == b;
}

// The remembered entry of `widget`, started from `current` when the widget is new here or when
// code has changed the value since this palette last set it.
template <typename T, typename Map>
auto& Remember(Map& map, engine::Component& widget, const T& current) {
    // A new widget gets an empty entry here, whose handle cannot match. The handle test also
    // catches an address reused by another widget.
    auto& entry = map[&widget];
    if (entry.widget.Get() != &widget || !Same(entry.shown, current)) {
        entry.widget = engine::Handle<engine::Component>(&widget);
        entry.built = current;
    }
    // The caller must set `shown` after writing the widget, or the next pass would take the
    // palette's own change for a newly built value.
    return entry;
}

// A label on an accent button keeps its light text in both themes.
bool SitsOnAccent(const engine::Node& node) {
    const engine::Node* up = node.Parent();
    // Only the parent and grandparent are looked at (depth 0 and 1), and the nearest one with an
    // image decides.
    for (int depth = 0; depth < 2 && up != nullptr; ++depth, up = up->Parent()) {
        if (auto* image = up->GetComponent<engine::ui::Image>()) {
            return ThemeTokens::IsAccentSurface(image->sprite, image->color);
        }
    }
    return false;
}

}  // namespace

void ThemePalette::Apply(engine::Node& root, ColorTheme theme) {
    Forget();
    Visit(root, root, theme);
}

void ThemePalette::Visit(engine::Node& node, engine::Node& root, ColorTheme theme) {
    // The root is exempt because it carries the ThemeChange that asked for this pass; without that
    // test the walk would end at once.
    if (&node != &root && node.GetComponent<ThemeChange>() != nullptr) {
        return;
    }
    ApplyTo(node, theme);
    for (const auto& child : node.Children()) {
        Visit(*child, root, theme);
    }
}

void ThemePalette::ApplyTo(engine::Node& node, ColorTheme theme) {
    for (const auto& component : node.Components()) {
        if (auto* image = dynamic_cast<engine::ui::Image*>(component.get())) {
            auto& entry = Remember<std::string>(_sprites, *image, image->sprite);
            image->sprite = ThemeTokens::PaletteSprite(entry.built, theme).value_or(entry.built);
            entry.shown = image->sprite;
        }
        if (auto* graphic = dynamic_cast<engine::ui::Graphic*>(component.get())) {
            auto& entry = Remember<engine::Color>(_colors, *graphic, graphic->color);
            // The accent test reads the ancestor's present sprite and colour, which this pass has
            // already themed if the ancestor lies within the walk, since parents come before
            // children.
            bool keep = dynamic_cast<engine::ui::Text*>(graphic) != nullptr &&
                        ThemeTokens::IsTextOnAccent(entry.built) && SitsOnAccent(node);
            graphic->color =
                keep ? entry.built
                     : ThemeTokens::PaletteColor(entry.built, theme).value_or(entry.built);
            entry.shown = graphic->color;
        }
        if (auto* gradient = dynamic_cast<engine::ui::Gradient*>(component.get())) {
            std::pair<engine::Color, engine::Color> current{gradient->color1, gradient->color2};
            auto& entry = Remember(_gradients, *gradient, current);
            gradient->color1 =
                ThemeTokens::PaletteColor(entry.built.first, theme).value_or(entry.built.first);
            gradient->color2 =
                ThemeTokens::PaletteColor(entry.built.second, theme).value_or(entry.built.second);
            entry.shown = {gradient->color1, gradient->color2};
            gradient->Refresh();
        }
    }
}

void ThemePalette::Forget() {
    auto drop = [](auto& map) {
        // The key is only compared as an address, never dereferenced, because its widget may be
        // gone.
        std::erase_if(map, [](const auto& item) { return item.second.widget.Get() != item.first; });
    };
    drop(_colors);
    drop(_sprites);
    drop(_gradients);
}

}  // namespace talebound
