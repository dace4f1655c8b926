#pragma once

#include <functional>
#include <optional>
#include <string>

#include "services/auth/Outcome.h"

namespace services {

// Who the database client acts as.
struct Identity {
    std::string uid;
    std::string idToken;
};

// The account side that the database client needs. Every operation is safe from any thread.
class CloudIdentity {
public:
    virtual ~CloudIdentity() = default;
    // The signed-in account, or none.
    virtual std::optional<std::string> CurrentUid() const = 0;
    // A usable token for the signed-in account `uid`, refreshed when expired or when forced.
    // Blocks on the network; call it from a worker thread.
    virtual Outcome<Identity> GetIdentity(const std::string& uid, bool forceRefresh) = 0;
    // Called, on the service's thread, after the service has deleted an account.
    virtual int AddAccountDeletedListener(std::function<void(const std::string& uid)> listener) = 0;
    virtual void RemoveAccountDeletedListener(int id) = 0;
};

}  // namespace services
