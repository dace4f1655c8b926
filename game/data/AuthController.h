#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/core/CoroutineObject.h"
#include "game/data/AuthMessageData.h"
#include "game/data/AuthUserData.h"
#include "services/auth/AuthService.h"

namespace talebound {

// The game's view of the player's account. It signs in or registers with e-mail and password,
// follows the service's sign-in state, fetches the signed-in user's data, signs out, deletes the
// account, and announces autonomic mode (play without an account) when there is no user.
// OnCompleteLogin is raised exactly once each time the account state settles.
class AuthController {
public:
    using AuthCallback = std::function<void(const AuthMessageData&)>;
    // The account state has settled; the user data is present only after a successful sign-in.
    using AuthStateHandler =
        std::function<void(const AuthMessageData&, const std::optional<talebound::AuthUserData>&)>;

    // `service` may be empty when the cloud is off: the player then always plays autonomic.
    AuthController(engine::Component& owner, std::shared_ptr<services::AuthService> service);
    ~AuthController();
    AuthController(const AuthController&) = delete;
    AuthController& operator=(const AuthController&) = delete;

    engine::Event<const AuthMessageData&, const std::optional<talebound::AuthUserData>&>
        OnCompleteLogin;
    engine::Event<> OnDeleteAccount;

    // Unset until the first sign-in completes; "none" in every field after sign-out or deletion.
    talebound::AuthUserData AuthUserData;

    // False while a remembered user is being restored; true once the first state has settled.
    bool IsLoaded() const { return _isLoaded; }
    // Whether the service's current user is the one this controller has seen and is valid.
    bool IsLoggin() const;
    // The identifier of the service's current user, empty when there is none.
    std::string CurrentUserId() const;

    void CreateEmailUser(const std::string& email, const std::string& password,
                         AuthCallback callback);
    void SignInEmailUser(const std::string& email, const std::string& password,
                         AuthCallback callback);
    void SighOut();
    void DeleteAccount();
    // Stops following the service and drops it; called when the owner goes away.
    void Detach();

    static std::string GetErrorMessage(const services::Failure& failure);
    static std::string GetErrorMessage(int errorCode);

private:
    // Filled by one completion on the service's thread, which sets `finished` last (release);
    // the routine reads the rest only after seeing it (acquire).
    struct RequestRecord {
        AuthMessageData result;
        std::optional<talebound::AuthUserData> user;
        std::atomic<bool> finished{false};
    };

    void AuthStateChanged();
    engine::Routine SignInRoutine(services::Task<services::SignInResult> request,
                                  AuthCallback callback);
    engine::Routine CreateUserData();
    engine::Routine SetAutonomicMode();
    engine::Routine GoogleSignInRoutine(AuthCallback callback);

    std::shared_ptr<services::AuthService> _service;
    std::shared_ptr<services::AuthUser> _user;
    // Lets work posted to the main thread see whether this controller still exists.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
    engine::Subscription _stateSubscription;
    bool _isLoaded = false;

    CoroutineObject<services::Task<services::SignInResult>, AuthCallback> _signInRoutine;
    CoroutineObject<> _createUserDataRoutine;
    CoroutineObject<> _autonomicRoutine;
    CoroutineObject<AuthCallback> _googleSignInRoutine;
};

}  // namespace talebound
