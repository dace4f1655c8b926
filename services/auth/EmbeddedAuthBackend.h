#pragma once

#include <memory>

#include "services/auth/AuthBackend.h"

namespace cloud {
class CloudCore;
struct ApiError;
}  // namespace cloud

namespace services {

// Accounts of the backend core running in this process.
class EmbeddedAuthBackend final : public AuthBackend {
public:
    explicit EmbeddedAuthBackend(std::shared_ptr<cloud::CloudCore> core);

    Outcome<AccountTokens> SignUp(const std::string& email, const std::string& password) override;
    Outcome<AccountTokens> SignIn(const std::string& email, const std::string& password) override;
    Outcome<AccountTokens> Refresh(const std::string& refreshToken) override;
    Outcome<Unit> DeleteAccount(const std::string& idToken) override;

    // The core's error in the account service's numbering.
    static Failure FailureOf(const cloud::ApiError& error);

private:
    std::shared_ptr<cloud::CloudCore> _core;
};

}  // namespace services
