/*
 * Turns the cloud setting into a pair of backends, one for accounts and one for the database tree,
 * and wraps each in its client service. The account service has to be created first, because the
 * database client is handed it. The embedded backends share one core, while the remote ones each
 * get the same base address.
 */
#include "services/clouddb/CloudServices.h"

#include "cloud/CloudCore.h"
#include "services/auth/CloudAuthService.h"
#include "services/auth/EmbeddedAuthBackend.h"
#include "services/auth/HttpAuthBackend.h"
#include "services/clouddb/CloudDatabase.h"
#include "services/clouddb/EmbeddedDatabaseBackend.h"
#include "services/clouddb/EmbeddedStoreFile.h"
#include "services/clouddb/HttpDatabaseBackend.h"

namespace services {

engine::Result<CloudServices> MakeCloudServices(const std::string& cloud,
                                                const std::filesystem::path& dataDir,
                                                engine::MainThreadQueue& mainThread) {
    // Being off is a success with two empty pointers, so callers test Enabled() rather than look
    // for an error.
    if (cloud == "off") {
        return CloudServices{};
    }
    std::unique_ptr<AuthBackend> authBackend;
    std::unique_ptr<DatabaseBackend> databaseBackend;
    std::string kind;
    if (cloud == "embedded") {
        cloud::CloudOptions options;
        options.dataDir = (dataDir / "cloud").string();
        options.store = "sqlite:" + (dataDir / "cloud" / "cloud.db").string();
        std::error_code ignored;
        std::filesystem::create_directories(dataDir / "cloud", ignored);
        // A damaged file would keep the cloud off on this and every later run.
        if (std::string error; !SetAsideWhenUnreadable(dataDir / "cloud" / "cloud.db", error)) {
            return engine::Error{"Cannot start the embedded cloud: " + error};
        }
        // The damage check has to come before this open, because it may rename the file that the
        // core is about to use.
        auto core = cloud::CloudCore::Open(options);
        if (!core.Ok()) {
            return engine::Error{"Cannot start the embedded cloud: " + core.Error().message};
        }
        // Both backends hold the core, so it lives until the last of them is gone.
        std::shared_ptr<cloud::CloudCore> shared = std::move(core).Value();
        authBackend = std::make_unique<EmbeddedAuthBackend>(shared);
        databaseBackend = std::make_unique<EmbeddedDatabaseBackend>(shared);
        kind = "embedded";
    } else if (IsHttpUrl(cloud)) {
        std::string base = cloud;
        while (base.size() > 7 && base.back() == '/') {
            base.pop_back();
        }
        authBackend = std::make_unique<HttpAuthBackend>(base);
        databaseBackend = std::make_unique<HttpDatabaseBackend>(base);
        kind = "remote";
    } else {
        return engine::Error{
            "--cloud must be embedded, off, http://host:port or https://host, not \"" + cloud +
            "\""};
    }
    // The kind keeps local and remote state apart, as in account-embedded.json and
    // account-remote.json.
    auto auth = CloudAuthService::Create(std::move(authBackend), mainThread,
                                         dataDir / ("account-" + kind + ".json"));
    auto database = CloudDatabase::Create(std::move(databaseBackend), auth, mainThread,
                                          dataDir / ("pending-writes-" + kind + ".db"));
    if (!database.Ok()) {
        return database.GetError();
    }
    return CloudServices{auth, std::move(database).Value()};
}

}  // namespace services
