/*
 * Builds a game around the settings screen for tests: engine harness, embedded cloud, account
 * controller, localisation, dialogs and the screen from its prefab. The constructor wires them in
 * the order they depend on each other. Init is a separate step, so that a test can change stored
 * preferences before the screen reads them. Tests then act through the screen's nodes and the
 * newest dialog, stepping frames through the harness to let work finish. The destructor takes the
 * account controller down while the cloud it works on still exists.
 */
#pragma once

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

using talebound::SettingsMenu;

// A file that cannot be opened gives an empty string and no error, so a caller may poll for one
// that does not exist yet.
inline std::string ReadFile(const std::filesystem::path& path) {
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
        // The hook is shared by the whole process and must be set before the manager starts,
        // because the language is picked then. The lambda copies device, as it can be called after
        // the constructor has returned.
        talebound::UILocalizationManager::SystemLanguage() = [device] { return device; };
        auto& localization = engine.CreateRoot("Localization");
        // The node stays inactive while the table is handed over, so that the manager finds
        // csvFile filled when it starts. The dialog node below gets its template in the same way.
        localization.SetActive(false);
        localization.AddComponent<talebound::UILocalizationManager>().csvFile =
            ReadFile(std::filesystem::path(TB_SOURCE_DIR) / "assets/localization.csv");
        localization.SetActive(true);

        auto& firebaseNode = engine.CreateRoot("FirebaseController");
        firebase = &firebaseNode.AddComponent<talebound::FirebaseController>();
        firebase->Init();
        // Signing up, signing out and deleting an account each raise this count. Tests compare it
        // with an earlier value to know that the change has come through.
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
        // The canvas outlives the scene load, so menu still points at a living screen after a
        // language change.
        canvas.SetSurvivesSceneLoad(true);
        auto built = loader.Instantiate("ui/settings/SettingsMenu.json", canvas);
        // ASSERT returns from its function, which a constructor does not allow. On failure menu
        // stays null and Init stops at its first check.
        EXPECT_TRUE(built.Ok()) << built.Message();
        if (built.Ok()) {
            menu = (*built)->GetComponent<SettingsMenu>();
        }
    }
    ~SettingsRun() {
        // The hook is cleared so that it does not carry this run's device into a later test. The
        // controller is destroyed here, with a frame to carry it out, because the members, cloud
        // among them, live until this body ends.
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
        // The last match wins, so of several open dialogs the one latest in the child list is
        // returned. A closed dialog can still be a child for a while, hence the checks for active
        // and pending destruction.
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
        // The label is compared with the text on screen, so callers pass L of a key and not the
        // key. The first match is pressed, and ten frames let the dialog close and its action
        // start.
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
        // The count is taken before the request, because the wait needs a new announcement as well
        // as the answer and a loaded database. Waiting for the answer alone could return before
        // the screen has followed.
        size_t before = announcements;
        std::optional<talebound::AuthMessageData> answer;
        Auth().CreateEmailUser(email, "secret-1", [&](const auto& a) { answer = a; });
        ASSERT_TRUE(Until(
            [&] { return answer && announcements > before && firebase->DataBase->IsLoaded(); }));
        ASSERT_TRUE(answer->Success) << answer->Message;
    }

    // Members are destroyed in reverse order, so the harness stands first: the cloud was given the
    // engine's main queue and has to go before it.
    testing_support::EngineHarness harness;
    std::unique_ptr<cloud_test::EmbeddedCloud> cloud;
    talebound::FirebaseController* firebase = nullptr;
    SettingsMenu* menu = nullptr;
    size_t announcements = 0;
    int startsLoaded = 0;
    engine::Subscription announcementCount;
};

}  // namespace settings_test
