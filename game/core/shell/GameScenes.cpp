#include "game/core/shell/GameScenes.h"

#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/assets/AssetLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/flow/CommandRegistry.h"
#include "engine/ui/ModalDialog.h"
#include "engine/ui/PrefabLoader.h"
#include "engine/ui/SceneTransition.h"
#include "engine/ui/UiSystem.h"
#include "game/core/shell/GameManager.h"
#include "game/core/shell/LogoLoad.h"
#include "game/core/shell/ShellPrefabTypes.h"
#include "game/core/shell/StorySceneController.h"
#include "game/core/shell/StoryTransitionScreen.h"
#include "game/core/shell/UIController.h"
#include "game/menu/AddRewardPopup.h"
#include "game/menu/ClampRewardPopup.h"
#include "game/menu/MainMenu.h"
#include "game/menu/MenuCardHandler.h"
#include "game/menu/MenuDiamondHandler.h"
#include "game/menu/StoryPreViewPage.h"
#include "game/menu/WatchAd.h"
#include "game/monetization/MaxSDKController.h"
#include "game/narrative/commands/StoryCommands.h"
#include "game/rewards/BonusesMenu.h"
#include "game/story/controller/StoryComponents.h"
#include "game/story/controller/StorySession.h"
#include "game/ui/localization/UILocalizationManager.h"
#include "game/ui/settings/SettingsMenu.h"
#include "game/ui/signin/SignInWindow.h"
#include "game/ui/themes/ThemeState.h"
#include "services/ads/HouseAds.h"

