/*
 * Covers the theme state and the widgets built on it: the changers of a ThemeChange, the option
 * switcher, the theme button, the animated switch, the theme label and themed prefabs. Tests
 * usually build a node while it is inactive, fill in its components, activate it, and then change
 * the theme or click and read the widgets. Two pieces of state matter: ThemeState holds the
 * current theme and announces changes, while the "theme" preference stores its number, 0 for light
 * and 1 for dark. The button and the switch go by the stored number, so some tests write it
 * directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/PrefabLoader.h"
#include "engine/ui/UiSystem.h"
#include "game/ui/themes/MultiSwitch.h"
#include "game/ui/themes/Switch.h"
#include "game/ui/themes/ThemeButton.h"
#include "game/ui/themes/ThemeChange.h"
#include "game/ui/themes/ThemeLabelLocalized.h"
#include "game/ui/themes/ThemePrefabTypes.h"
#include "game/ui/themes/ThemeState.h"
#include "game/ui/themes/ThemeTokens.h"
#include "tests/support/EngineHarness.h"

namespace themes_test {
namespace {

using talebound::ColorTheme;
using talebound::ThemeState;

// Each differs from the others by a whole channel, so a mix-up can't pass within the tolerance.
const engine::Color Red{1, 0, 0, 1};
const engine::Color Green{0, 1, 0, 1};
const engine::Color Blue{0, 0, 1, 1};

// The tolerance of 0.001 absorbs float error yet stays below one 8-bit step, which is about 0.004.
bool Same(engine::Color a, engine::Color b) {
    return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f &&
           std::abs(a.b - b.b) < 1e-3f && std::abs(a.a - b.a) < 1e-3f;
}

// Counts what it is asked to apply.
class CountingChanger final : public talebound::BaseThemeChanger {
public:
    std::vector<ColorTheme> applied;

protected:
    // Reached through the base's ChangeTheme, so the list holds just the calls that got past its
    // check for the theme already shown.
    void OnChangeTheme(ColorTheme theme) override { applied.push_back(theme); }
};

class ThemesTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        harness.InstallStandardServices();
        // The state outlives a test, so it is put back to light here. Subscribing afterwards keeps
        // the reset itself out of the count.
        ThemeState::Reset();
        changes = ThemeState::OnThemeChange().Subscribe([this](ColorTheme) { ++raised; });
    }
    void TearDown() override { ThemeState::Reset(); }

    engine::PreferenceStore& Prefs() { return engine().Service<engine::PreferenceStore>(); }
    // Components often need their fields before activation. An inactive node lets a test add and
    // fill them first and activate them complete.
    engine::Node& Inactive(const char* name) {
        auto& node = engine().CreateRoot(name);
        node.SetActive(false);
        return node;
    }

    int raised = 0;
    // Held in a member so the counting goes on for the whole test.
    engine::Subscription changes;
};

TEST_F(ThemesTest, ChangingToTheCurrentThemeNeitherStoresNorAnnounces) {
    // Light is already current after the reset, so this changes nothing and no key is written.
    ThemeState::ChangeTheme(ColorTheme::Light);
    EXPECT_EQ(raised, 0);
    EXPECT_FALSE(Prefs().HasKey("theme"));

    ThemeState::ChangeTheme(ColorTheme::Dark);
    ASSERT_TRUE(Prefs().SetInt("theme", 7).Ok());  // shows whether a second change writes
    ThemeState::ChangeTheme(ColorTheme::Dark);
    EXPECT_EQ(raised, 1);
    // A second write would have replaced the marker 7 with 1.
    EXPECT_EQ(Prefs().GetInt("theme", -1), 7);
    EXPECT_EQ(ThemeState::CurrentTheme(), ColorTheme::Dark);
    ThemeState::ChangeTheme(ColorTheme::Light);
    // A real change does write again: light is stored as 0.
    EXPECT_EQ(Prefs().GetInt("theme", -1), 0);
}

TEST_F(ThemesTest, AScreenAppliesTheCurrentThemeOnActivationAndCatchesUpAfterward) {
    ThemeState::ChangeTheme(ColorTheme::Dark);
    auto& node = Inactive("Screen");
    auto& image = node.AddComponent<engine::ui::Image>();
    auto& text = node.AddComponent<engine::ui::Text>();
    auto& gradient = node.AddComponent<engine::ui::Gradient>();
    auto& theme = node.AddComponent<talebound::ThemeChange>();
    // A changer pairs values per theme with the widgets they go to. The node is still off, so none
    // of this is applied until it is activated.
    auto colors = std::make_shared<talebound::ColorChanger>();
    // Two dark entries: the first counts.
    colors->colorThemes = talebound::ThemeColors{
        {{ColorTheme::Dark, Red}, {ColorTheme::Light, Green}, {ColorTheme::Dark, Blue}}};
    // The empty handle must be skipped without stopping the work on the image before it.
    colors->imagesList = {&image, engine::Handle<engine::ui::Image>()};  // a missing widget
    auto texts = std::make_shared<talebound::TextChanger>();
    texts->colorThemes = talebound::ThemeColors{{{ColorTheme::Light, Blue}}};  // no dark entry
    texts->textsList = {&text};
    auto gradients = std::make_shared<talebound::GradientChanger>();
    // The dark entry has three keys and the widget two colours: the first key goes to color1 and
    // the last to color2, so Green in the middle is not shown.
    gradients->gradientThemes = talebound::ThemeGradient{
        {{ColorTheme::Dark, {Red, Green, Blue}}, {ColorTheme::Light, {Green, Red}}}};
    gradients->gradientsList = {&gradient};
    theme.colorChangers = {colors};
    theme.textChangers = {texts};
    theme.gradientChangers = {gradients};
    // Set by hand so that a text left alone can be told from one that was painted: the dark theme
    // has no entry for it.
    text.color = Red;

    node.SetActive(true);
    EXPECT_TRUE(Same(image.color, Red));
    EXPECT_TRUE(Same(text.color, Red)) << "a theme without an entry leaves the widget as it is";
    EXPECT_EQ(texts->CurrentTheme(), ColorTheme::Dark) << "and is still recorded as applied";
    EXPECT_TRUE(Same(gradient.color1, Red));
    EXPECT_TRUE(Same(gradient.color2, Blue)) << "the last key, not the second";

    ThemeState::ChangeTheme(ColorTheme::Light);
    EXPECT_TRUE(Same(image.color, Green));
    // The light theme does have an entry for the text, so it is painted now, having been skipped
    // before.
    EXPECT_TRUE(Same(text.color, Blue));
    EXPECT_TRUE(Same(gradient.color1, Green));
    EXPECT_TRUE(Same(gradient.color2, Red));

    // Changes while inactive are applied once on activation.
    node.SetActive(false);
    ThemeState::ChangeTheme(ColorTheme::Dark);
    EXPECT_TRUE(Same(image.color, Green)) << "an inactive screen does not follow";
    node.SetActive(true);
    EXPECT_TRUE(Same(image.color, Red));
}

TEST_F(ThemesTest, AChangerSkipsTheThemeItShowsAndARepeatedChangerIsAppliedOnce) {
    auto& node = Inactive("Screen");
    auto* theme = &node.AddComponent<talebound::ThemeChange>();
    node.SetActive(true);

    CountingChanger counting;
    // The first Dark is applied because a new changer shows no theme yet, the second is skipped,
    // and Light is applied: two entries from three calls.
    counting.ChangeTheme(ColorTheme::Dark);
    counting.ChangeTheme(ColorTheme::Dark);
    counting.ChangeTheme(ColorTheme::Light);
    EXPECT_EQ(counting.applied, (std::vector<ColorTheme>{ColorTheme::Dark, ColorTheme::Light}));

    // The order: colours, texts, gradients, pictures; the same changer twice is applied once.
    auto sprite = std::make_shared<talebound::SpriteChanger>();
    auto& pictureNode = engine().CreateRoot("Picture");
    auto& picture = pictureNode.AddComponent<engine::ui::Image>();
    sprite->spriteThemes = talebound::ThemeSprites{{{ColorTheme::Dark, "dark.svg"}}};
    sprite->imagesList = {&picture, &picture};
    // Both entries are one object, so the second finds Dark already recorded as its current theme.
    theme->spriteChangers = {sprite, sprite};
    // Called on the component itself; ThemeState stays light, so the sprite can only come from
    // this call.
    theme->ChangeTheme(ColorTheme::Dark);
    EXPECT_EQ(picture.sprite, "dark.svg");
    EXPECT_EQ(sprite->CurrentTheme(), ColorTheme::Dark);
}

TEST_F(ThemesTest, TheOptionSwitcherWrapsBothWaysAndReportsTheIndex) {
    ASSERT_TRUE(Prefs().SetInt("choice", 2).Ok());
    auto& node = Inactive("Switcher");
    auto& label = node.AddComponent<engine::ui::Text>();
    auto& switcher = node.AddComponent<talebound::MultiSwitch>();
    switcher.options = {"A", "B", "C"};
    switcher.text = &label;
    node.SetActive(true);
    std::vector<int> reported;
    // Subscribed before Init, so the list below also proves that Init reports nothing.
    auto sub = switcher.OnClick.Subscribe([&](int i) { reported.push_back(i); });

    // Init reads its starting index from the preference: 2 is "C". Right then wraps 2 to 0, left
    // wraps 0 to 2, and another left gives 1, which makes the reports 0, 2, 1.
    switcher.Init("choice");
    EXPECT_EQ(label.GetText(), "C");
    switcher.RightClick();
    EXPECT_EQ(label.GetText(), "A");
    switcher.LeftClick();
    EXPECT_EQ(label.GetText(), "C");
    switcher.LeftClick();
    EXPECT_EQ(label.GetText(), "B");
    EXPECT_EQ(reported, (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(Prefs().GetInt("choice", -1), 2) << "the switcher never stores the choice";

    // A key that was never stored starts at 0, and the index 1 left from the clicks is not kept.
    switcher.Init("absent");
    EXPECT_EQ(switcher.CurrentIndex(), 0);
}

TEST_F(ThemesTest, TheThemeButtonTogglesTheStoredThemeAndShowsItsIcon) {
    auto& node = Inactive("ThemeButton");
    auto& image = node.AddComponent<engine::ui::Image>();
    auto& button = node.AddComponent<talebound::ThemeButton>();
    button.image = &image;
    // The light icon comes first and the dark one second, in the order of the theme numbers.
    button.icon = {"light.svg", "dark.svg"};
    node.SetActive(true);
    // No theme has been stored yet, which counts as light.
    button.Init();
    EXPECT_EQ(image.sprite, "light.svg");

    button.ButtonClick();
    EXPECT_EQ(Prefs().GetInt("theme", -1), 1);
    EXPECT_EQ(ThemeState::CurrentTheme(), ColorTheme::Dark);
    EXPECT_EQ(image.sprite, "dark.svg");
    button.ButtonClick();
    EXPECT_EQ(ThemeState::CurrentTheme(), ColorTheme::Light);
    EXPECT_EQ(image.sprite, "light.svg");

    // The toggle goes by the stored number. 5 is neither light nor dark, so the click changes
    // neither the preference nor the current theme.
    ASSERT_TRUE(Prefs().SetInt("theme", 5).Ok());
    button.ButtonClick();
    EXPECT_EQ(Prefs().GetInt("theme", -1), 5) << "a number that names no theme stays";
    EXPECT_EQ(ThemeState::CurrentTheme(), ColorTheme::Light);
}

TEST_F(ThemesTest, TheSwitchAnimatesToTheStateAndTheActiveColourOfTheStoredTheme) {
    auto& node = Inactive("Switch");
    auto& body = node.AddComponent<engine::ui::Image>();
    auto& knob = node.AddChild("Knob");
    auto& on = node.AddChild("On");
    auto& off = node.AddChild("Off");
    // The knob takes its two targets from these nodes: x = 40 when on and -40 when off.
    on.Rect().anchoredPosition = {40, 0};
    off.Rect().anchoredPosition = {-40, 0};
    auto& toggle = node.AddComponent<talebound::Switch>();
    toggle.body = &body;
    toggle.switcherRound = &knob;
    toggle.rightPosition = &on;
    toggle.leftPosition = &off;
    toggle.activeColorLight = Red;
    toggle.activeColorDark = Green;
    toggle.inactiveColor = Blue;
    node.SetActive(true);
    std::vector<bool> reported;
    auto sub = toggle.OnChangeValue.Subscribe([&](bool v) { reported.push_back(v); });

    // Init puts the knob and the colour in place at once, with no frames run. With no theme
    // stored, the light active colour is used.
    toggle.Init(true);
    EXPECT_TRUE(Same(body.color, Red));
    EXPECT_EQ(knob.Rect().anchoredPosition.x, 40);
    EXPECT_TRUE(reported.empty()) << "Init raises nothing";

    toggle.Toggle();
    // Half a second is enough for the movement to end. The report comes from the toggle, and the
    // off state has one colour for both themes.
    Advance(0.5);
    EXPECT_EQ(reported, (std::vector<bool>{false}));
    EXPECT_TRUE(Same(body.color, Blue));
    EXPECT_FLOAT_EQ(knob.Rect().anchoredPosition.x, -40);

    // Written straight to the preference, so ThemeState remains light; the green below shows that
    // the switch goes by the stored number.
    ASSERT_TRUE(Prefs().SetInt("theme", 1).Ok());
    toggle.Toggle();
    // Stops partway, when the knob must be strictly between its two ends.
    Advance(0.05);
    EXPECT_GT(knob.Rect().anchoredPosition.x, -40) << "the knob moves over time";
    EXPECT_LT(knob.Rect().anchoredPosition.x, 40);
    Advance(0.5);
    EXPECT_EQ(reported, (std::vector<bool>{false, true}));
    EXPECT_TRUE(Same(body.color, Green)) << "the dark theme's active colour";
    EXPECT_FLOAT_EQ(knob.Rect().anchoredPosition.x, 40);

    ASSERT_TRUE(Prefs().SetInt("theme", 0).Ok());
    // Picks up the stored theme again without toggling: the switch stays on and its colour moves
    // from green to red.
    toggle.ChangeBodyColor();
    Advance(0.5);
    EXPECT_TRUE(Same(body.color, Red));
}

TEST_F(ThemesTest, TheThemeLabelNamesTheThemeWithoutALocalisationManager) {
    auto& node = Inactive("ThemeLabel");
    auto& label = node.AddComponent<engine::ui::Text>();
    auto& switcher = node.AddComponent<talebound::MultiSwitch>();
    // What matters is that there are two options, so a click can move from index 0 to 1. The
    // switcher is given no text widget; the words come from the theme label.
    switcher.options = {"", ""};
    auto& themeLabel = node.AddComponent<talebound::ThemeLabelLocalized>();
    themeLabel.valueText = &label;
    node.SetActive(true);
    // No localisation manager is created in this test, so the label falls back to its English
    // names.
    EXPECT_EQ(label.GetText(), "Light");
    switcher.RightClick();
    EXPECT_EQ(label.GetText(), "Dark");
    // Called directly with an index, as opposed to through a click on the switcher.
    themeLabel.OnThemeIndexChanged(0);
    EXPECT_EQ(label.GetText(), "Light");
}

TEST_F(ThemesTest, APrefabNamesItsThemedWidgetsByTokenAndPath) {
    engine::ui::UiSystem::Install(engine());
    auto& loader = engine::ui::PrefabLoader::Of(engine());
    talebound::RegisterThemePrefabTypes(loader);
    // An entry is a token or a pair of colours, a colon, then paths separated by commas. The empty
    // path before the comma is the node itself. "Missing" names no node in this prefab, and
    // loading must succeed all the same.
    constexpr const char* Prefab = R"({
      "name": "Screen",
      "components": [{"type": "Image"},
        {"type": "ThemeChange",
         "colorChangers": ["surface: , Panel", "#FF0000/#00FF00: Missing"],
         "textChangers": ["text: Panel/Title"]}],
      "children": [{"name": "Panel", "components": [{"type": "Image"}],
        "children": [{"name": "Title", "components": [{"type": "Text"}]}]}]})";
    auto& canvas = engine().CreateRoot("Canvas");
    auto built = loader.InstantiateText(Prefab, "Screen.json", canvas);
    ASSERT_TRUE(built.Ok()) << built.Message();
    engine::Node& screen = **built;
    // Expected values are taken from the token table, so the first checks compare the widgets with
    // whatever the table holds.
    auto surface = *talebound::ThemeTokens::Colors("surface");
    auto text = *talebound::ThemeTokens::Colors("text");
    EXPECT_TRUE(
        Same(screen.GetComponent<engine::ui::Image>()->color, *surface.For(ColorTheme::Light)));
    EXPECT_TRUE(Same(screen.Find("Panel")->GetComponent<engine::ui::Image>()->color,
                     *surface.For(ColorTheme::Light)));
    ThemeState::ChangeTheme(ColorTheme::Dark);
    EXPECT_TRUE(Same(screen.Find("Panel/Title")->GetComponent<engine::ui::Text>()->color,
                     *text.For(ColorTheme::Dark)));
    // Ties the table to a fixed colour as well, #F3EFFF, so the checks above can't agree on a
    // wrong value.
    EXPECT_TRUE(Same(*text.For(ColorTheme::Dark), engine::Color{0xF3 / 255.f, 0xEF / 255.f, 1, 1}));

    // An unknown token fails the load. The path X doesn't exist either, but the prefab above shows
    // that a missing path alone is accepted.
    auto bad = loader.InstantiateText(
        R"({"name": "Bad", "components": [{"type": "ThemeChange", "colorChangers": ["nothing: X"]}]})",
        "Bad.json", canvas);
    EXPECT_FALSE(bad.Ok());
}

}  // namespace
}  // namespace themes_test
