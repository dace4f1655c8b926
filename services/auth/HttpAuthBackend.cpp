/*
 * Turns account requests into JSON calls and the replies into tokens or a Failure. Sign-up,
 * sign-in and refresh differ only in path and body, so they share PostForTokens, which also reads
 * the answer; deletion sends the id token as bearer and ignores the body of a success. All
 * requests go through the one HttpConnection, whose ErrorOf explains a reply outside 2xx.
 */
#include "services/auth/HttpAuthBackend.h"

#include <nlohmann/json.hpp>

namespace services {

HttpAuthBackend::HttpAuthBackend(const std::string& baseUrl) : _connection(baseUrl) {}

Outcome<AccountTokens> HttpAuthBackend::SignUp(const std::string& email,
                                               const std::string& password) {
    return PostForTokens("/v1/accounts/signup",
                         nlohmann::json{{"email", email}, {"password", password}}.dump());
}

Outcome<AccountTokens> HttpAuthBackend::SignIn(const std::string& email,
                                               const std::string& password) {
    return PostForTokens("/v1/accounts/signin",
                         nlohmann::json{{"email", email}, {"password", password}}.dump());
}

Outcome<AccountTokens> HttpAuthBackend::Refresh(const std::string& refreshToken) {
    return PostForTokens("/v1/token", nlohmann::json{{"refreshToken", refreshToken}}.dump());
}

Outcome<Unit> HttpAuthBackend::DeleteAccount(const std::string& idToken) {
    auto reply = _connection.Send("DELETE", "/v1/accounts/me", idToken, std::nullopt);
    // Integer division leaves the class of the status: 204 gives 2 and passes, while 302 gives 3
    // and the 0 of a failed transport stays 0, so both become failures.
    if (reply.status / 100 != 2) {
        return HttpConnection::ErrorOf(reply);
    }
    return Unit{};
}

Outcome<AccountTokens> HttpAuthBackend::PostForTokens(const std::string& target,
                                                      const std::string& body) {
    auto reply = _connection.Send("POST", target, "", body);
    if (reply.status / 100 != 2) {
        return HttpConnection::ErrorOf(reply);
    }
    auto json = nlohmann::json::parse(reply.body, nullptr, false);
    // With exceptions off, a body that is not JSON parses to a discarded value, which is_object()
    // turns down. Only idToken is required; the fields below keep their defaults when absent or of
    // another type.
    if (!json.is_object() || !json.contains("idToken") || !json["idToken"].is_string()) {
        return Failure{"The cloud server sent an answer without a token",
                       static_cast<int>(AuthErrorCode::Failure),
                       {}};
    }
    AccountTokens tokens;
    tokens.idToken = json["idToken"].get<std::string>();
    if (json.contains("uid") && json["uid"].is_string()) {
        tokens.uid = json["uid"].get<std::string>();
    }
    if (json.contains("refreshToken") && json["refreshToken"].is_string()) {
        tokens.refreshToken = json["refreshToken"].get<std::string>();
    }
    if (json.contains("expiresIn") && json["expiresIn"].is_number_integer()) {
        tokens.expiresInSeconds = json["expiresIn"].get<std::int64_t>();
    } else if (json.contains("expiresIn") && json["expiresIn"].is_string()) {
        // The lifetime may also come as text: "3600" gives 3600, and text that does not start with
        // a number gives 0.
        tokens.expiresInSeconds = std::atoll(json["expiresIn"].get<std::string>().c_str());
    }
    if (json.contains("displayName") && json["displayName"].is_string()) {
        tokens.displayName = json["displayName"].get<std::string>();
    }
    return tokens;
}

}  // namespace services
