/*
 * Passes the tree operations to the core in this process and turns its results into the Outcome
 * type of the backend interface. It keeps no state besides the shared core.
 */
#include "services/clouddb/EmbeddedDatabaseBackend.h"

#include "cloud/CloudCore.h"
#include "services/auth/EmbeddedAuthBackend.h"

namespace services {

EmbeddedDatabaseBackend::EmbeddedDatabaseBackend(std::shared_ptr<cloud::CloudCore> core)
    : _core(std::move(core)) {}

Outcome<std::string> EmbeddedDatabaseBackend::Get(const std::string& idToken,
                                                  const std::string& path) {
    auto value = _core->Get(idToken, path);
    if (!value.Ok()) {
        // The core's error is translated here because KindOf() sorts failures by their
        // AuthErrorCode number.
        return EmbeddedAuthBackend::FailureOf(value.Error());
    }
    return std::move(value).Value();
}

Outcome<Unit> EmbeddedDatabaseBackend::Set(const std::string& idToken, const std::string& path,
                                           const std::string& jsonText) {
    auto done = _core->Set(idToken, path, jsonText);
    if (!done.Ok()) {
        return EmbeddedAuthBackend::FailureOf(done.Error());
    }
    // Whatever the core returned on success is dropped; a write reports only that it was done.
    return Unit{};
}

Outcome<Unit> EmbeddedDatabaseBackend::Remove(const std::string& idToken, const std::string& path) {
    auto done = _core->Remove(idToken, path);
    if (!done.Ok()) {
        return EmbeddedAuthBackend::FailureOf(done.Error());
    }
    return Unit{};
}

}  // namespace services
