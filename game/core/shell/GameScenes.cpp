#include "game/core/shell/GameScenes.h"

#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/assets/AssetLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/ModalDialog.h"
#include "engine/ui/PrefabLoader.h"
#include "engine/ui/SceneTransition.h"
#include "engine/ui/UiSystem.h"
#include "game/core/shell/GameManager.h"
#include "game/core/shell/ShellPrefabTypes.h"
#include "game/core/shell/StorySceneController.h"
#include "game/ui/localization/UILocalizationManager.h"

namespace talebound {

namespace {

constexpr const char* LocalizationTable = "localization.csv";
constexpr const char* DialogTemplate = "ui/core/ModalDialog.json";

void CreateLocalization(engine::Engine& engine) {
    if (UILocalizationManager::Instance() != nullptr) {
        return;
    }
    auto& node = engine.CreateRoot("Localization");
    node.SetActive(false);
    auto& manager = node.AddComponent<UILocalizationManager>();
    std::vector<char> bytes;
    std::string error;
    if (engine::AssetLoader::ReadNow(engine.ContentDir(), LocalizationTable, bytes, error)) {
        manager.csvFile = std::string(bytes.begin(), bytes.end());
    } else {
        engine::Log::Error(fmt::format("[Localization]: {}", error));
    }
    node.SetActive(true);
}

void CreateDialogsAndTransition(engine::Engine& engine) {
    if (engine.Find("Dialogs") == nullptr) {
        auto& dialogs = engine.CreateRoot("Dialogs");
        dialogs.Rect().Stretch();
        dialogs.SetSurvivesSceneLoad(true);
        dialogs.SetActive(false);
        auto& modal = dialogs.AddComponent<engine::ui::ModalDialog>();
        modal.templates[std::string(engine::ui::ModalDialog::DefaultTemplate)] = DialogTemplate;
        dialogs.SetActive(true);
    }
    if (engine.Find("Transition") == nullptr) {
        auto& transition = engine.CreateRoot("Transition");
        transition.Rect().Stretch();
        transition.SetSurvivesSceneLoad(true);
        transition.AddComponent<engine::ui::SceneTransition>();
    }
}

void BuildStartScene(engine::Engine& engine, const GameSceneOptions& options) {
    CreateLocalization(engine);
    // The transition must exist before the game manager's loading asks for one.
    CreateDialogsAndTransition(engine);
    auto& loader = engine::ui::PrefabLoader::Of(engine);
    RegisterShellPrefabTypes(loader);
    auto built = loader.InstantiateRoot(options.gameManagerPrefab, engine);
    if (!built.Ok()) {
        engine::Log::Error(fmt::format("[GameManager]: {}", built.Message()));
        return;
    }
    engine::Node& root = *built.Value();
    if (auto* manager = root.GetComponent<GameManager>();
        manager != nullptr && manager == GameManager::Inst()) {
        manager->showDebug = manager->showDebug || options.showDebug;
        // The menus and the loading screens cover the story scene, whose roots come later; the
        // dialogs and the transition stay above them.
        if (auto* ui = engine::ui::UiSystem::Find()) {
            ui->AddTopLayer(root);
            if (auto* dialogs = engine.Find("Dialogs")) {
                ui->AddTopLayer(*dialogs);
            }
        }
    }
}

void BuildStoryScene(engine::Engine& engine) {
    auto& root = engine.CreateRoot("StoryScene");
    root.Rect().Stretch();
    root.SetActive(false);
    auto& story = root.AddChild("Story");
    story.Rect().Stretch();
    auto& anchor = root.AddComponent<StorySceneController>();
    anchor.baseStory = &story;
    root.SetActive(true);
}

}  // namespace

void RegisterGameScenes(engine::Engine& engine, GameSceneOptions options) {
    engine.RegisterScene(StartSceneIndex, "start",
                         [options](engine::Engine& e) { BuildStartScene(e, options); });
    engine.RegisterScene(StorySceneIndex, "story", [](engine::Engine& e) { BuildStoryScene(e); });
}

}  // namespace talebound
