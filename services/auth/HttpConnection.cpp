/*
 * Sends JSON requests through httplib and turns what goes wrong into a Failure with an
 * AuthErrorCode. Send returns an HttpReply without judging the HTTP status; the caller does that
 * and passes an unsuccessful reply to ErrorOf. ErrorOf prefers the error name or number in the
 * body and falls back on the HTTP status.
 */
#include "services/auth/HttpConnection.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

namespace services {

struct HttpConnection::Impl {
    explicit Impl(const std::string& baseUrl) : client(baseUrl) {
        client.set_tcp_nodelay(true);
        client.set_keep_alive(true);
        // Seconds, then microseconds. Send blocks its thread, so these limits bound how long a
        // silent server holds up a connect, a read or a write.
        client.set_connection_timeout(3, 0);
        client.set_read_timeout(10, 0);
        client.set_write_timeout(10, 0);
    }
    httplib::Client client;
};

bool IsHttpUrl(const std::string& value) {
    return (value.rfind("http://", 0) == 0 && value.size() > 7) ||
           (value.rfind("https://", 0) == 0 && value.size() > 8);
}

HttpConnection::HttpConnection(const std::string& baseUrl)
    : _impl(std::make_unique<Impl>(baseUrl)) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
HttpConnection::~HttpConnection() = default;

HttpReply HttpConnection::Send(const std::string& method, const std::string& target,
                               const std::string& bearer,
                               const std::optional<std::string>& jsonBody) {
    httplib::Headers headers;
    if (!bearer.empty()) {
        headers.emplace("Authorization", "Bearer " + bearer);
    }
    // Stays as it is for a method outside the four below, so such a call sends nothing and returns
    // status 0.
    httplib::Result result{nullptr, httplib::Error::Unknown};
    const std::string body = jsonBody.value_or("");
    if (method == "GET") {
        result = _impl->client.Get(target, headers);
    } else if (method == "POST") {
        result = _impl->client.Post(target, headers, body, "application/json");
    } else if (method == "PUT") {
        result = _impl->client.Put(target, headers, body, "application/json");
    } else if (method == "DELETE") {
        result = _impl->client.Delete(target, headers);
    }
    HttpReply reply;
    // Empty when no HTTP response arrived; a 404 or 500 is a result and goes back with its status.
    // Status stays 0 here, which ErrorOf reads as unreachable.
    if (!result) {
        reply.transportError = httplib::to_string(result.error());
        return reply;
    }
    reply.status = result->status;
    reply.body = result->body;
    return reply;
}

namespace {

// Keeps letters and digits in lower case, so "EMAIL_NOT_FOUND" and "email-not-found" both become
// "emailnotfound". The casts to unsigned char are needed because isalnum and tolower are undefined
// for negative char values.
std::string Normalised(const std::string& code) {
    std::string out;
    for (char c : code) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return out;
}

std::optional<AuthErrorCode> CodeFromName(const std::string& name) {
    // Keys must be in the form Normalised returns, lower case without separators, or they would
    // never match.
    static const std::pair<const char*, AuthErrorCode> table[] = {
        {"emailinuse", AuthErrorCode::EmailAlreadyInUse},
        {"emailexists", AuthErrorCode::EmailAlreadyInUse},
        {"emailalreadyinuse", AuthErrorCode::EmailAlreadyInUse},
        {"invalidemail", AuthErrorCode::InvalidEmail},
        {"wrongpassword", AuthErrorCode::WrongPassword},
        {"invalidpassword", AuthErrorCode::WrongPassword},
        {"usernotfound", AuthErrorCode::UserNotFound},
        {"emailnotfound", AuthErrorCode::UserNotFound},
        {"weakpassword", AuthErrorCode::WeakPassword},
        {"missingemail", AuthErrorCode::MissingEmail},
        {"missingpassword", AuthErrorCode::MissingPassword},
        {"toomanyattempts", AuthErrorCode::TooManyRequests},
        {"toomanyrequests", AuthErrorCode::TooManyRequests},
        {"invalidtoken", AuthErrorCode::InvalidToken},
        {"tokenexpired", AuthErrorCode::InvalidToken},
        {"invalidrefreshtoken", AuthErrorCode::InvalidToken},
        {"accountexistswithdifferentcredentials",
         AuthErrorCode::AccountExistsWithDifferentCredentials},
        {"forbidden", AuthErrorCode::Forbidden},
        {"badpath", AuthErrorCode::BadRequest},
        {"badjson", AuthErrorCode::BadRequest},
        {"toolarge", AuthErrorCode::RequestTooLarge},
    };
    const std::string key = Normalised(name);
    for (auto& [text, code] : table) {
        if (key == text) {
            return code;
        }
    }
    return std::nullopt;
}

}  // namespace

Failure HttpConnection::ErrorOf(const HttpReply& reply) {
    if (reply.status == 0) {
        return Failure{"The cloud server cannot be reached: " + reply.transportError,
                       static_cast<int>(AuthErrorCode::NetworkRequestFailed),
                       {}};
    }
    std::string message = "The cloud server answered " + std::to_string(reply.status);
    std::optional<AuthErrorCode> code;
    auto json = nlohmann::json::parse(reply.body, nullptr, false);
    if (json.is_object() && json.contains("error") && json["error"].is_object()) {
        const auto& error = json["error"];
        if (error.contains("message") && error["message"].is_string()) {
            message = error["message"].get<std::string>();
        }
        if (error.contains("code")) {
            if (error["code"].is_string()) {
                code = CodeFromName(error["code"].get<std::string>());
            } else if (error["code"].is_number_integer()) {
                // A number is taken over as it stands, without the table, and wins over the HTTP
                // status.
                code = static_cast<AuthErrorCode>(error["code"].get<int>());
            }
        }
    }
    // Still empty when the body is not the expected JSON, has no code or names an unknown one. A
    // plain 404 then becomes BadRequest and a 503 Failure, while a message found in the body is
    // kept.
    if (!code) {
        switch (reply.status) {
            case 401:
                code = AuthErrorCode::InvalidToken;
                break;
            case 400:
                code = AuthErrorCode::BadRequest;
                break;
            case 403:
                code = AuthErrorCode::Forbidden;
                break;
            case 413:
                code = AuthErrorCode::RequestTooLarge;
                break;
            case 429:
                code = AuthErrorCode::TooManyRequests;
                break;
            default:
                code = reply.status >= 400 && reply.status < 500 ? AuthErrorCode::BadRequest
                                                                 : AuthErrorCode::Failure;
                break;
        }
    }
    return Failure{message, static_cast<int>(*code), {}};
}

}  // namespace services
