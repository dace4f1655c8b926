/*
 * Declares the database backend that calls a core in the same process instead of sending HTTP
 * requests.
 */
#pragma once

#include <memory>

#include "services/clouddb/DatabaseBackend.h"

namespace cloud {
// The forward declaration is enough for a shared_ptr member, so includers do not need the core's
// own header.
class CloudCore;
}

namespace services {

// The tree of the backend core running in this process.
class EmbeddedDatabaseBackend final : public DatabaseBackend {
public:
    explicit EmbeddedDatabaseBackend(std::shared_ptr<cloud::CloudCore> core);

    Outcome<std::string> Get(const std::string& idToken, const std::string& path) override;
    Outcome<Unit> Set(const std::string& idToken, const std::string& path,
                      const std::string& jsonText) override;
    Outcome<Unit> Remove(const std::string& idToken, const std::string& path) override;

private:
    std::shared_ptr<cloud::CloudCore> _core;
};

}  // namespace services
