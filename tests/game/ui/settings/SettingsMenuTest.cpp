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

#include "engine/core/Node.h"
#include "engine/flow/MusicPlayer.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/ModalDialog.h"
#include "engine/ui/Platform.h"
#include "engine/ui/PrefabLoader.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/data/FirebaseController.h"
#include "game/menu/MenuPrefabTypes.h"
#include "game/ui/localization/UILocalizationManager.h"
#include "game/ui/settings/SettingsMenu.h"
#include "game/ui/settings/SettingsPrefabTypes.h"
#include "game/ui/themes/ThemeState.h"
#include "services/clouddb/CloudServices.h"
#include "tests/services/support/CloudTestSupport.h"
#include "tests/support/EngineHarness.h"

namespace settings_test {
namespace {

using talebound::ColorTheme;
using talebound::SettingsMenu;

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The settings screen built from its prefab, initialised as the game does at load time, over the
// account controller on the embedded cloud, the real preference store, the project's table and
// the game's dialog template. A second run on the same data directory is a restart.
class SettingsRun {
public:
    explicit SettingsRun(const std::filesystem::path& dataDir, const std::string& device = "en")
        : harness(dataDir) {
        harness.InstallStandardServices();
        auto& engine = harness.Engine();
        cloud = std::make_unique<cloud_test::EmbeddedCloud>(dataDir / "client", engine.MainQueue());
        engine.Provide(std::make_unique<services::CloudServices>(
            services::CloudServices{cloud->auth, cloud->database}));
        talebound::UILocalizationManager::SystemLanguage() = [device] { return device; };
        auto& localization = engine.CreateRoot("Localization");
        localization.SetActive(false);
        localization.AddComponent<talebound::UILocalizationManager>().csvFile =
            ReadFile(std::filesystem::path(TB_SOURCE_DIR) / "assets/localization.csv");
        localization.SetActive(true);

        auto& firebaseNode = engine.CreateRoot("FirebaseController");
        firebase = &firebaseNode.AddComponent<talebound::FirebaseController>();
        firebase->Init();
        announcementCount = firebase->Auth->OnCompleteLogin.Subscribe(
            [this](const talebound::AuthMessageData&,
                   const std::optional<talebound::AuthUserData>&) { ++announcements; });

        engine::ui::UiSystem::Install(engine);
        auto& loader = engine::ui::PrefabLoader::Of(engine);
        talebound::RegisterMenuPrefabTypes(loader);
        talebound::RegisterSettingsPrefabTypes(loader);
        auto& dialogs = engine.CreateRoot("Dialogs");
        dialogs.Rect().Stretch();
        dialogs.SetActive(false);
        dialogs.AddComponent<engine::ui::ModalDialog>()
            .templates[std::string(engine::ui::ModalDialog::DefaultTemplate)] =
            "ui/core/ModalDialog.json";
        dialogs.SetActive(true);
        // Stands for the game manager, which a language change removes.
        engine.CreateRoot("GameManager").SetSurvivesSceneLoad(true);
        engine.RegisterScene(0, "start", [this](engine::Engine&) { ++startsLoaded; });

        auto& canvas = engine.CreateRoot("Canvas");
        canvas.Rect().Stretch();
        canvas.SetSurvivesSceneLoad(true);
        auto built = loader.Instantiate("ui/settings/SettingsMenu.json", canvas);
        EXPECT_TRUE(built.Ok()) << built.Message();
        if (built.Ok()) {
            menu = (*built)->GetComponent<SettingsMenu>();
        }
    }
    ~SettingsRun() {
        talebound::UILocalizationManager::SystemLanguage() = {};
        if (firebase != nullptr) {
            harness.Engine().Destroy(firebase->GetNode());
            harness.Frames(1);
        }
    }

    // Initialises the screen once the account state has settled, as the loading sequence does.
    void Init() {
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(Until([this] { return firebase->DataBase->IsLoaded(); }));
        menu->Init(*firebase);
    }
    bool Until(const std::function<bool()>& done) {
        return cloud_test::StepUntil([this] { harness.Frames(1); }, done);
    }
    engine::PreferenceStore& Prefs() { return harness.Engine().Service<engine::PreferenceStore>(); }
    talebound::AuthController& Auth() { return *firebase->Auth; }
    engine::Node& Node(const std::string& path) {
        engine::Node* node = menu->GetNode().Find(path);
        EXPECT_NE(node, nullptr) << path;
        return *node;
    }
    std::string TextAt(const std::string& path) {
        return Node(path).GetComponent<engine::ui::Text>()->GetText();
    }
    static std::string L(const std::string& key) {
        return talebound::UILocalizationManager::Instance()->Get(key);
    }

