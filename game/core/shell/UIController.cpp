/*
 * Ties the parts of the menu interface together and gives the rest of the game one place to show
 * or hide them. Init hands the catalogue and the FirebaseController to the screens; GameLoaded,
 * which relies on the controller stored by Init, connects the counters and the bonus calendar and
 * decides whether to offer the sign-in. Most other methods forward to a single screen and do
 * nothing when its handle is empty. Button and event bindings live in subscription members of this
 * component.
 */
#include "game/core/shell/UIController.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/ModalDialog.h"
#include "game/core/shell/GameManager.h"
#include "game/data/FirebaseController.h"
#include "game/menu/ClampRewardPopup.h"
#include "game/menu/MainMenu.h"
#include "game/menu/MenuCardHandler.h"
#include "game/menu/MenuDiamondHandler.h"
#include "game/rewards/BonusesMenu.h"
#include "game/story/catalogue/StoryDataInfo.h"
#include "game/ui/localization/UILocalizedModal.h"
#include "game/ui/settings/SettingsMenu.h"
#include "game/ui/signin/SignInWindow.h"
#include "services/clouddb/CloudServices.h"

namespace talebound {

void UIController::Init(FirebaseController& firebaseController,
                        const std::vector<std::shared_ptr<StoryDataInfo>>& storyInfos) {
    // Kept as a plain pointer without ownership: the FirebaseController has to outlive its use
    // here, including the later sign-in prompt.
    _firebaseController = &firebaseController;
    GetNode().SetActive(true);
    if (clampReward && firebaseController.DataBase) {
        clampReward->Init(*firebaseController.DataBase);
    }
    _transitionManager = engine::ui::SceneTransition::Instance();
    if (signInWindow) {
        signInWindow->Init(firebaseController);
    }
    // The settings screen sets the run's sound, theme and language before the menu is filled.
    if (settingsMenu) {
        settingsMenu->Init(firebaseController);
        _showSignIn = settingsMenu->OnShowSignIn.Subscribe([this] { ShowSignIn(); });
    }
    if (settingsButton) {
        _openSettings = settingsButton->OnClick.Subscribe([this] { ShowSettings(); });
    }
    if (mainMenu) {
        // Set before Init, so the flag is already in place when the menu is filled from the
        // catalogue.
        mainMenu->showDebug = GameManager::ShowDebug();
        mainMenu->Init(storyInfos, firebaseController);
    }
    if (storyTransitionScreen) {
        // StoryTransitionScreen::Init deactivates its node, so the loading screen is hidden until
        // a story asks for it.
        storyTransitionScreen->Init();
    }
    if (mainBackground) {
        mainBackground->SetActive(true);
    }
}

void UIController::GameLoaded(DailyRewardController* dailyRewardController) {
    // The database may be absent. The two counters are then left uninitialised, while the bonus
    // calendar below is still set up.
    auto* db = _firebaseController != nullptr ? _firebaseController->DataBase.get() : nullptr;
    if (db != nullptr) {
        if (diamondHandler) {
            diamondHandler->Init(db->DiamondHandler());
        }
        if (cardHandler) {
            cardHandler->Init(db->CardHandler());
        }
    }
    if (bonusMenu) {
        bonusMenu->Init(dailyRewardController);
        if (mainMenu && mainMenu->bonusButton) {
            _bonusButtonClick =
                mainMenu->bonusButton->OnClick.Subscribe([this] { OpenBonusMenu(); });
        }
    }
    bool signedIn = _firebaseController != nullptr && _firebaseController->Auth &&
                    _firebaseController->Auth->IsLoggin();
    // With the cloud off there is no account to sign in to, so there is nothing to offer.
    auto* cloud = GetEngine().Find<services::CloudServices>();
    bool accounts = cloud != nullptr && cloud->Enabled();
    // Any one of these conditions ends the matter. A first start with the cloud on and nobody
    // signed in goes on to the prompt; the same player's next start does not, because IsFirstStart
    // is then false.
    if (!signInPromptOnFirstStart || !accounts || signedIn || !GameManager::IsFirstStart()) {
        return;
    }
    // Offered once the logo screen has gone, so that the menu is what the player sees behind it.
    auto* manager = GameManager::Inst();
    if (manager != nullptr && !manager->IsLoaded()) {
        _promptWhenLoaded = manager->OnLoaded.Subscribe([this] {
            // Dropping the subscription makes this a one-time reaction: a later OnLoaded does not
            // bring the prompt back.
            _promptWhenLoaded.Reset();
            ShowSignInPrompt();
        });
        return;
    }
    ShowSignInPrompt();
}

void UIController::ShowSignInPrompt() {
    // Tested again because the prompt may have waited for OnLoaded, and the player can have signed
    // in meanwhile.
    if (_firebaseController->Auth->IsLoggin()) {
        return;
    }
    // The dialog's button keeps a handle instead of `this`, so pressing it after this component is
    // gone does nothing.
    engine::Handle<UIController> self(this);
    _signInPrompt = UILocalizedModal::Show(
        "modal_auth_title", "modal_register_body",
        UILocalizedModal::Btns(
            UILocalizedModal::Btn("modal_auth_btn",
                                  [self] {
                                      if (self) {
                                          self->ShowSignIn();
                                      }
                                  }),
            UILocalizedModal::Btn("modal_no_thanks", [] {
                // Declining opens a second dialog with just a close button.
                UILocalizedModal::Show(
                    "modal_auth_title", "modal_register_later",
                    UILocalizedModal::Btns(UILocalizedModal::Btn("modal_close")));
            })));
    // A player who signs in some other way before answering is not asked any more.
    _promptAnswered = _firebaseController->Auth->OnCompleteLogin.Subscribe(
        [this](const AuthMessageData&, const std::optional<AuthUserData>& user) {
            // AuthController also raises this event without a user, for a failed token request or
            // for its autonomic mode. The question stays open in those cases, and so does the
            // subscription.
            if (!user.has_value()) {
                return;
            }
            auto* dialogs = engine::ui::ModalDialog::Instance();
            // The handle is empty once the dialog's node has been destroyed, so a prompt that is
            // already gone is not closed a second time.
            if (engine::Node* prompt = _signInPrompt.Get(); prompt != nullptr && dialogs) {
                dialogs->Close(*prompt);
            }
            _promptAnswered.Reset();
        });
}

void UIController::OpenBonusMenu() {
    if (bonusMenu) {
        bonusMenu->Show(true);
    }
}

void UIController::ShowSignIn() {
    // A missing window is logged here, unlike in the neighbouring methods, because the player's
    // click would otherwise have no visible answer.
    if (signInWindow) {
        signInWindow->ShowMenu();
        return;
    }
    engine::Log::Error("[UIController]: there is no sign-in window; nothing opens");
}

void UIController::ShowSettings() {
    if (settingsMenu) {
        settingsMenu->ShowMenu();
    }
}

void UIController::ShowLogo(bool show) {
    if (transitionLogo) {
        transitionLogo->StartScreen(show);
    }
}

void UIController::ShowLogo(const LogoProcess& process) {
    if (transitionLogo) {
        transitionLogo->StartScreen(process);
    }
}

void UIController::ShowStoryLoadingScreen(StoryDataInfo& storyData) {
    if (storyTransitionScreen) {
        storyTransitionScreen->Show(storyData);
    }
}

void UIController::SetStoryLoadingProgress(const TextProcess& process) {
    if (storyTransitionScreen) {
        storyTransitionScreen->SetLoad(process);
    }
}

void UIController::HideStoryLoadingScreen() {
    if (storyTransitionScreen) {
        storyTransitionScreen->Hide();
    }
}

void UIController::Show(bool showLastStory) {
    if (mainMenu) {
        mainMenu->GetNode().SetActive(true);
    }
    if (mainBackground) {
        mainBackground->SetActive(true);
    }
    if (mainMenu) {
        // The menu's node is activated before it is refreshed, and baseUI comes last, after the
        // refresh and the optional preview page.
        mainMenu->UpdateWindow();
        if (showLastStory) {
            mainMenu->ShowLastStory();
        }
    }
    if (baseUI) {
        baseUI->SetActive(true);
    }
}

// Switches off baseUI and the background but leaves the menu node's own active flag as it is.
void UIController::Hide() {
    if (baseUI) {
        baseUI->SetActive(false);
    }
    if (mainBackground) {
        mainBackground->SetActive(false);
    }
}

bool UIController::Transition(std::function<void()> action, double cutDelay) {
    // The empty function stands for "nothing to do on completion" and selects the overload below.
    return Transition(std::move(action), {}, cutDelay);
}

bool UIController::Transition(std::function<void()> cutAction, std::function<void()> completeAction,
                              double cutDelay) {
    // Looked up again when Init found no transition component, or when it has gone since. If there
    // is still none, neither action is called, so a caller that depends on them has to check the
    // result.
    if (!_transitionManager) {
        _transitionManager = engine::ui::SceneTransition::Instance();
    }
    if (!_transitionManager) {
        engine::Log::Error("[UIController]: there is no transition component; nothing happens");
        return false;
    }
    return _transitionManager->Run(&transitionSettings, cutDelay, std::move(cutAction),
                                   std::move(completeAction));
}

}  // namespace talebound
