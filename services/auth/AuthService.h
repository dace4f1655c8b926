#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "services/auth/Task.h"

namespace services {

// A signed-in account as the game sees it. The object's identity matters: the service hands out
// a new object for every sign-in, so "same user as before" is a pointer comparison.
class AuthUser {
public:
    virtual ~AuthUser() = default;
    virtual const std::string& UserId() const = 0;
    // None when the account has no display name.
    virtual const std::optional<std::string>& DisplayName() const = 0;
    // False once the user has signed out or been deleted.
    virtual bool IsValid() const = 0;
    // An identity token for the account; forcing a refresh asks the service for a new one.
    virtual Task<std::string> TokenAsync(bool forceRefresh) = 0;
    // Deletes the account with its whole data tree. The user is signed out at once.
    virtual Task<Unit> DeleteAsync() = 0;
};

struct SignInResult {
    std::shared_ptr<AuthUser> User;
};

// E-mail and password accounts. Requests complete on the service's own thread; StateChanged is
// raised on the main thread after every sign-in, sign-out and deletion, and once at start-up
// when a remembered user was restored.
class AuthService {
public:
    virtual ~AuthService() = default;

    // None when nobody is signed in or remembered. Safe from any thread.
    virtual std::shared_ptr<AuthUser> CurrentUser() const = 0;
    virtual Task<SignInResult> CreateUserWithEmailAndPasswordAsync(std::string email,
                                                                   std::string password) = 0;
    virtual Task<SignInResult> SignInWithEmailAndPasswordAsync(std::string email,
                                                               std::string password) = 0;
    virtual void SignOut() = 0;

    engine::Event<> StateChanged;
};

}  // namespace services
