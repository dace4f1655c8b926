#pragma once

#include "services/auth/HttpConnection.h"
#include "services/clouddb/DatabaseBackend.h"

namespace services {

// The tree of a talebound-cloud server.
class HttpDatabaseBackend final : public DatabaseBackend {
public:
    explicit HttpDatabaseBackend(const std::string& baseUrl);

    Outcome<std::string> Get(const std::string& idToken, const std::string& path) override;
    Outcome<Unit> Set(const std::string& idToken, const std::string& path,
                      const std::string& jsonText) override;
    Outcome<Unit> Remove(const std::string& idToken, const std::string& path) override;

    // "/v1/db/" and the path with every segment percent-encoded.
    static std::string Target(const std::string& path);

private:
    HttpConnection _connection;
};

}  // namespace services
