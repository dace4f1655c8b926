#pragma once

#include <memory>
#include <optional>
#include <string>

namespace services {

// Error numbers of the account service. The numbers are part of its contract with the game: the
// game translates some of them into messages for the player.
enum class AuthErrorCode : int {
    Failure = 1,
    NetworkRequestFailed = 2,
    InvalidToken = 3,
    TooManyRequests = 4,
    RequestTooLarge = 5,
    AccountExistsWithDifferentCredentials = 6,
    EmailAlreadyInUse = 8,
    InvalidEmail = 11,
    WrongPassword = 12,
    UserNotFound = 14,
    WeakPassword = 23,
    MissingEmail = 37,
    MissingPassword = 38,
    Forbidden = 40,
    BadRequest = 41,
};

// Why a request failed: a message, optionally the service's error number, and the failure that
// caused it. A faulted task carries a chain three deep: the task's failure, the request's failure
// and, innermost, the service's own error (with its number when the service gave one).
struct Failure {
    std::string message;
    std::optional<int> errorCode;
    std::shared_ptr<const Failure> inner;

    // The whole chain in one line, outermost first.
    std::string FullDescription() const {
        std::string text = message;
        if (errorCode) {
            text += " (error " + std::to_string(*errorCode) + ")";
        }
        if (inner) {
            text += " ---> " + inner->FullDescription();
        }
        return text;
    }

    // A task's failure around a request's failure around the service's error.
    static Failure Wrap(std::string request, Failure serviceError) {
        Failure requestFailure{std::move(request), std::nullopt,
                               std::make_shared<const Failure>(std::move(serviceError))};
        return Failure{"One or more errors occurred.", std::nullopt,
                       std::make_shared<const Failure>(std::move(requestFailure))};
    }
};

}  // namespace services
