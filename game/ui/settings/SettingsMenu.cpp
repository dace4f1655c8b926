/*
 * Connects the settings screen's controls to the stored preferences and the player's account. Init
 * reads the stored values, hands them to the switches, the music volume and the localization
 * manager, and subscribes to the controls; after that a switch's event lands in a handler that
 * updates the shared setting or passes the choice on. The sign-in state decides which account rows
 * show, and the card is resized to fit them. Init has to run before the menu is used, since it
 * supplies the account controller, the fade and the subscriptions. A language choice ends in a
 * restart from the first scene.
 */
#include "game/ui/settings/SettingsMenu.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/flow/MusicPlayer.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/tween/EngineTweens.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Platform.h"
#include "game/data/FirebaseController.h"
#include "game/ui/localization/UILocalizationFormat.h"
#include "game/ui/localization/UILocalizedModal.h"
#include "game/ui/themes/ThemeState.h"

namespace talebound {

namespace {

// The first scene of the game; loading it starts the whole game again.
constexpr int FirstSceneIndex = 0;
// The root that the game manager lives on; it survives scene loads, so a restart removes it.
constexpr const char* GameManagerRoot = "GameManager";

// A failed write is only logged, so the setting still holds for this run; without a preference
// store nothing is written.
void Store(engine::Engine& engine, const char* key, int value) {
    if (auto* prefs = engine.Find<engine::PreferenceStore>()) {
        auto written = prefs->SetInt(key, value);
        if (!written.Ok()) {
            engine::Log::Error(std::string("Settings: ") + key +
                               " was not stored: " + written.Message());
        }
    }
}

// Without a preference store the fallback is the answer, so Init can run through on its defaults.
int Read(engine::Engine& engine, const char* key, int fallback) {
    auto* prefs = engine.Find<engine::PreferenceStore>();
    return prefs != nullptr ? prefs->GetInt(key, fallback) : fallback;
}

void StoreLanguageCode(engine::Engine& engine, const std::string& code) {
    if (auto* prefs = engine.Find<engine::PreferenceStore>()) {
        auto written = prefs->SetString("language_code", code);
        // Flush runs only when SetString succeeded, and its result replaces the first one, so the
        // single check below reports whichever step failed.
        if (written.Ok()) {
            written = prefs->Flush();
        }
        if (!written.Ok()) {
            engine::Log::Error("Settings: the language was not stored: " + written.Message());
        }
    }
}

// The holder of a button: the object shown or hidden with it.
engine::Node* Holder(const engine::Handle<engine::ui::Button>& button) {
    if (!button) {
        return nullptr;
    }
    engine::Node* parent = button->GetNode().Parent();
    // A button without a parent is its own holder.
    return parent != nullptr ? parent : &button->GetNode();
}

}  // namespace

// These stand until Init has read the stored values. Being static, they outlive any one menu and a
// scene reload.
AppLanguage SettingsMenu::CurrentLanguage = AppLanguage::EN;
bool SettingsMenu::SoundOn = true;
bool SettingsMenu::NotifyOn = true;

ColorTheme SettingsMenu::CurrentTheme() {
    return ThemeState::CurrentTheme();
}

engine::Event<ColorTheme>& SettingsMenu::OnThemeChange() {
    return ThemeState::OnThemeChange();
}

void SettingsMenu::ChangeTheme(ColorTheme theme) {
    ThemeState::ChangeTheme(theme);
}

engine::Event<AppLanguage>& SettingsMenu::OnLanguageChange() {
    // Built on the first call, so code can subscribe before any menu exists.
    static engine::Event<AppLanguage> event;
    return event;
}

// The controller is kept as a plain pointer and read again by later clicks, so it must outlive the
// menu's use of it.
void SettingsMenu::Init(FirebaseController& firebaseController) {
    auto& engine = GetEngine();
    _firebaseController = &firebaseController;
    if (auto* auth = firebaseController.Auth.get()) {
        // An event that carries no user shows the signed-out rows.
        _login = auth->OnCompleteLogin.Subscribe(
            [this](const AuthMessageData&, const std::optional<AuthUserData>& user) {
                UpdateVisual(user.has_value());
            });
    }

    // Only a stored 1 means on; a 0 or a 2 reads as off. The fallback of 1 turns notifications on
    // when nothing can be read.
    NotifyOn = Read(engine, "notify", 1) == 1;
    if (auto* toggle = notifySwitch.Get()) {
        // The switch gets its position before the subscription is made, so on the first Init
        // setting it cannot come back as a SetNotify call.
        toggle->Init(NotifyOn);
        _notify = toggle->OnChangeValue.Subscribe([this](bool on) { SetNotify(on); });
    }
    SoundOn = Read(engine, "sound", 1) == 1;
    if (auto* toggle = soundSwitch.Get()) {
        toggle->Init(SoundOn);
        _sound = toggle->OnChangeValue.Subscribe([this](bool on) { SetSound(on); });
    }
    // The stored state applies at once, with a fade of 0; only a later change through SetSound
    // fades.
    engine::flow::MusicPlayer::For(engine).SetAudioVolume(SoundOn ? 1.0f : 0.0f, 0);

    if (auto* switcher = themeSwitch.Get()) {
        switcher->Init(ThemeState::PreferenceKey);
        _theme = switcher->OnClick.Subscribe([this](int index) { ChangeThemeClick(index); });
    }
    CurrentLanguage = Read(engine, "ui_lang", 0) == 1 ? AppLanguage::RU : AppLanguage::EN;
    if (auto* switcher = languageSwitch.Get()) {
        switcher->Init("ui_lang");
        _language = switcher->OnClick.Subscribe([this](int index) { ChangeLanguageClick(index); });
    }
    // The language is kept in two forms, the number under "ui_lang" and this text code. The code
    // is derived from the number here, so the store and the localization manager agree with
    // CurrentLanguage.
    std::string code = CurrentLanguage == AppLanguage::RU ? "RU" : "EN";
    StoreLanguageCode(engine, code);
    if (auto* manager = UILocalizationManager::Instance()) {
        manager->SetLanguage(code);
    }

    // A failed load is logged and the setup goes on, leaving _links as it was.
    auto links = WebLinks::Load(linksFile);
    if (links.Ok()) {
        _links = links.Value();
    } else {
        engine::Log::Error("Settings: " + links.Message());
    }
    Bind(connectAccountButton, [this] { ShowSignIn(); });
    Bind(signOutButton, [this] { SignOut(); });
    Bind(deleteAccountButton, [this] { DeleteAccount(); });
    // The page actions capture the menu and not the address, so they read _links at the moment of
    // the click.
    Bind(confidentialButton, [this] { OpenPage(_links.privacy); });
    Bind(webButton, [this] { OpenPage(_links.forum); });
    Bind(fbButton, [this] { OpenPage(_links.group); });
    Bind(instButton, [this] { OpenPage(_links.profile); });
    Bind(informationButton, [this] { ShowSupportWindow(); });
    Bind(clearCashButton, [this] { ClearCash(); });
    Bind(closeButton, [this] { CloseMenu(); });

    if (auto* group = anim.Get()) {
        engine::Handle<engine::ui::CanvasGroup> target(group);
        // One tween is built here, paused, and reused for each opening by ShowMenu. Its functions
        // check the handle because the group may be gone when they run; the getter then answers 1,
        // the fade's end value.
        _fade = engine::TweensOf(engine)
                    .To([target] { return target ? target->alpha : 1.0f; },
                        [target](float a) {
                            if (target) {
                                target->alpha = a;
                            }
                        },
                        1.0f, animSeconds)
                    .Keep()
                    .Pause();
    }
    CloseMenu();

    // -1 marks a theme that was never stored. It names no theme, so defaultColorTheme is taken,
    // and the check below uses the same mark to recognise a first start.
    int storedTheme = Read(engine, ThemeState::PreferenceKey, -1);
    ChangeTheme(ColorThemeFromNumber(storedTheme).value_or(defaultColorTheme));
    // On a first start the switcher read no stored theme and shows Light; now the default theme
    // is stored, it shows that one.
    if (auto* switcher = themeSwitch.Get(); switcher != nullptr && storedTheme < 0) {
        switcher->Init(ThemeState::PreferenceKey);
    }
    // Raised even if the language is the same as before, so that listeners subscribed before Init
    // learn the stored one.
    OnLanguageChange().Raise(CurrentLanguage);
}

// A button that is not set is skipped. The subscriptions are held in _buttons, which only grows,
// so Init must run once per menu or a click would run its action twice.
void SettingsMenu::Bind(engine::Handle<engine::ui::Button>& button, std::function<void()> action) {
    if (auto* target = button.Get()) {
        _buttons.push_back(target->OnClick.Subscribe(std::move(action)));
    }
}

void SettingsMenu::ShowMenu() {
    // The in-story menu may have changed the theme since the switcher was last set.
    if (auto* switcher = themeSwitch.Get()) {
        switcher->Init(ThemeState::PreferenceKey);
    }
    GetNode().SetActive(true);
    if (auto* group = anim.Get()) {
        // The last opening left alpha at 1, so without this reset the fade would have nothing to
        // show.
        group->alpha = 0;
        _fade.Retarget(1.0f);
    }
}

void SettingsMenu::CloseMenu() {
    GetNode().SetActive(false);
}

void SettingsMenu::OnEnable() {
    // The node can be enabled before Init has supplied the controller; the account rows then stay
    // as they are.
    if (_firebaseController != nullptr && _firebaseController->Auth) {
        UpdateVisual(_firebaseController->Auth->IsLoggin());
    }
}

void SettingsMenu::UpdateVisual(bool authMode) {
    if (auto* holder = Holder(connectAccountButton)) {
        holder->SetActive(!authMode);
    }
    if (auto* holder = Holder(signOutButton)) {
        holder->SetActive(authMode);
    }
    if (auto* holder = Holder(deleteAccountButton)) {
        holder->SetActive(authMode);
    }
    FitAccountRows(authMode);
}

// Signed out, the account takes one row where a signed-in player has two (sign out, then delete):
// the rows under the delete row move up by a row's step and the card shortens by as much, so that
// no empty band is left in the card.
void SettingsMenu::FitAccountRows(bool deleteShown) {
    engine::Node* deleteRow = Holder(deleteAccountButton);
    engine::Node* signOutRow = Holder(signOutButton);
    // The step is the difference between the two rows' positions, which means something only when
    // both hang in the same card.
    if (deleteRow == nullptr || signOutRow == nullptr || deleteRow->Parent() == nullptr ||
        signOutRow->Parent() != deleteRow->Parent()) {
        return;
    }
    const float deleteTop = deleteRow->Rect().anchoredPosition.y;
    // With sign-out at y -600 and delete at -720 the step is 120. Hiding delete gives raise 120
    // and by 120: the rows go up 120 and the card loses 120. Showing it again gives raise 0 and by
    // -120, which undoes both. A repeated call gives by 0 and stops, so the moves never add up.
    const float step = signOutRow->Rect().anchoredPosition.y - deleteTop;
    const float raise = deleteShown ? 0.0f : step;
    const float by = raise - _accountRowsRaised;
    if (by == 0) {
        return;
    }
    engine::Node& card = *deleteRow->Parent();
    // The list is gathered only while nothing is raised and is reused on the way back. Measured
    // after the move, a row from -840 would stand at -720, level with the delete row, and would be
    // missed.
    if (_accountRowsRaised == 0) {
        // Still at the prefab's own places: the rows under the delete row are the ones below it.
        _rowsUnderDelete.clear();
        for (const auto& child : card.Children()) {
            const engine::RectTransform& rect = child->Rect();
            // Only a child anchored to the card's top edge has a y that can be compared with
            // deleteTop. One anchored to the bottom edge follows that edge by itself when the card
            // shortens.
            bool hangsFromTheTop = rect.anchorMin.y == 1 && rect.anchorMax.y == 1;
            if (child.get() != deleteRow && hangsFromTheTop &&
                rect.anchoredPosition.y < deleteTop) {
                _rowsUnderDelete.emplace_back(child.get());
            }
        }
    }
    for (const auto& row : _rowsUnderDelete) {
        if (auto* node = row.Get()) {
            node->Rect().anchoredPosition.y += by;
        }
    }
    card.Rect().sizeDelta.y -= by;
    _accountRowsRaised = raise;
}

void SettingsMenu::SetSound(bool isOn) {
    SoundOn = isOn;
    Store(GetEngine(), "sound", isOn ? 1 : 0);
    engine::flow::MusicPlayer::For(GetEngine())
        .SetAudioVolume(isOn ? 1.0f : 0.0f, MusicFadeSeconds);
}

void SettingsMenu::SetNotify(bool isOn) {
    NotifyOn = isOn;
    Store(GetEngine(), "notify", isOn ? 1 : 0);
}

// The index is read as the theme's number, so the switcher's options must stand in the order of
// ColorTheme: Light at 0, Dark at 1. The two switches are recoloured after the theme has changed,
// not before.
void SettingsMenu::ChangeThemeClick(int themeIndex) {
    if (auto theme = ColorThemeFromNumber(themeIndex)) {
        ChangeTheme(*theme);
    }
    if (auto* toggle = notifySwitch.Get()) {
        toggle->ChangeBodyColor();
    }
    if (auto* toggle = soundSwitch.Get()) {
        toggle->ChangeBodyColor();
    }
}

void SettingsMenu::ChangeLanguageClick(int langIndex) {
    // Index 1 is Russian, the same numbering Init uses for "ui_lang".
    std::string code = langIndex == 1 ? "RU" : "EN";
    if (auto* manager = UILocalizationManager::Instance()) {
        manager->SetLanguage(code);
    }
    StoreLanguageCode(GetEngine(), code);
    StartRoutine(ReloadGame());
}

engine::Routine SettingsMenu::ReloadGame() {
    // Set before the wait, so IsReloading already answers true during the 0.1 second delay;
    // nothing here clears it.
    _reloading = true;
    co_await engine::WaitForSeconds(ReloadDelaySeconds);
    auto& engine = GetEngine();
    if (auto* manager = engine.Find(GameManagerRoot)) {
        engine.Destroy(*manager);
    }
    engine.LoadScene(FirstSceneIndex);
}

void SettingsMenu::SignOut() {
    auto signOut = [this] {
        // Checked when the player confirms, not when the dialog opens. The rows are not touched
        // here; they follow OnCompleteLogin.
        if (_firebaseController != nullptr && _firebaseController->Auth) {
            _firebaseController->Auth->SighOut();
        }
    };
    UILocalizedModal::Show("settings_signout_title", "settings_signout_body",
                           UILocalizedModal::Btns(UILocalizedModal::Btn("ui_yes", signOut),
                                                  UILocalizedModal::Btn("ui_cancel")));
}

void SettingsMenu::DeleteAccount() {
    auto remove = [this] {
        if (_firebaseController != nullptr && _firebaseController->Auth) {
            _firebaseController->Auth->DeleteAccount();
        }
    };
    UILocalizedModal::Show("settings_delete_title", "settings_delete_body",
                           UILocalizedModal::Btns(UILocalizedModal::Btn("ui_delete", remove),
                                                  UILocalizedModal::Btn("ui_cancel")));
}

void SettingsMenu::ShowSupportWindow() {
    AuthController* auth =
        _firebaseController != nullptr ? _firebaseController->Auth.get() : nullptr;
    if (auth == nullptr || !auth->IsLoggin()) {
        UILocalizedModal::Show("settings_info_title", "settings_not_auth",
                               UILocalizedModal::Btns(UILocalizedModal::Btn("ui_close")));
        return;
    }
    // The copy action keeps its own copy of the id, so it does not depend on the account still
    // being signed in when it is pressed.
    std::string id = auth->AuthUserData.ID;
    // The body contains the id, so it is formatted first and passed as finished text, where Show
    // is given a key.
    UILocalizedModal::ShowText(
        "settings_info_title", UILocalizationFormat::F("settings_uid_body", id),
        UILocalizedModal::Btns(
            UILocalizedModal::Btn("ui_copy", [id] { engine::ui::Clipboard::Set(id); }),
            UILocalizedModal::Btn("ui_back")));
}

void SettingsMenu::ClearCash() {
    UILocalizedModal::Show("settings_cache_cleared_title", "settings_cache_cleared_body",
                           UILocalizedModal::Btns(UILocalizedModal::Btn("ui_ok")));
}

void SettingsMenu::OpenPage(const std::string& address) {
    auto opened = engine::ui::OpenUrl(address);
    if (!opened.Ok()) {
        engine::Log::Error("Settings: the page was not opened: " + opened.Message());
    }
}

void SettingsMenu::OnDestroy() {
    // The fade was built with Keep, so finishing does not end it; it is ended here together with
    // the menu.
    _fade.Kill();
}

}  // namespace talebound
