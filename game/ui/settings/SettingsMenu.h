#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/tween/ValueTween.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "game/ui/localization/UILocalizationManager.h"
#include "game/ui/settings/WebLinks.h"
#include "game/ui/themes/ColorTheme.h"
#include "game/ui/themes/MultiSwitch.h"
#include "game/ui/themes/Switch.h"

namespace talebound {

class FirebaseController;

// The settings screen of the main menu and the owner of the player's settings for the run:
// sound, notifications, theme and language, the account actions, the support window, the web
// pages and the cache dialog. Its settings are class-wide so that others read them without it.
class SettingsMenu final : public engine::Component {
public:
    // The class-wide settings.
    static ColorTheme CurrentTheme();
    static engine::Event<ColorTheme>& OnThemeChange();
    static void ChangeTheme(ColorTheme theme);
    static AppLanguage CurrentLanguage;
    static engine::Event<AppLanguage>& OnLanguageChange();
    static bool SoundOn;
    static bool NotifyOn;
    static constexpr double MusicFadeSeconds = 0.5;
    static constexpr double ReloadDelaySeconds = 0.1;

    // Configured.
    engine::Handle<Switch> notifySwitch;
    engine::Handle<Switch> soundSwitch;
    engine::Handle<MultiSwitch> languageSwitch;
    engine::Handle<MultiSwitch> themeSwitch;
    engine::Handle<engine::ui::Button> informationButton;
    engine::Handle<engine::ui::Button> confidentialButton;
    engine::Handle<engine::ui::Button> clearCashButton;
    engine::Handle<engine::ui::Button> connectAccountButton;
    engine::Handle<engine::ui::Button> signOutButton;
    engine::Handle<engine::ui::Button> deleteAccountButton;
    engine::Handle<engine::ui::Button> webButton;
    engine::Handle<engine::ui::Button> fbButton;
    engine::Handle<engine::ui::Button> instButton;
    engine::Handle<engine::ui::Button> closeButton;
    // The opening fade.
    engine::Handle<engine::ui::CanvasGroup> anim;
    float animSeconds = 0.25f;
    ColorTheme defaultColorTheme = ColorTheme::Dark;
    std::string linksFile = "config/links.json";

    // The screen asks for the sign-in window.
    engine::Event<> OnShowSignIn;

    void Init(FirebaseController& firebaseController);
    void ShowMenu();
    void CloseMenu();
    void UpdateVisual(bool authMode);

    void SetSound(bool isOn);
    void SetNotify(bool isOn);
    void ChangeThemeClick(int themeIndex);
    void ChangeLanguageClick(int langIndex);
    void ShowSignIn() { OnShowSignIn.Raise(); }
    void SignOut();
    void DeleteAccount();
    void ShowSupportWindow();
    void ClearCash();
    void OpenPage(const std::string& address);
    const WebLinks& Links() const { return _links; }
    bool IsReloading() const { return _reloading; }

protected:
    void OnEnable() override;
    void OnDestroy() override;

private:
    engine::Routine ReloadGame();
    void Bind(engine::Handle<engine::ui::Button>& button, std::function<void()> action);
    void FitAccountRows(bool deleteShown);

    FirebaseController* _firebaseController = nullptr;
    WebLinks _links;
    bool _reloading = false;
    // How far the rows under the account's delete row have moved up while it is hidden.
    float _accountRowsRaised = 0;
    std::vector<engine::Handle<engine::Node>> _rowsUnderDelete;
    engine::Subscription _login;
    engine::Subscription _notify;
    engine::Subscription _sound;
    engine::Subscription _theme;
    engine::Subscription _language;
    std::vector<engine::Subscription> _buttons;
    engine::ValueTween<float> _fade;
};

}  // namespace talebound
