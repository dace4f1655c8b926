#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/data/AuthController.h"
#include "game/data/AuthMessageData.h"

namespace talebound {

class FirebaseController;

// The panel in which the player signs in to an existing account or registers a new one with
// e-mail and password. Input is checked here first; only valid input reaches the account
// controller, whose answer is shown as the service gave it.
class SignInWindow final : public engine::Component {
public:
    static constexpr int MinPasswordLength = 6;

    // Configured.
    engine::Handle<engine::ui::Text> errorMessage;
    engine::Handle<engine::ui::InputField> email;
    engine::Handle<engine::ui::InputField> password;
    engine::Handle<engine::ui::Button> signInButton;
    engine::Handle<engine::ui::Button> registrationButton;
    engine::Handle<engine::ui::Button> closeButton;

    // Takes the account controller, empties the error label, hides the window and binds the
    // three buttons.
    void Init(FirebaseController& firebaseController);
    void ShowMenu();
    void CloseMenu();
    bool IsShown() const;

    void SignIn();
    void Register();
    // The local checks, in order: both fields filled, the password long enough, an e-mail
    // address somewhere in the e-mail text. The first failing one writes its message.
    bool ValidateInput();
    void LoginComplete(const AuthMessageData& data);

    // Whether some part of `text` reads as an e-mail address (a search, not a whole match).
    static bool ContainsEmailAddress(std::string_view text);
    // Code points, not bytes: a Cyrillic password is as long as it looks.
    static int CharacterCount(std::string_view text);

protected:
    void OnDestroy() override;

private:
    void ShowError(std::string text);
    AuthController::AuthCallback Answer();

    AuthController* _authController = nullptr;
    // Answers that arrive after the window has gone are dropped.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
    engine::Subscription _signInClick;
    engine::Subscription _registrationClick;
    engine::Subscription _closeClick;
};

}  // namespace talebound
