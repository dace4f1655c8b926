/*
 * Follows the user of the authentication service and turns its asynchronous requests into engine
 * coroutines. A state notification, or the check posted by the constructor, leads to
 * AuthStateChanged, which compares the service's user with the remembered one and, for a new valid
 * user, fetches a token and announces the login through OnCompleteLogin. Creating an account and
 * signing in by e-mail report only to their own callback; the login itself arrives by the state
 * path. With nobody signed in, OnCompleteLogin is raised without a user instead. Requests pass
 * their outcome to the waiting coroutine through a shared record with an atomic flag.
 */
#include "game/data/AuthController.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "services/auth/Failure.h"

namespace talebound {

using services::AuthErrorCode;

AuthController::AuthController(engine::Component& owner,
                               std::shared_ptr<services::AuthService> service)
    : _service(std::move(service)),
      _signInRoutine(owner,
                     [this](services::Task<services::SignInResult> request, AuthCallback callback) {
                         return SignInRoutine(std::move(request), std::move(callback));
                     }),
      _createUserDataRoutine(owner, [this] { return CreateUserData(); }),
      _autonomicRoutine(owner, [this] { return SetAutonomicMode(); }),
      _googleSignInRoutine(owner, [this](AuthCallback callback) {
          return GoogleSignInRoutine(std::move(callback));
      }) {
    // The service may be null, which means the cloud is off; the controller then behaves as if
    // nobody were signed in.
    if (_service) {
        _stateSubscription = _service->StateChanged.Subscribe([this] { AuthStateChanged(); });
    }
    bool hasUser = _service && _service->CurrentUser();
    // With no user to restore, loading is complete at once. Otherwise the flag stays false until
    // CreateUserData has finished, whether the token request succeeded or not.
    _isLoaded = !hasUser;
    if (!hasUser) {
        _autonomicRoutine.Start();
        return;
    }
    // The notification of the restored user may have been delivered before this controller
    // subscribed; handle the user on the next frame too, so restoring cannot wait forever. When the
    // notification does come, it finds the same user and changes nothing.
    std::weak_ptr<int> alive = _alive;
    // The posted function can run after the controller is destroyed. It holds `_alive` weakly and
    // tests it first, so `this` is not touched in that case.
    owner.GetEngine().MainQueue().Post([this, alive] {
        if (!alive.expired()) {
            AuthStateChanged();
        }
    });
}

AuthController::~AuthController() {
    Detach();
}

void AuthController::Detach() {
    // The subscription goes before the service is released. Afterwards the methods take their
    // no-service path: IsLoggin gives false and CurrentUserId an empty string.
    _stateSubscription.Reset();
    _service.reset();
}

bool AuthController::IsLoggin() const {
    if (!_service) {
        return false;
    }
    auto current = _service->CurrentUser();
    // Being logged in needs more than a user in the service: it must be the one AuthStateChanged
    // has already taken over, and still valid. Between a change in the service and its handling
    // this is therefore false, while CurrentUserId already returns the new id.
    return current && current == _user && current->IsValid();
}

std::string AuthController::CurrentUserId() const {
    if (!_service) {
        return {};
    }
    auto current = _service->CurrentUser();
    return current ? current->UserId() : std::string();
}

void AuthController::CreateEmailUser(const std::string& email, const std::string& password,
                                     AuthCallback callback) {
    if (!_service) {
        // Without a service the callback runs before this method returns; otherwise SignInRoutine
        // calls it when the request ends. The failure built here has no error code, so
        // GetErrorMessage gives its full description and not one of the fixed texts.
        callback(AuthMessageData{
            GetErrorMessage(services::Failure::Wrap(
                "Account creation failed", {"The cloud is switched off", std::nullopt, {}})),
            false});
        return;
    }
    _signInRoutine.Start(_service->CreateUserWithEmailAndPasswordAsync(email, password),
                         std::move(callback));
}

void AuthController::SignInEmailUser(const std::string& email, const std::string& password,
                                     AuthCallback callback) {
    if (!_service) {
        callback(
            AuthMessageData{GetErrorMessage(services::Failure::Wrap(
                                "Sign-in failed", {"The cloud is switched off", std::nullopt, {}})),
                            false});
        return;
    }
    // Shares SignInRoutine with account creation, so both requests report their outcome in the
    // same way.
    _signInRoutine.Start(_service->SignInWithEmailAndPasswordAsync(email, password),
                         std::move(callback));
}

engine::Routine AuthController::SignInRoutine(services::Task<services::SignInResult> request,
                                              AuthCallback callback) {
    engine::Log::Warning("Begin sign in");
    // The record is shared by the coroutine and the continuation, so whichever of them lasts
    // longer still finds it alive.
    auto record = std::make_shared<RequestRecord>();
    request.ContinueWith([record](const services::Task<services::SignInResult>& task) {
        if (task.IsCanceled()) {
            record->result = {"Вход был отменен", false};
            engine::Log::Error(record->result.Message);
        } else if (task.IsFaulted()) {
            record->result = {GetErrorMessage(task.Exception()), false};
            engine::Log::Error(record->result.Message);
        } else {
            record->result = {"Аккаунт создан", true};
            const auto& user = task.Result().User;
            std::string name = user && user->DisplayName() ? *user->DisplayName() : std::string();
            engine::Log::Info(fmt::format("Аккаунт создан: {0} ({1})", name,
                                          user ? user->UserId() : std::string()));
        }
        // Last, and in the same completion: the routine reads the record once it sees this.
        record->finished.store(true, std::memory_order_release);
    });
    // Only a plain pointer goes into the awaited temporary: g++ 12 may destroy such temporaries
    // twice, which must not touch a reference count. The frame's `record` keeps it alive.
    RequestRecord* pending = record.get();
    // Checks the flag until the request has ended. The acquire load pairs with the release store
    // above, so the result is completely written when it is read here, whichever thread completed
    // the task.
    co_await engine::WaitUntil(
        [pending] { return pending->finished.load(std::memory_order_acquire); });
    engine::Log::Warning("Sign in " + record->result.Message);
    if (callback) {
        callback(record->result);
    }
}

void AuthController::AuthStateChanged() {
    if (!_service) {
        return;
    }
    auto current = _service->CurrentUser();
    // Makes repeated notifications harmless: the same user a second time starts no second token
    // request.
    if (current == _user) {
        return;
    }
    if (_user) {
        engine::Log::Info("Signed out " + _user->UserId());
    }
    // Must come before the test below, because IsLoggin compares the service's user with `_user`.
    // A change from one user to another logs the old one out and then starts the data request for
    // the new one; a change to no user stops after the log line.
    _user = current;
    if (IsLoggin()) {
        engine::Log::Info("Signed in ");
        _createUserDataRoutine.Start();
    }
}

engine::Routine AuthController::CreateUserData() {
    auto record = std::make_shared<RequestRecord>();
    // Needs a user, which AuthStateChanged ensures by starting this routine after IsLoggin has
    // succeeded. The local copy keeps that user for the whole request, even if `_user` changes
    // during the wait.
    auto user = _user;
    auto request = user->TokenAsync(true);
    request.ContinueWith([record, user](const services::Task<std::string>& task) {
        if (task.IsCanceled()) {
            engine::Log::Error("Вход отменен");
            record->result = {"Вход отменен", false};
        } else if (task.IsFaulted()) {
            engine::Log::Error("Не удалось войти в аккаунт (возможно удален)" +
                               task.Exception().FullDescription());
            record->result = {"Не удалось войти в аккаунт (возможно удален)", false};
        } else {
            // `record->user` is set on success alone, so its presence is what marks a login for
            // the code after the wait. An account without a display name becomes "no name".
            record->user = talebound::AuthUserData{user->DisplayName().value_or("no name"),
                                                   user->UserId(), task.Result()};
            record->result = {"Успешно зашёл " + user->UserId(), true};
            engine::Log::Info(record->result.Message);
        }
        // Last, and in the same completion: the routine reads the record once it sees this.
        record->finished.store(true, std::memory_order_release);
    });
    // Only a plain pointer goes into the awaited temporary: g++ 12 may destroy such temporaries
    // twice, which must not touch a reference count. The frame's `record` keeps it alive.
    RequestRecord* pending = record.get();
    co_await engine::WaitUntil(
        [pending] { return pending->finished.load(std::memory_order_acquire); });
    // Stored before the event is raised, so subscribers that read AuthUserData already see the new
    // user. After a failure the old value stays and the event carries no user.
    if (record->user) {
        AuthUserData = *record->user;
    }
    OnCompleteLogin.Raise(record->result, record->user);
    // Set after the subscribers have run and on failure too, so a rejected token does not hold up
    // loading.
    _isLoaded = true;
}

engine::Routine AuthController::SetAutonomicMode() {
    // The constructor starts this routine, and the frame's delay lets code that subscribes right
    // after construction still receive the event.
    co_await engine::NextFrame();
    OnCompleteLogin.Raise(AuthMessageData{"No login Data. Autonomic mode", false}, std::nullopt);
}

engine::Routine AuthController::GoogleSignInRoutine(AuthCallback) {
    // Kept for the account window's layout; nothing offers Google accounts.
    co_await engine::NextFrame();
}

void AuthController::SighOut() {
    if (_service) {
        _service->SignOut();
    }
    // The local data is cleared even without a service. `_user` is not changed here;
    // AuthStateChanged updates it when the service reports the change.
    AuthUserData = talebound::AuthUserData::Empty();
    _autonomicRoutine.Start();
}

void AuthController::DeleteAccount() {
    if (!_service) {
        return;
    }
    auto current = _service->CurrentUser();
    if (!current) {
        return;
    }
    // Raised before the deletion is requested, so subscribers run while the service still has this
    // user.
    OnDeleteAccount.Raise();
    current->DeleteAsync();
    AuthUserData = talebound::AuthUserData::Empty();
    _autonomicRoutine.Start();
}

std::string AuthController::GetErrorMessage(const services::Failure& failure) {
    // The code is looked for exactly two levels down the chain of causes. When it is there, as
    // with EmailAlreadyInUse, the player gets the matching fixed text; a shorter chain or a
    // missing code gives the full description.
    if (failure.inner && failure.inner->inner && failure.inner->inner->errorCode) {
        return GetErrorMessage(*failure.inner->inner->errorCode);
    }
    return failure.FullDescription();
}

std::string AuthController::GetErrorMessage(int errorCode) {
    switch (static_cast<AuthErrorCode>(errorCode)) {
        case AuthErrorCode::AccountExistsWithDifferentCredentials:
            return "Учетная запись уже существует с другими учетными данными";
        case AuthErrorCode::EmailAlreadyInUse:
            return "Учетная запись с таким адресом электронной почты уже существует";
        case AuthErrorCode::InvalidEmail:
            return "Неверная почта";
        case AuthErrorCode::WrongPassword:
            return "Неверный пароль";
        case AuthErrorCode::UserNotFound:
            return "Не найден аккаунт";
        case AuthErrorCode::WeakPassword:
            return "Слабый пароль";
        case AuthErrorCode::MissingEmail:
            return "Отсутствует электронная почта";
        case AuthErrorCode::MissingPassword:
            return "Отсутствует пароль";
        // Codes without a text of their own all end in this general message.
        default:
            return "Ошибка";
    }
}

}  // namespace talebound
