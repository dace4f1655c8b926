/*
 * Tests the settings screen from first start to account deletion by using its own controls and
 * reading back preferences, texts, layout and music volume. The fixture holds one run of the game
 * at a time over a data directory that lasts for the whole test, so Restart shows what was really
 * stored. Tests call Init themselves, after planting any preference they need, and open the screen
 * before checking what it shows. Dialogs and account changes take frames, so the tests step some
 * or wait for the announcement count to grow.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/ui/settings/SettingsFixture.h"

namespace settings_test {
namespace {

using talebound::ColorTheme;
using talebound::SettingsMenu;

// The theme state is shared by the process, so it is reset around each test and at each restart.
// Otherwise a theme could seem to survive a restart without having been stored.
class SettingsMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        talebound::ThemeState::Reset();
        run = std::make_unique<SettingsRun>(dataDir.Path());
    }
    void TearDown() override {
        if (HasFailure() && run) {
            std::cerr << "log:\n" << run->harness.LogText() << "\n";
        }
        run.reset();
        talebound::ThemeState::Reset();
    }
    // The game again on the same device.
    void Restart(const std::string& device = "en") {
        // The old run has to be gone before the new one is built. With the assignment alone, the
        // new run would be built first, and the old one's destructor would then clear the device
        // language the new one had just set.
        run.reset();
        talebound::ThemeState::Reset();
        run = std::make_unique<SettingsRun>(dataDir.Path(), device);
    }

    testing_support::TempDir dataDir;
    std::unique_ptr<SettingsRun> run;
};

TEST_F(SettingsMenuTest, AFirstStartTurnsEverythingOnInTheDefaultThemeAndTheDevicesLanguage) {
    run->Init();
    EXPECT_TRUE(SettingsMenu::SoundOn);
    EXPECT_TRUE(SettingsMenu::NotifyOn);
    EXPECT_TRUE(run->menu->soundSwitch->IsOn());
    EXPECT_TRUE(run->menu->notifySwitch->IsOn());
    EXPECT_EQ(SettingsMenu::CurrentTheme(), ColorTheme::Dark);
    // Nobody chose a theme, yet the default is stored after Init, with 1 for Dark. A result of -1
    // would mean that nothing was written.
    EXPECT_EQ(run->Prefs().GetInt("theme", -1), 1);
    EXPECT_EQ(SettingsMenu::CurrentLanguage, talebound::AppLanguage::EN);
    EXPECT_EQ(run->Prefs().GetString("language_code", ""), "EN");
    EXPECT_FALSE(run->menu->GetNode().ActiveSelf()) << "the screen waits to be opened";
    EXPECT_EQ(run->menu->Links().privacy, "https://talebound.example.org/privacy");

    // A first start on a Russian device: the manager's detection decides the language.
    run.reset();
    // This start needs a directory of its own, since the first one already holds a stored
    // language, which would win over the device.
    testing_support::TempDir russianDevice;
    run = std::make_unique<SettingsRun>(russianDevice.Path(), "ru");
    run->Init();
    EXPECT_EQ(SettingsMenu::CurrentLanguage, talebound::AppLanguage::RU);
    EXPECT_EQ(run->Prefs().GetString("language_code", ""), "RU");
    EXPECT_EQ(run->L("settings_title"), "Настройки");
    // russianDevice is destroyed at the end of this body, before TearDown, so the run that uses
    // its files is ended here.
    run.reset();
}

TEST_F(SettingsMenuTest, StoredFlagsReadAsOnOnlyWhenExactlyOne) {
    struct Case {
        std::optional<int> stored;
        bool on;
    };
    // The absent case stands first because the cases share one directory and nothing clears the
    // flags between them; each later case overwrites the value. The 2 shows that the check is for
    // exactly 1 and not for any nonzero number.
    for (const Case& c :
         {Case{std::nullopt, true}, Case{1, true}, Case{0, false}, Case{2, false}}) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        Restart();
        if (c.stored) {
            ASSERT_TRUE(run->Prefs().SetInt("sound", *c.stored).Ok());
            ASSERT_TRUE(run->Prefs().SetInt("notify", *c.stored).Ok());
        }
        run->Init();
        EXPECT_EQ(SettingsMenu::SoundOn, c.on);
        EXPECT_EQ(SettingsMenu::NotifyOn, c.on);
        EXPECT_EQ(run->menu->soundSwitch->IsOn(), c.on);
        EXPECT_FLOAT_EQ(engine::flow::MusicPlayer::For(run->harness.Engine()).Volume(),
                        c.on ? 1.0f : 0.0f)
            << "the music starts at the stored setting, without a fade";
    }
}

TEST_F(SettingsMenuTest, TheSoundSwitchFadesTheMusicAndStoresTheChoice) {
    run->Init();
    run->menu->ShowMenu();
    auto& music = engine::flow::MusicPlayer::For(run->harness.Engine());
    run->menu->soundSwitch->Toggle();
    // The preference and the flag change with the press itself, while the volume follows over
    // time.
    EXPECT_EQ(run->Prefs().GetInt("sound", -1), 0);
    EXPECT_FALSE(SettingsMenu::SoundOn);
    run->harness.Advance(0.25);
    EXPECT_GT(music.Volume(), 0.1f);
    EXPECT_LT(music.Volume(), 0.9f) << "half way through the fade";
    // 0.25 + 0.35 makes 0.6 s since the press, by which time the fade has ended.
    run->harness.Advance(0.35);
    EXPECT_FLOAT_EQ(music.Volume(), 0.0f);

    run->menu->notifySwitch->Toggle();
    EXPECT_EQ(run->Prefs().GetInt("notify", -1), 0);
    EXPECT_FALSE(SettingsMenu::NotifyOn);

    Restart();
    run->Init();
    EXPECT_FALSE(SettingsMenu::SoundOn);
    EXPECT_FALSE(SettingsMenu::NotifyOn);
}

TEST_F(SettingsMenuTest, TheChosenThemeRethemesTheScreenAndSurvivesARestart) {
    run->Init();
    run->menu->ShowMenu();
    // The reference is held across the theme change: the same Image gets another sprite, and the
    // card is not built anew.
    auto& card = *run->Node("Card").GetComponent<engine::ui::Image>();
    EXPECT_EQ(card.sprite, "ui/art/dialog-panel.svg");
    EXPECT_EQ(run->TextAt("Card/Theme/Switcher/Value"), run->L("ui_theme_dark"));

    run->menu->themeSwitch->RightClick();  // Dark → Light
    EXPECT_EQ(SettingsMenu::CurrentTheme(), ColorTheme::Light);
    EXPECT_EQ(run->Prefs().GetInt("theme", -1), 0);
    EXPECT_EQ(card.sprite, "ui/themes/dialog-panel-light.svg");
    EXPECT_EQ(run->TextAt("Card/Theme/Switcher/Value"), run->L("ui_theme_light"));
    run->harness.Advance(0.5);
    EXPECT_NEAR(run->menu->soundSwitch->body->color.b, run->menu->soundSwitch->activeColorLight.b,
                1e-3)
        << "a switch that is on shows the light theme's active colour";

    run->menu->themeSwitch->LeftClick();  // back to Dark
    // Dark is also the default, so this restart alone cannot tell a stored choice from none. The
    // last part of the test therefore ends on Light.
    Restart();
    run->Init();
    EXPECT_EQ(SettingsMenu::CurrentTheme(), ColorTheme::Dark);
    EXPECT_EQ(run->menu->themeSwitch->CurrentIndex(), 1);

    run->menu->themeSwitch->RightClick();
    Restart();
    run->Init();
    EXPECT_EQ(SettingsMenu::CurrentTheme(), ColorTheme::Light)
        << "the stored choice, not the default";
}

TEST_F(SettingsMenuTest, ChoosingALanguageStoresItAndRestartsTheWholeGameInIt) {
    run->Init();
    run->menu->ShowMenu();
    run->menu->languageSwitch->RightClick();  // English → Русский
    EXPECT_EQ(talebound::UILocalizationManager::Instance()->CurrentLanguage(), "RU");
    EXPECT_EQ(run->Prefs().GetString("language_code", ""), "RU");
    EXPECT_EQ(run->Prefs().GetInt("ui_lang", -1), 1);
    EXPECT_EQ(run->TextAt("Card/Title"), "Настройки");
    // One frame is shorter than the delay, so the old game is still whole here. The 0.2 s that
    // follow carry it past 0.1 s.
    run->harness.Frames(1);
    EXPECT_NE(run->harness.Engine().Find("GameManager"), nullptr) << "not before 0.1 s";
    EXPECT_EQ(run->startsLoaded, 0);
    run->harness.Advance(0.2);
    // GameManager is marked to survive scene loads, so loading the first scene would not take it
    // away. Its absence shows that the language change removed it.
    EXPECT_EQ(run->harness.Engine().Find("GameManager"), nullptr);
    EXPECT_EQ(run->startsLoaded, 1) << "the first scene is loaded again";

    Restart();
    run->Init();
    EXPECT_EQ(SettingsMenu::CurrentLanguage, talebound::AppLanguage::RU);
    EXPECT_EQ(talebound::UILocalizationManager::Instance()->CurrentLanguage(), "RU");
    EXPECT_EQ(run->menu->languageSwitch->CurrentOption(), "Русский");

    run->menu->ChangeLanguageClick(0);
    EXPECT_EQ(run->Prefs().GetString("language_code", ""), "EN");
}

TEST_F(SettingsMenuTest, AccountButtonsFollowTheAccountAndTheirDialogsActOnIt) {
    run->Init();
    run->menu->ShowMenu();
    // Asks for the whole hierarchy, because a row that is active itself is still hidden while the
    // screen is closed.
    auto shown = [&](const char* path) { return run->Node(path).ActiveInHierarchy(); };
    EXPECT_TRUE(shown("Card/ConnectHolder"));
    EXPECT_FALSE(shown("Card/SignOutHolder"));
    EXPECT_FALSE(shown("Card/DeleteHolder"));
    // Under the last account row shown, the tools follow at the same gap however many account
    // rows there are, and the card ends at the same margin under the links: no empty band.
    auto gapUnder = [&](const char* upper) {
        // World y grows upwards and a rectangle's y is its lower edge, so the gap is the bottom of
        // the upper row minus the top of the tools. With a row at y 500 and tools at y 400 that
        // are 80 high, it is 500 - 480 = 20.
        engine::Rect above = run->Node(upper).WorldRect();
        engine::Rect tools = run->Node("Card/Tools").WorldRect();
        return above.y - (tools.y + tools.height);
    };
    auto marginUnderLinks = [&] {
        return run->Node("Card/Links").WorldRect().y - run->Node("Card").WorldRect().y;
    };
    // Measured with the one row shown when signed out. With the two rows of a signed-in account
    // the gap and the margin must stay the same and only the height may grow.
    const float signedOutGap = gapUnder("Card/ConnectHolder");
    const float signedOutMargin = marginUnderLinks();
    const float signedOutHeight = run->Node("Card").WorldRect().height;
    int signInAsked = 0;
    auto asked = run->menu->OnShowSignIn.Subscribe([&] { ++signInAsked; });
    run->Node("Card/ConnectHolder/Connect").GetComponent<engine::ui::Button>()->Press();
    EXPECT_EQ(signInAsked, 1);

    // Not signed in, support says why it cannot help.
    run->menu->informationButton->Press();
    run->harness.Frames(2);
    ASSERT_NE(run->Dialog(), nullptr);
    EXPECT_EQ(run->Dialog()->body->GetText(), run->L("settings_not_auth"));
    EXPECT_EQ(run->DialogButtons(), (std::vector<std::string>{run->L("ui_close")}));
    run->PressDialogButton(run->L("ui_close"));

    std::string email = cloud_test::NewEmail();
    run->SignUp(email);
    EXPECT_FALSE(shown("Card/ConnectHolder")) << "signing in while the screen is open";
    EXPECT_TRUE(shown("Card/SignOutHolder"));
    EXPECT_TRUE(shown("Card/DeleteHolder"));
    EXPECT_FLOAT_EQ(gapUnder("Card/DeleteHolder"), signedOutGap);
    EXPECT_FLOAT_EQ(marginUnderLinks(), signedOutMargin);
    EXPECT_GT(run->Node("Card").WorldRect().height, signedOutHeight);

    std::string id = run->Auth().AuthUserData.ID;
    run->menu->informationButton->Press();
    run->harness.Frames(2);
    // The expected text is the table's body with the ID in place of {0}; 3 is the length of that
    // placeholder.
    EXPECT_EQ(run->Dialog()->body->GetText(),
              run->L("settings_uid_body").replace(run->L("settings_uid_body").find("{0}"), 3, id));
    // A known value goes in first, so the ID found afterwards must come from the copy button.
    engine::ui::Clipboard::Set("before");
    run->PressDialogButton(run->L("ui_copy"));
    EXPECT_EQ(engine::ui::Clipboard::Get(), id);

    // Sign out: cancelling keeps the account, yes signs out and the buttons follow.
    run->menu->signOutButton->Press();
    run->harness.Frames(2);
    EXPECT_EQ(run->Dialog()->title->GetText(), run->L("settings_signout_title"));
    run->PressDialogButton(run->L("ui_cancel"));
    EXPECT_TRUE(run->Auth().IsLoggin());
    // Signing out finishes some frames after the press, so the count is noted beforehand and the
    // wait ends once it has grown.
    size_t before = run->announcements;
    run->menu->signOutButton->Press();
    run->harness.Frames(2);
    run->PressDialogButton(run->L("ui_yes"));
    ASSERT_TRUE(run->Until([&] { return run->announcements > before; }));
    EXPECT_FALSE(run->Auth().IsLoggin());
    EXPECT_TRUE(shown("Card/ConnectHolder"));
    EXPECT_FALSE(shown("Card/SignOutHolder"));
    EXPECT_FLOAT_EQ(gapUnder("Card/ConnectHolder"), signedOutGap);
    EXPECT_FLOAT_EQ(run->Node("Card").WorldRect().height, signedOutHeight);

    // Delete: the account is gone afterwards.
    run->SignUp(cloud_test::NewEmail());
    std::string doomed = run->Auth().AuthUserData.ID;
    run->menu->deleteAccountButton->Press();
    run->harness.Frames(2);
    EXPECT_EQ(run->DialogButtons(),
              (std::vector<std::string>{run->L("ui_delete"), run->L("ui_cancel")}));
    // The count has grown since the last note, through the sign-out and the second sign-up. With
    // the old value the wait would end at once, before the account is deleted.
    before = run->announcements;
    run->PressDialogButton(run->L("ui_delete"));
    ASSERT_TRUE(run->Until([&] { return run->announcements > before; }));
    EXPECT_FALSE(run->Auth().IsLoggin());
    EXPECT_EQ(run->Auth().AuthUserData.ID, "none");
    EXPECT_TRUE(shown("Card/ConnectHolder"));
}

TEST_F(SettingsMenuTest, TheWebPagesOpenInTheBrowserAndTheCacheDialogOnlyConfirms) {
    run->Init();
    run->menu->ShowMenu();
    // A stand-in browser that writes down the address it was given.
    auto record = dataDir.Path() / "opened.txt";
    auto opener = dataDir.Path() / "browser.sh";
    {
        std::ofstream script(opener);
        // Each call appends its first argument as one line, so the record keeps every opened
        // address in order.
        script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << record.string() << "'\n";
    }
    // A newly written file normally lacks the right to be run, so it is given before the script
    // becomes the opener.
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    engine::ui::SetUrlOpener(opener.string());
    const auto& links = run->menu->Links();
    std::vector<std::string> expected{links.privacy, links.forum, links.group, links.profile};
    std::vector<engine::ui::Button*> buttons{run->menu->confidentialButton.Get(),
                                             run->menu->webButton.Get(), run->menu->fbButton.Get(),
                                             run->menu->instButton.Get()};
    std::string want;
    for (size_t i = 0; i < buttons.size(); ++i) {
        buttons[i]->Press();
        want += expected[i] + "\n";
        // One page at a time, so that the record keeps the order.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The script may write its line some time after the press, and until the first one the
        // file does not exist, which ReadFile reports as an empty string. After 20 s the loop
        // gives up, and the comparison after it shows what is missing.
        while (ReadFile(record) != want && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // The opener is set for the whole process, so xdg-open takes over before the script is deleted
    // with its directory.
    engine::ui::SetUrlOpener("xdg-open");
    EXPECT_EQ(ReadFile(record), want);
    EXPECT_EQ(expected[0], "https://talebound.example.org/privacy");

    // Read before and after the dialog, to show that the stored language is left alone.
    auto preferencesBefore = run->Prefs().GetString("language_code", "");
    run->menu->clearCashButton->Press();
    run->harness.Frames(2);
    ASSERT_NE(run->Dialog(), nullptr);
    EXPECT_EQ(run->Dialog()->title->GetText(), run->L("settings_cache_cleared_title"));
    EXPECT_EQ(run->Dialog()->body->GetText(), run->L("settings_cache_cleared_body"));
    run->PressDialogButton(run->L("ui_ok"));
    EXPECT_EQ(run->Dialog(), nullptr);
    EXPECT_EQ(run->Prefs().GetString("language_code", ""), preferencesBefore);

    run->menu->closeButton->Press();
    EXPECT_FALSE(run->menu->GetNode().ActiveSelf());
}

}  // namespace
}  // namespace settings_test
