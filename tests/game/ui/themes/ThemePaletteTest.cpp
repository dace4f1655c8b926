/*
 * Covers palette theming, where a screen is built in its dark colours and values known to the
 * palette are replaced by their light counterparts. The first test asks ThemeTokens directly,
 * value by value. The fixture's tests load a small prefab whose root ThemeChange has the palette
 * switched on, then change ThemeState and read the colours and sprites back from the widgets.
 * ThemeState outlives a single test, so the fixture resets it before and after.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Node.h"
#include "engine/ui/Gradient.h"
#include "engine/ui/Image.h"
#include "engine/ui/PrefabLoader.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/ui/themes/ThemeChange.h"
#include "game/ui/themes/ThemePrefabTypes.h"
#include "game/ui/themes/ThemeState.h"
#include "game/ui/themes/ThemeTokens.h"
#include "tests/support/EngineHarness.h"

namespace themes_test {
namespace {

using talebound::ColorTheme;
using talebound::ThemeState;
using talebound::ThemeTokens;

// Reads #RRGGBB or #RRGGBBAA. Nine characters, counting the #, mean that alpha is given at
// position 7; otherwise the colour is opaque. For "#6A3DDC59" alpha is 0x59 = 89, and 89 / 255 is
// about 0.35.
engine::Color Hex(const char* text) {
    auto channel = [text](int at) {
        return static_cast<float>(std::stoi(std::string(text + at, 2), nullptr, 16)) / 255.0f;
    };
    float alpha = std::string(text).size() == 9 ? channel(7) : 1.0f;
    return {channel(1), channel(3), channel(5), alpha};
}

// The tolerance is 0.6 of one 8-bit step: rounding by half a step is accepted, a neighbouring
// channel value is not.
bool Same(engine::Color a, engine::Color b) {
    constexpr float Step = 0.6f / 255.0f;
    return std::abs(a.r - b.r) < Step && std::abs(a.g - b.g) < Step && std::abs(a.b - b.b) < Step &&
           std::abs(a.a - b.a) < Step;
}

// Prints channels as 0 to 255 for failure messages; #F6F3FA shows as 246,243,250,255.
std::string Show(engine::Color c) {
    return std::to_string(std::lround(c.r * 255)) + "," + std::to_string(std::lround(c.g * 255)) +
           "," + std::to_string(std::lround(c.b * 255)) + "," +
           std::to_string(std::lround(c.a * 255));
}

TEST(ThemePaletteColours, ATokensDarkValueShowsAsTheLightValueWithItsOwnOpacity) {
    struct Case {
        const char* built;
        const char* light;  // nullptr: no palette colour
    };
    // The opacity is normally carried over, as with 99 on the raised colour. The scrim is the
    // exception: 0x99 is 60% in the dark theme and 0x66 is 40% in the light one. White is the
    // light value of surface, yet it has no match as a built colour, because the look-up starts
    // from the dark values.
    const Case cases[] = {
        {"#15111F", "#F6F3FA"},      // background
        {"#221C33", "#FFFFFF"},      // surface
        {"#2F274799", "#ECE6F599"},  // raised at 60%
        {"#F3EFFF", "#1D1929"},      // text
        {"#B3AAC7", "#5D5670"},      // text-muted
        {"#8B5CF659", "#6A3DDC59"},  // accent at 35%
        {"#4CCFFF", "#1596CC"},      // diamond
        {"#F4B63E", "#D98D0F"},      // card
        {"#F2605C", "#D43B37"},      // danger
        {"#00000099", "#00000066"},  // the scrim by its own opacities
        {"#FFFFFF", nullptr},        // pictures in their own colours
        {"#00000000", nullptr},      // an invisible hit area
        {"#123456", nullptr},
    };
    for (const auto& c : cases) {
        auto light = ThemeTokens::PaletteColor(Hex(c.built), ColorTheme::Light);
        auto dark = ThemeTokens::PaletteColor(Hex(c.built), ColorTheme::Dark);
        if (c.light == nullptr) {
            // No match gives an empty result in both themes, which differs from returning the
            // colour unchanged.
            EXPECT_FALSE(light.has_value()) << c.built;
            EXPECT_FALSE(dark.has_value()) << c.built;
            continue;
        }
        // Fatal, because the next line dereferences the value.
        ASSERT_TRUE(light.has_value()) << c.built;
        EXPECT_TRUE(Same(*light, Hex(c.light))) << c.built << " → " << Show(*light);
        ASSERT_TRUE(dark.has_value()) << c.built;
        EXPECT_TRUE(Same(*dark, Hex(c.built))) << c.built << " → " << Show(*dark);
    }
    // Sprites follow the same rule as colours: a light counterpart where there is one, the built
    // path in the dark theme, and an empty result for a picture the palette doesn't know.
    EXPECT_EQ(ThemeTokens::PaletteSprite("ui/art/dialog-panel.svg", ColorTheme::Light),
              "ui/themes/dialog-panel-light.svg");
    EXPECT_EQ(ThemeTokens::PaletteSprite("ui/art/dialog-panel.svg", ColorTheme::Dark),
              "ui/art/dialog-panel.svg");
    EXPECT_FALSE(ThemeTokens::PaletteSprite("ui/art/logo-mark.svg", ColorTheme::Light));
}

// A screen built in the dark column with a palette, under the real prefab loader.
class ThemePaletteTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        harness.InstallStandardServices();
        engine::ui::UiSystem::Install(engine());
        talebound::RegisterThemePrefabTypes(engine::ui::PrefabLoader::Of(engine()));
        ThemeState::Reset();
        // Reset leaves the light theme, so the dark one is chosen here and a built screen first
        // shows the prefab's own values. Changing the theme also stores it, so the services are
        // installed before this.
        ThemeState::ChangeTheme(ColorTheme::Dark);
    }
    void TearDown() override { ThemeState::Reset(); }

    // The root's palette covers the nodes below it, with two special cases: Label sits on an
    // accent button, and Own carries a ThemeChange without a palette.
    engine::Node& Build() {
        constexpr const char* Prefab = R"({
          "name": "Screen",
          "components": [{"type": "Image", "color": "#00000099"},
                         {"type": "ThemeChange", "palette": true}],
          "children": [
            {"name": "Card", "components": [{"type": "Image", "sprite": "ui/art/dialog-panel.svg"}],
             "children": [
               {"name": "Title", "components": [{"type": "Text", "color": "#F3EFFF"}]},
               {"name": "Fade", "components": [{"type": "Image"},
                 {"type": "Gradient", "color1": "#221C3300", "color2": "#221C33"}]},
               {"name": "Play", "components": [{"type": "Image", "sprite": "ui/art/pill-accent.svg"}],
                "children": [{"name": "Label", "components": [{"type": "Text", "color": "#F3EFFF"}]}]},
               {"name": "Own", "components": [{"type": "Image", "color": "#221C33"},
                 {"type": "ThemeChange"}]}]}]})";
        auto& canvas = engine().CreateRoot("Canvas");
        auto built =
            engine::ui::PrefabLoader::Of(engine()).InstantiateText(Prefab, "Screen.json", canvas);
        // EXPECT and not ASSERT, since a fatal assertion needs a function that returns void.
        EXPECT_TRUE(built.Ok()) << built.Message();
        return **built;
    }
    // An empty path means the screen itself. Image and Text are both read through Graphic, so the
    // path must lead to a node that has one.
    static engine::Color ColorAt(engine::Node& screen, const char* path) {
        engine::Node* node = path[0] == '\0' ? &screen : screen.Find(path);
        return node->GetComponent<engine::ui::Graphic>()->color;
    }
};

TEST_F(ThemePaletteTest, EveryThemedValueFollowsTheThemeAndComesBack) {
    engine::Node& screen = Build();
    auto* card = screen.Find("Card")->GetComponent<engine::ui::Image>();
    auto* fade = screen.Find("Card/Fade")->GetComponent<engine::ui::Gradient>();
    EXPECT_EQ(card->sprite, "ui/art/dialog-panel.svg");

    ThemeState::ChangeTheme(ColorTheme::Light);
    EXPECT_TRUE(Same(ColorAt(screen, ""), Hex("#00000066")));
    EXPECT_EQ(card->sprite, "ui/themes/dialog-panel-light.svg");
    EXPECT_TRUE(Same(ColorAt(screen, "Card/Title"), Hex("#1D1929")));
    // color1 is surface with zero opacity: its red, green and blue still change to white while
    // alpha stays 0.
    EXPECT_TRUE(Same(fade->color1, Hex("#FFFFFF00")) && Same(fade->color2, Hex("#FFFFFF")));
    // The label of an accent button stays light; a node with its own ThemeChange is its own.
    EXPECT_TRUE(Same(ColorAt(screen, "Card/Play/Label"), Hex("#F3EFFF")));
    // With the palette applied, this surface colour would have turned white.
    EXPECT_TRUE(Same(ColorAt(screen, "Card/Own"), Hex("#221C33")));

    // Going back must restore the built values, including the scrim's 60% opacity.
    ThemeState::ChangeTheme(ColorTheme::Dark);
    EXPECT_TRUE(Same(ColorAt(screen, ""), Hex("#00000099")));
    EXPECT_EQ(card->sprite, "ui/art/dialog-panel.svg");
    EXPECT_TRUE(Same(ColorAt(screen, "Card/Title"), Hex("#F3EFFF")));
    EXPECT_TRUE(Same(fade->color2, Hex("#221C33")));
}

TEST_F(ThemePaletteTest, WidgetsAddedOrRecolouredByCodeAreTakenAsBuiltOnTheNextActivation) {
    // The screen is built while the light theme is already on, so its dark values are replaced
    // without a theme change.
    ThemeState::ChangeTheme(ColorTheme::Light);
    engine::Node& screen = Build();
    EXPECT_TRUE(Same(ColorAt(screen, "Card/Title"), Hex("#1D1929")));

    // The palette takes widgets as built when the screen is activated, so the edits are made while
    // it is off.
    screen.SetActive(false);
    // Code paints the title in the dark column's danger colour and adds a muted caption.
    screen.Find("Card/Title")->GetComponent<engine::ui::Text>()->color = Hex("#F2605C");
    auto& caption = screen.Find("Card")->AddChild("Caption");
    caption.AddComponent<engine::ui::Text>().color = Hex("#B3AAC7");
    screen.SetActive(true);
    // The light danger colour appears, so the palette started from the new colour and not from the
    // title's earlier one.
    EXPECT_TRUE(Same(ColorAt(screen, "Card/Title"), Hex("#D43B37")));
    EXPECT_TRUE(Same(ColorAt(screen, "Card/Caption"), Hex("#5D5670")));

    // The dark theme now brings back the colour set by code, not the #F3EFFF written in the
    // prefab.
    ThemeState::ChangeTheme(ColorTheme::Dark);
    EXPECT_TRUE(Same(ColorAt(screen, "Card/Title"), Hex("#F2605C")));
    EXPECT_TRUE(Same(ColorAt(screen, "Card/Caption"), Hex("#B3AAC7")));
}

}  // namespace
}  // namespace themes_test
