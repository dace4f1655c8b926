#pragma once

#include <memory>
#include <optional>
#include <string>

#include "services/auth/Outcome.h"

namespace services {

// What the server answered; status 0 when it could not be reached.
struct HttpReply {
    int status = 0;
    std::string body;
    std::string transportError;
};

// One keep-alive connection to talebound-cloud. Not shared between threads: each worker owns one.
class HttpConnection {
public:
    // `baseUrl` is "http://host:port" or "https://host[:port]".
    explicit HttpConnection(const std::string& baseUrl);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    HttpReply Send(const std::string& method, const std::string& target, const std::string& bearer,
                   const std::optional<std::string>& jsonBody);

    // The server's error for a reply that is not a success: its {error: {code, message}} body
    // mapped onto AuthErrorCode, or the transport failure.
    static Failure ErrorOf(const HttpReply& reply);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

// Checks a --cloud value that names a server.
bool IsHttpUrl(const std::string& value);

}  // namespace services
