#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/SceneTransition.h"
#include "game/core/shell/LoadingProcess.h"
#include "game/core/shell/LogoLoad.h"
#include "game/core/shell/StoryTransitionScreen.h"

namespace talebound {

class BonusesMenu;
class ClampRewardPopup;
class DailyRewardController;
class FirebaseController;
class MainMenu;
class MenuCardHandler;
class MenuDiamondHandler;
class SettingsMenu;
class SignInWindow;
class StoryDataInfo;

// The menu side of the interface: the main menu, the logo screen that covers start-up and the
// returns from a story, the story loading screen, and the full-screen transitions between them.
class UIController final : public engine::Component {
public:
    engine::Handle<LogoLoad> transitionLogo;
    engine::Handle<engine::Node> baseUI;
    engine::Handle<engine::Node> mainBackground;
    engine::ui::TransitionSettings transitionSettings;
    engine::Handle<StoryTransitionScreen> storyTransitionScreen;
    engine::Handle<talebound::MainMenu> mainMenu;
    engine::Handle<MenuDiamondHandler> diamondHandler;
    engine::Handle<MenuCardHandler> cardHandler;
    engine::Handle<ClampRewardPopup> clampReward;
    engine::Handle<BonusesMenu> bonusMenu;
    engine::Handle<talebound::SignInWindow> signInWindow;
    engine::Handle<talebound::SettingsMenu> settingsMenu;
    // The menu's top-bar button that opens the settings screen.
    engine::Handle<engine::ui::Button> settingsButton;
    // Offers the sign-in after the first start.
    bool signInPromptOnFirstStart = true;

    talebound::MainMenu* MainMenu() const { return mainMenu.Get(); }
    ClampRewardPopup* ClampReward() const { return clampReward.Get(); }
    MenuCardHandler* CardHandler() const { return cardHandler.Get(); }
    talebound::SignInWindow* SignInWindow() const { return signInWindow.Get(); }
    talebound::SettingsMenu* SettingsMenu() const { return settingsMenu.Get(); }

    // Called once by the loading sequence with the loaded catalogue.
    void Init(FirebaseController& firebaseController,
              const std::vector<std::shared_ptr<StoryDataInfo>>& storyInfos);

    // Called at the end of loading: the counters start, the bonus calendar takes the daily
    // rewards (null: every day stays later), and a first start without an account is offered
    // the sign-in.
    void GameLoaded(DailyRewardController* dailyRewardController = nullptr);
    // Shows the bonus calendar; bound to the menu's calendar button.
    void OpenBonusMenu();
    // Opens the sign-in window over whatever is shown.
    void ShowSignIn();
    void ShowSettings();

    void ShowLogo(bool show);
    void ShowLogo(const LogoProcess& process);

    void ShowStoryLoadingScreen(StoryDataInfo& storyData);
    void SetStoryLoadingProgress(const TextProcess& process);
    void HideStoryLoadingScreen();

    // Shows the menus, refreshed; with the last played story's preview page when asked.
    void Show(bool showLastStory);
    void Hide();

    // One full-screen transition; false (logged) when refused because one is running.
    bool Transition(std::function<void()> action, double cutDelay);
    bool Transition(std::function<void()> cutAction, std::function<void()> completeAction,
                    double cutDelay);

private:
    void ShowSignInPrompt();

    engine::Handle<engine::ui::SceneTransition> _transitionManager;
    engine::Subscription _bonusButtonClick;
    FirebaseController* _firebaseController = nullptr;
    engine::Subscription _showSignIn;
    engine::Handle<engine::Node> _signInPrompt;
    engine::Subscription _promptAnswered;
    engine::Subscription _promptWhenLoaded;
    engine::Subscription _openSettings;
};

}  // namespace talebound
