#include <string>

#include "engine/core/Node.h"
#include "engine/flow/MusicPlayer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/shell/GameManager.h"
#include "game/core/shell/UIController.h"
#include "game/menu/MainMenu.h"
#include "game/ui/settings/SettingsMenu.h"
#include "game/ui/themes/ThemeButton.h"
#include "game/ui/themes/ThemeState.h"
#include "tests/game/core/shell/ShellFixture.h"

namespace shell_test {
namespace {

using talebound::ColorTheme;
using talebound::GameManager;
using talebound::SettingsMenu;
using talebound::ThemeState;

// The settings screen wired into the running game: the menu's gear opens it, its switches act on
// the menu's music, the theme of every screen and the language of the whole game.
class SettingsWiringTest : public ShellTest {
protected:
    void SetUp() override { ThemeState::Reset(); }
    void TearDown() override {
        ShellTest::TearDown();
        ThemeState::Reset();
    }

    SettingsMenu& Settings() { return *Manager().UIController()->SettingsMenu(); }
    engine::flow::MusicPlayer& Music() { return engine::flow::MusicPlayer::For(Engine()); }
    engine::Color TopBarColor() {
        return Menu().GetNode().Find("TopBar")->GetComponent<engine::ui::Image>()->color;
    }
    std::string Heading(const std::string& group) {
        return Menu()
            .GetNode()
            .Find("Page/Content/" + group + "/Heading")
            ->GetComponent<engine::ui::Text>()
            ->GetText();
    }
    std::string BannerText() {
        auto* line = Engine().Find("HouseAds")->Find("Banner/Line");
        return line != nullptr ? line->GetComponent<engine::ui::Text>()->GetText() : "";
    }
    void OpenSettings() {
        Manager().UIController()->settingsButton->Press();
        Frames(10);
        ASSERT_TRUE(Settings().GetNode().ActiveInHierarchy());
    }
};

TEST_F(SettingsWiringTest, TheMenuPlaysItsMusicAndTheSoundSwitchFadesItOutAndBackIn) {
    BootToMenu();
    EXPECT_EQ(Music().CurrentClip(), "audio/menu-theme.ogg");
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_FLOAT_EQ(Music().Volume(), 1.0f);

    OpenSettings();
    Settings().soundSwitch->Toggle();
    Frames(5);  // a sixth of a second into the half-second fade
    EXPECT_GT(Music().Volume(), 0.0f);
    EXPECT_LT(Music().Volume(), 1.0f);
    Frames(30);
    EXPECT_FLOAT_EQ(Music().Volume(), 0.0f);
    EXPECT_EQ(Prefs().GetInt("sound", -1), 0);

    // The next start begins silent, with the music chosen.
    Restart(10);
    BootToMenu();
    EXPECT_EQ(Music().CurrentClip(), "audio/menu-theme.ogg");
    EXPECT_FLOAT_EQ(Music().Volume(), 0.0f);
    OpenSettings();
    Settings().soundSwitch->Toggle();
    Frames(30);
    EXPECT_FLOAT_EQ(Music().Volume(), 1.0f);
}

TEST_F(SettingsWiringTest, TheThemeChosenInTheSettingsColoursTheMenuAndHoldsAfterARestart) {
    BootToMenu();
    // A first start is dark, and says so in the store.
    EXPECT_EQ(ThemeState::CurrentTheme(), ColorTheme::Dark);
    EXPECT_EQ(Prefs().GetInt("theme", -1), 1);
    engine::Color dark = TopBarColor();

    OpenSettings();
    Settings().themeSwitch->RightClick();
    Frames(2);
    EXPECT_EQ(ThemeState::CurrentTheme(), ColorTheme::Light);
    engine::Color light = TopBarColor();
    EXPECT_GT(light.r, dark.r + 0.5f) << "the top bar takes the light background";

    Restart(10);
    ThemeState::Reset();  // a new process
    BootToMenu();
    EXPECT_EQ(ThemeState::CurrentTheme(), ColorTheme::Light);
    EXPECT_NEAR(TopBarColor().r, light.r, 1e-3f);
    EXPECT_EQ(Settings().themeSwitch->CurrentOption(), "Light");

    // The in-story menu's button changes the theme elsewhere; the settings show it when opened.
    talebound::ThemeButton::ChangeTheme(1);
    OpenSettings();
    EXPECT_EQ(Settings().themeSwitch->CurrentOption(), "Dark");
}

TEST_F(SettingsWiringTest, AnotherLanguageRestartsTheWholeGameWithThatLanguagesCatalogue) {
    BootToMenu();
    ASSERT_EQ(Heading("Completed"), "Completed");
    ASSERT_NE(Menu().GetNode().FindDeep("Tile_lighthouse"), nullptr);
    EXPECT_EQ(BannerText(), "Advert · The Lighthouse");
    engine::Handle<GameManager> before(GameManager::Inst());
    OpenSettings();
    Settings().languageSwitch->RightClick();
    ASSERT_TRUE(FramesUntil([&] { return !before && GameManager::Inst() != nullptr; }, 5));
    ASSERT_TRUE(FramesUntil([this] { return Manager().IsLoaded(); }, 30));
    Frames(15);
    EXPECT_EQ(Manager().StoriesAsset()->Address(), "catalogue/RU.json");
    // The Russian catalogue holds the orchard only.
    EXPECT_EQ(Heading("Completed"), "Завершённые");
    EXPECT_NE(Menu().GetNode().FindDeep("Tile_orchard"), nullptr);
    EXPECT_EQ(Menu().GetNode().FindDeep("Tile_lighthouse"), nullptr);
    EXPECT_EQ(BannerText(), "Реклама · The Orchard");
    EXPECT_FALSE(Settings().GetNode().ActiveInHierarchy()) << "the game starts on its menu";
    EXPECT_EQ(Prefs().GetString("language_code", ""), "RU");
    // Exactly one game: the old one's screens are gone.
    int managers = 0;
    for (const auto& root : Engine().Roots()) {
        managers += root->Name() == "GameManager" && !root->DestroyPending() ? 1 : 0;
    }
    EXPECT_EQ(managers, 1);
}

}  // namespace
}  // namespace shell_test
