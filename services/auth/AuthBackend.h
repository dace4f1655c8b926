#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "services/auth/Outcome.h"
#include "services/auth/Task.h"

namespace services {

// The tokens the backend hands out when an account signs in or refreshes.
struct AccountTokens {
    std::string uid;
    std::string idToken;
    std::string refreshToken;  // empty when the backend keeps the old one
    std::int64_t expiresInSeconds = 3600;
    std::optional<std::string> displayName;
};

// The account operations of a backend, called on the service's worker thread. Failures carry
// the service's error number (AuthErrorCode); a backend that cannot be reached gives
// NetworkRequestFailed.
class AuthBackend {
public:
    virtual ~AuthBackend() = default;
    virtual Outcome<AccountTokens> SignUp(const std::string& email,
                                          const std::string& password) = 0;
    virtual Outcome<AccountTokens> SignIn(const std::string& email,
                                          const std::string& password) = 0;
    virtual Outcome<AccountTokens> Refresh(const std::string& refreshToken) = 0;
    virtual Outcome<Unit> DeleteAccount(const std::string& idToken) = 0;
};

}  // namespace services
