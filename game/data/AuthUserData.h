#pragma once

#include <string>

namespace talebound {

// The signed-in player's account data as the game keeps it.
struct AuthUserData {
    std::string Name;
    std::string ID;
    std::string Token;  // the identity token; never written to the log

    // The record after sign-out or deletion: "none" in every field.
    static AuthUserData Empty() { return {"none", "none", "none"}; }
    friend bool operator==(const AuthUserData&, const AuthUserData&) = default;
};

}  // namespace talebound
