/*
 * Declares the account backend that works over HTTP: the calls that yield tokens funnel into one
 * private helper, while deletion uses the connection directly.
 */
#pragma once

#include <memory>
#include <string>

#include "services/auth/AuthBackend.h"
#include "services/auth/HttpConnection.h"

namespace services {

// Accounts on a talebound-cloud server.
class HttpAuthBackend final : public AuthBackend {
public:
    explicit HttpAuthBackend(const std::string& baseUrl);

    Outcome<AccountTokens> SignUp(const std::string& email, const std::string& password) override;
    Outcome<AccountTokens> SignIn(const std::string& email, const std::string& password) override;
    Outcome<AccountTokens> Refresh(const std::string& refreshToken) override;
    Outcome<Unit> DeleteAccount(const std::string& idToken) override;

private:
    Outcome<AccountTokens> PostForTokens(const std::string& target, const std::string& body);
    // Held by value, so the rule of one thread per connection applies to this whole object.
    HttpConnection _connection;
};

}  // namespace services
