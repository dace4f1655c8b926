#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/MainThreadQueue.h"
#include "engine/core/Result.h"
#include "services/auth/AuthService.h"
#include "services/clouddb/RealtimeDatabase.h"

namespace services {

// The account service and the database the game talks to; both empty when the cloud is off.
struct CloudServices {
    std::shared_ptr<AuthService> auth;
    std::shared_ptr<RealtimeDatabase> database;
    bool Enabled() const { return auth && database; }
};

// Builds the services for a --cloud value: "embedded" runs the backend in this process against
// a SQLite file in `dataDir`, "off" gives none, and "http://host:port" or "https://host[:port]"
// (through a TLS proxy) talks to a server. The remembered account and the pending writes are kept
// in `dataDir`, apart for each kind.
engine::Result<CloudServices> MakeCloudServices(const std::string& cloud,
                                                const std::filesystem::path& dataDir,
                                                engine::MainThreadQueue& mainThread);

}  // namespace services
