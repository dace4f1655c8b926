/*
 * Takes the player's e-mail and password from the input fields to the account controller and
 * brings the answer back. Both buttons go through ValidateInput first; a request then carries a
 * callback from Answer, which leads to LoginComplete and either closes the window or shows the
 * message. Init must run first, as it supplies the controller and the click subscriptions.
 */
#include "game/ui/signin/SignInWindow.h"

#include <regex>

#include "engine/core/Node.h"
#include "game/data/FirebaseController.h"
#include "game/ui/localization/UILocalizationFormat.h"

namespace talebound {

namespace {

// Latin letters and digits only, so an address with other letters next to the at sign fails.
const std::regex& EmailPattern() {
    // Static, so the expression is compiled once and not at each check.
    static const std::regex pattern(
        "([a-zA-Z0-9]{1,20})[@]([a-zA-Z0-9]{2,10})[.]([a-zA-Z0-9]{2,10})");
    return pattern;
}

}  // namespace

void SignInWindow::Init(FirebaseController& firebaseController) {
    _authController = firebaseController.Auth.get();
    ShowError({});
    CloseMenu();
    if (auto* button = signInButton.Get()) {
        _signInClick = button->OnClick.Subscribe([this] { SignIn(); });
    }
    if (auto* button = registrationButton.Get()) {
        _registrationClick = button->OnClick.Subscribe([this] { Register(); });
    }
    if (auto* button = closeButton.Get()) {
        _closeClick = button->OnClick.Subscribe([this] { CloseMenu(); });
    }
}

void SignInWindow::ShowMenu() {
    ShowError({});
    GetNode().SetActive(true);
}

void SignInWindow::CloseMenu() {
    GetNode().SetActive(false);
}

bool SignInWindow::IsShown() const {
    return GetNode().ActiveInHierarchy();
}

void SignInWindow::SignIn() {
    ShowError({});
    if (!ValidateInput()) {
        return;
    }
    if (_authController == nullptr) {
        return;
    }
    // Both handles are known to be set here: an unset field reads as empty text, which
    // ValidateInput refuses.
    _authController->SignInEmailUser(email->GetText(), password->GetText(), Answer());
}

void SignInWindow::Register() {
    // The label is left as it is, so an earlier error stays visible while the request runs.
    if (!ValidateInput()) {
        return;
    }
    if (_authController == nullptr) {
        return;
    }
    _authController->CreateEmailUser(email->GetText(), password->GetText(), Answer());
}

bool SignInWindow::ValidateInput() {
    std::string emailText = email ? email->GetText() : std::string();
    std::string passwordText = password ? password->GetText() : std::string();
    if (emailText.empty() || passwordText.empty()) {
        ShowError(UILocalizationFormat::L("auth_fill_all"));
        return false;
    }
    if (CharacterCount(passwordText) < MinPasswordLength) {
        ShowError(UILocalizationFormat::L("auth_pass_len"));
        return false;
    }
    if (!ContainsEmailAddress(emailText)) {
        ShowError(UILocalizationFormat::L("auth_email_bad"));
        return false;
    }
    return true;
}

void SignInWindow::LoginComplete(const AuthMessageData& data) {
    if (data.Success) {
        CloseMenu();
        return;
    }
    // The account controller's texts are shown as they come.
    ShowError(data.Message);
}

bool SignInWindow::ContainsEmailAddress(std::string_view text) {
    return std::regex_search(text.begin(), text.end(), EmailPattern());
}

int SignInWindow::CharacterCount(std::string_view text) {
    int count = 0;
    for (unsigned char c : text) {
        // In UTF-8 a continuation byte has 10 as its top bits and is not counted. The letter "п"
        // is 0xD0 0xBF: the first masks to 0xC0 and counts, the second to 0x80 and does not, so
        // two bytes make one character.
        if ((c & 0xC0U) != 0x80U) {
            ++count;
        }
    }
    return count;
}

void SignInWindow::OnDestroy() {
    // This is the only lasting owner, so every callback still waiting sees its weak pointer
    // expire.
    _alive.reset();
}

void SignInWindow::ShowError(std::string text) {
    if (auto* label = errorMessage.Get()) {
        label->SetText(std::move(text));
    }
}

AuthController::AuthCallback SignInWindow::Answer() {
    std::weak_ptr<int> alive = _alive;
    return [this, alive](const AuthMessageData& data) {
        // Tested before any member is touched, because the window may be gone when the answer
        // arrives.
        if (!alive.expired()) {
            LoginComplete(data);
        }
    };
}

}  // namespace talebound
