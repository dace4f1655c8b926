/*
 * Carries out the tree operations as HTTP requests: GET reads, PUT writes and DELETE removes, each
 * at the target built from the path and with the id token. KindOf() sorts failures by their
 * AuthErrorCode number, which tells the client whether a retry can help.
 */
#include "services/clouddb/HttpDatabaseBackend.h"

#include <cctype>

#include "services/clouddb/DbPath.h"

namespace services {

FailureKind KindOf(const Failure& failure) {
    switch (static_cast<AuthErrorCode>(failure.errorCode.value_or(0))) {
        case AuthErrorCode::InvalidToken:
            return FailureKind::Unauthorized;
        case AuthErrorCode::NetworkRequestFailed:
        case AuthErrorCode::TooManyRequests:
        case AuthErrorCode::Failure:
            return FailureKind::Transient;
        // Codes not listed above count as final, so a new code that is worth retrying needs its
        // own case.
        default:
            return FailureKind::Rejected;
    }
}

HttpDatabaseBackend::HttpDatabaseBackend(const std::string& baseUrl) : _connection(baseUrl) {}

std::string HttpDatabaseBackend::Target(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string target = "/v1/db";
    for (const auto& segment : DbPath::Split(path)) {
        target += '/';
        // Unsigned, so that bytes above 127 stay positive for isalnum and the table index. A
        // space, 0x20, becomes "%20" from its halves 2 and 0.
        for (unsigned char c : segment) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                target += static_cast<char>(c);
            } else {
                target += '%';
                target += hex[c >> 4];
                target += hex[c & 15];
            }
        }
    }
    return target;
}

Outcome<std::string> HttpDatabaseBackend::Get(const std::string& idToken, const std::string& path) {
    auto reply = _connection.Send("GET", Target(path), idToken, std::nullopt);
    // A read needs the body, so just 200 will do, while the writes below accept any 2xx status:
    // 204 / 100 is 2.
    if (reply.status != 200) {
        return HttpConnection::ErrorOf(reply);
    }
    return reply.body;
}

Outcome<Unit> HttpDatabaseBackend::Set(const std::string& idToken, const std::string& path,
                                       const std::string& jsonText) {
    auto reply = _connection.Send("PUT", Target(path), idToken, jsonText);
    if (reply.status / 100 != 2) {
        return HttpConnection::ErrorOf(reply);
    }
    return Unit{};
}

Outcome<Unit> HttpDatabaseBackend::Remove(const std::string& idToken, const std::string& path) {
    auto reply = _connection.Send("DELETE", Target(path), idToken, std::nullopt);
    if (reply.status / 100 != 2) {
        return HttpConnection::ErrorOf(reply);
    }
    return Unit{};
}

}  // namespace services