namespace talebound {

namespace {

constexpr const char* LocalizationTable = "localization.csv";
constexpr const char* DialogTemplate = "ui/core/ModalDialog.json";
constexpr const char* MainMenuPrefab = "ui/menu/MainMenu.json";
constexpr const char* PreviewPrefab = "ui/menu/StoryPreview.json";
constexpr const char* StoryLoadingPrefab = "ui/core/StoryLoadingScreen.json";
constexpr const char* LogoPrefab = "ui/core/LogoScreen.json";
constexpr const char* WatchAdPrefab = "ui/menu/WatchAdWindow.json";
constexpr const char* AddRewardPrefab = "ui/menu/AddRewardPopup.json";
constexpr const char* ClampRewardPrefab = "ui/menu/ClampRewardPopup.json";
constexpr const char* BonusesPrefab = "ui/rewards/BonusesMenu.json";
constexpr const char* SettingsPrefab = "ui/settings/SettingsMenu.json";
constexpr const char* SignInPrefab = "ui/signin/SignInWindow.json";
// The menu's top-bar button that opens the settings screen, under the menu's root.
constexpr const char* SettingsButtonPath = "TopBar/Settings";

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

// Builds one screen prefab under `parent`, hidden, and returns its component of type T.
template <typename T>
T* BuildScreen(engine::ui::PrefabLoader& loader, std::string_view prefab, engine::Node& parent) {
    auto built = loader.Instantiate(prefab, parent);
    if (!built.Ok()) {
        engine::Log::Error(fmt::format("[GameManager]: {}", built.Message()));
        return nullptr;
    }
    built.Value()->SetActive(false);
    auto* component = built.Value()->GetComponent<T>();
    if (component == nullptr) {
        engine::Log::Error(fmt::format("[GameManager]: {} has no {}", prefab, typeid(T).name()));
    }
    return component;
}

// Each screen is its own prefab, built under the game manager's screen controller and wired to
// it here: a reference inside a nested prefab would be read from the outer prefab's root.
bool AssembleScreens(engine::Node& root, engine::ui::PrefabLoader& loader) {
    auto* manager = root.GetComponent<GameManager>();
    engine::Node* uiNode = root.Find("UI");
    engine::Node* menus = root.Find("UI/Menus");
    auto* ui = uiNode != nullptr ? uiNode->GetComponent<UIController>() : nullptr;
    if (manager == nullptr || ui == nullptr || menus == nullptr) {
        engine::Log::Error("[GameManager]: the game manager prefab lacks its UI or UI/Menus node");
        return false;
    }
    auto* menu = BuildScreen<MainMenu>(loader, MainMenuPrefab, *menus);
    auto* preview = menu != nullptr
                        ? BuildScreen<StoryPreViewPage>(loader, PreviewPrefab, menu->GetNode())
                        : nullptr;
    // The sign-in window draws over the settings screen; the popups (a reward that a sign-in
    // brings, say) over both.
    auto* settings = BuildScreen<SettingsMenu>(loader, SettingsPrefab, *menus);
    auto* signIn = BuildScreen<SignInWindow>(loader, SignInPrefab, *menus);
    // The popups sit above the menu, inside the menus' root, so that they hide with it.
    auto* watchAd = BuildScreen<WatchAd>(loader, WatchAdPrefab, *menus);
    auto* addReward = BuildScreen<AddRewardPopup>(loader, AddRewardPrefab, *menus);
    auto* bonuses = BuildScreen<BonusesMenu>(loader, BonusesPrefab, *menus);
    // The daily reward pops up above the calendar.
    auto* clampReward = BuildScreen<ClampRewardPopup>(loader, ClampRewardPrefab, *menus);
    auto* loading = BuildScreen<StoryTransitionScreen>(loader, StoryLoadingPrefab, *uiNode);
    auto* logo = BuildScreen<LogoLoad>(loader, LogoPrefab, *uiNode);
    if (menu == nullptr || preview == nullptr || loading == nullptr || logo == nullptr) {
        return false;
    }
    menu->storyPreviewPage = preview;
    // The advert banner's height is shared with the chapters through the story session.
    engine::Engine* engine = root.GetEngine();
    loading->bannerHeight = [engine] {
        return engine != nullptr ? StorySession::Of(*engine).bannerHeight : 0.0f;
    };
    ui->mainMenu = menu;
    ui->diamondHandler = menu->GetNode().GetComponentInChildren<MenuDiamondHandler>();
    ui->cardHandler = menu->GetNode().GetComponentInChildren<MenuCardHandler>();
    ui->clampReward = clampReward;
    ui->bonusMenu = bonuses;
    ui->settingsMenu = settings;
    ui->signInWindow = signIn;
    if (engine::Node* button = menu->GetNode().Find(SettingsButtonPath)) {
        ui->settingsButton = button->GetComponent<engine::ui::Button>();
    }
    // The preview page's not-enough-cards dialog tells how long the next card takes.
    preview->nextCardIn = [cards = ui->cardHandler] {
        return cards ? cards->RemainingText() : std::string("0:00:00");
    };
    menu->watchAd = watchAd;
    menu->addRewardPopup = addReward;
    ui->storyTransitionScreen = loading;
    ui->transitionLogo = logo;
    return true;
}

// The house-ads service with its settings; a broken file or override is logged and the defaults
// (or the values read so far) stay.
void CreateHouseAds(engine::Engine& engine, const GameSceneOptions& options) {
    auto& ads = services::ads::HouseAds::Of(engine);
    services::ads::AdsSettings settings;
    if (!options.adsSettings.empty()) {
        auto loaded = services::ads::AdsSettings::Load(engine.ContentDir() / options.adsSettings);
        if (loaded.Ok()) {
            settings = loaded.Value();
        } else {
            engine::Log::Error(fmt::format("[HouseAds]: {}", loaded.Message()));
        }
    }
    for (const auto& assignment : options.adsOverrides) {
        std::string error;
        if (!settings.Override(assignment, error)) {
            engine::Log::Error(fmt::format("[HouseAds]: {}", error));
        }
    }
    ads.Configure(settings);
    ads.localize = [](const std::string& key) {
        auto* localization = UILocalizationManager::Instance();
        return localization != nullptr ? localization->Get(key) : key;
    };
}

// The stored theme, or the dark one on a first start, is in force before the first screen is
// built, so that the logo screen does not show another theme first.
void ApplyStoredTheme() {
    ThemeState::Begin(ColorTheme::Dark);
}

void BuildStartScene(engine::Engine& engine, const GameSceneOptions& options) {
    ApplyStoredTheme();
    CreateLocalization(engine);
    CreateHouseAds(engine, options);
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
    if (!AssembleScreens(root, loader)) {
        engine.Destroy(root);
        return;
    }
    // The game manager's creation runs once its screens are in place.
    root.SetActive(true);
    auto* manager = root.GetComponent<GameManager>();
    if (manager == nullptr || manager != GameManager::Inst()) {
        return;
    }
    manager->showDebug = manager->showDebug || options.showDebug;
    StorySession::Of(engine).showDebug = manager->showDebug;
    if (manager->maxSDKController) {
        manager->maxSDKController->showDebug = manager->showDebug;
    }
    // The menus and the loading screens cover the story scene, whose roots come later; the
    // dialogs and the transition stay above them.
    if (auto* ui = engine::ui::UiSystem::Find()) {
        ui->AddTopLayer(root);
        if (auto* dialogs = engine.Find("Dialogs")) {
            ui->AddTopLayer(*dialogs);
        }
        // Adverts cover everything, the banner included.
        if (auto* ads = services::ads::HouseAds::Find(engine)) {
            ui->AddTopLayer(ads->GetNode());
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

void RegisterGameScenes(engine::Engine& engine, const GameSceneOptions& options) {
    // The chapters' objects and commands come from the story code.
    RegisterStoryComponents(engine::ui::PrefabLoader::Of(engine));
    RegisterStoryCommands(engine::flow::CommandRegistry::For(engine));
    engine.RegisterScene(StartSceneIndex, "start",
                         [options](engine::Engine& e) { BuildStartScene(e, options); });
    engine.RegisterScene(StorySceneIndex, "story", [](engine::Engine& e) { BuildStoryScene(e); });
}

}  // namespace talebound
