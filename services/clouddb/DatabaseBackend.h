#pragma once

#include <string>

#include "services/auth/Outcome.h"
#include "services/auth/Task.h"

namespace services {

// The tree operations of a backend, called on the database client's worker thread with the
// signed-in account's id token. Failures carry AuthErrorCode numbers.
class DatabaseBackend {
public:
    virtual ~DatabaseBackend() = default;
    // The subtree at `path` as JSON text, "null" when absent.
    virtual Outcome<std::string> Get(const std::string& idToken, const std::string& path) = 0;
    virtual Outcome<Unit> Set(const std::string& idToken, const std::string& path,
                              const std::string& jsonText) = 0;
    virtual Outcome<Unit> Remove(const std::string& idToken, const std::string& path) = 0;
};

// How the client treats a failure of the backend.
enum class FailureKind {
    Transient,     // unreachable, overloaded or broken for now: try again later
    Unauthorized,  // the token was refused: refresh it and try again
    Rejected,      // refused for good: retrying cannot help
};

FailureKind KindOf(const Failure& failure);

}  // namespace services