    engine::ui::ModalDialogView* Dialog() {
        engine::ui::ModalDialogView* newest = nullptr;
        for (auto& child : harness.Engine().Find("Dialogs")->Children()) {
            auto* view = child->GetComponent<engine::ui::ModalDialogView>();
            if (view != nullptr && child->ActiveSelf() && !child->DestroyPending()) {
                newest = view;
            }
        }
        return newest;
    }
    std::vector<std::string> DialogButtons() {
        std::vector<std::string> labels;
        if (auto* view = Dialog()) {
            for (auto& slot : view->buttonSlots) {
                auto* text = slot->GetNode().GetComponentInChildren<engine::ui::Text>();
                if (slot->GetNode().ActiveSelf() && text != nullptr) {
                    labels.push_back(text->GetText());
                }
            }
        }
        return labels;
    }
    void PressDialogButton(const std::string& label) {
        auto* view = Dialog();
        ASSERT_NE(view, nullptr) << "no dialog to press " << label;
        for (auto& slot : view->buttonSlots) {
            auto* text = slot->GetNode().GetComponentInChildren<engine::ui::Text>();
            if (slot->GetNode().ActiveSelf() && text != nullptr && text->GetText() == label) {
                slot->Press();
                harness.Frames(10);
                return;
            }
        }
        ADD_FAILURE() << "no button " << label;
    }
    void SignUp(const std::string& email) {
        size_t before = announcements;
        std::optional<talebound::AuthMessageData> answer;
        Auth().CreateEmailUser(email, "secret-1", [&](const auto& a) { answer = a; });
        ASSERT_TRUE(Until(
            [&] { return answer && announcements > before && firebase->DataBase->IsLoaded(); }));
        ASSERT_TRUE(answer->Success) << answer->Message;
    }

    testing_support::EngineHarness harness;
    std::unique_ptr<cloud_test::EmbeddedCloud> cloud;
    talebound::FirebaseController* firebase = nullptr;
    SettingsMenu* menu = nullptr;
    size_t announcements = 0;
    int startsLoaded = 0;
    engine::Subscription announcementCount;
};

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
    EXPECT_EQ(run->Prefs().GetInt("theme", -1), 1);
    EXPECT_EQ(SettingsMenu::CurrentLanguage, talebound::AppLanguage::EN);
    EXPECT_EQ(run->Prefs().GetString("language_code", ""), "EN");
    EXPECT_FALSE(run->menu->GetNode().ActiveSelf()) << "the screen waits to be opened";
    EXPECT_EQ(run->menu->Links().privacy, "https://talebound.example.org/privacy");

    // A first start on a Russian device: the manager's detection decides the language.
    run.reset();
    testing_support::TempDir russianDevice;
    run = std::make_unique<SettingsRun>(russianDevice.Path(), "ru");
    run->Init();
    EXPECT_EQ(SettingsMenu::CurrentLanguage, talebound::AppLanguage::RU);
    EXPECT_EQ(run->Prefs().GetString("language_code", ""), "RU");
    EXPECT_EQ(run->L("settings_title"), "Настройки");
    run.reset();
}

TEST_F(SettingsMenuTest, StoredFlagsReadAsOnOnlyWhenExactlyOne) {
    struct Case {
        std::optional<int> stored;
        bool on;
    };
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
    EXPECT_EQ(run->Prefs().GetInt("sound", -1), 0);
    EXPECT_FALSE(SettingsMenu::SoundOn);
    run->harness.Advance(0.25);
    EXPECT_GT(music.Volume(), 0.1f);
    EXPECT_LT(music.Volume(), 0.9f) << "half way through the fade";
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
    run->harness.Frames(1);
    EXPECT_NE(run->harness.Engine().Find("GameManager"), nullptr) << "not before 0.1 s";
    EXPECT_EQ(run->startsLoaded, 0);
    run->harness.Advance(0.2);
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
    auto shown = [&](const char* path) { return run->Node(path).ActiveInHierarchy(); };
    EXPECT_TRUE(shown("Card/ConnectHolder"));
    EXPECT_FALSE(shown("Card/SignOutHolder"));
    EXPECT_FALSE(shown("Card/DeleteHolder"));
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

    std::string id = run->Auth().AuthUserData.ID;
    run->menu->informationButton->Press();
    run->harness.Frames(2);
    EXPECT_EQ(run->Dialog()->body->GetText(),
              run->L("settings_uid_body").replace(run->L("settings_uid_body").find("{0}"), 3, id));
    engine::ui::Clipboard::Set("before");
    run->PressDialogButton(run->L("ui_copy"));
    EXPECT_EQ(engine::ui::Clipboard::Get(), id);

    // Sign out: cancelling keeps the account, yes signs out and the buttons follow.
    run->menu->signOutButton->Press();
    run->harness.Frames(2);
    EXPECT_EQ(run->Dialog()->title->GetText(), run->L("settings_signout_title"));
    run->PressDialogButton(run->L("ui_cancel"));
    EXPECT_TRUE(run->Auth().IsLoggin());
    size_t before = run->announcements;
    run->menu->signOutButton->Press();
    run->harness.Frames(2);
    run->PressDialogButton(run->L("ui_yes"));
    ASSERT_TRUE(run->Until([&] { return run->announcements > before; }));
    EXPECT_FALSE(run->Auth().IsLoggin());
    EXPECT_TRUE(shown("Card/ConnectHolder"));
    EXPECT_FALSE(shown("Card/SignOutHolder"));

    // Delete: the account is gone afterwards.
    run->SignUp(cloud_test::NewEmail());
    std::string doomed = run->Auth().AuthUserData.ID;
    run->menu->deleteAccountButton->Press();
    run->harness.Frames(2);
    EXPECT_EQ(run->DialogButtons(),
              (std::vector<std::string>{run->L("ui_delete"), run->L("ui_cancel")}));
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
        script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << record.string() << "'\n";
    }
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
        while (ReadFile(record) != want && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    engine::ui::SetUrlOpener("xdg-open");
    EXPECT_EQ(ReadFile(record), want);
    EXPECT_EQ(expected[0], "https://talebound.example.org/privacy");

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
