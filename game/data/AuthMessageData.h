#pragma once

#include <string>

namespace talebound {

// The outcome of an account operation: a message for the player and whether it succeeded.
struct AuthMessageData {
    std::string Message;
    bool Success = false;
    friend bool operator==(const AuthMessageData&, const AuthMessageData&) = default;
};

}  // namespace talebound
