#pragma once

#include "tests/support/TempDir.h"

#include <memory>
#include <string>

namespace testing_support {

// A throw-away PostgreSQL server: initdb into a temporary directory and pg_ctl start on a free
// port of 127.0.0.1, as the unprivileged user "tbtest" when the tests run as root.
class PgTestServer {
public:
    // The one server of this test program, started on first use; null when it could not start
    // (Error() tells why).
    static PgTestServer* Shared();
    static const std::string& Error();
    // A server of the caller's own, for tests that stop and restart it; null when it cannot start.
    static std::unique_ptr<PgTestServer> StartPrivate(std::string& error);

    ~PgTestServer();
    PgTestServer(const PgTestServer&) = delete;
    PgTestServer& operator=(const PgTestServer&) = delete;

    // Stops the server at once (connections break) and starts it again on the same port.
    bool Stop();
    bool Restart();
    // The superuser's URL of the database.
    std::string BaseUrl() const;

    // A connection URL whose tables live in a new, empty schema of their own.
    std::string FreshSchemaUrl();

private:
    PgTestServer() = default;
    bool Start(std::string& error);
    bool StartOnPort();

    std::unique_ptr<TempDir> _dir;
    std::string _bin;
    std::string _runAs;  // "runuser -u tbtest -- " or ""
    int _port = 0;
    bool _running = false;
    int _schemas = 0;
};

// Skips the test when PostgreSQL cannot run here, and fails it instead when CI=true.
#define TB_REQUIRE_POSTGRES(server)                                                 \
    do {                                                                            \
        if (!(server)) {                                                            \
            const char* ci = std::getenv("CI");                                     \
            if (ci && std::string(ci) == "true")                                    \
                FAIL() << "PostgreSQL is required here: " << PgTestServer::Error(); \
            GTEST_SKIP() << "PostgreSQL cannot start: " << PgTestServer::Error();   \
        }                                                                           \
    } while (0)

}  // namespace testing_support
