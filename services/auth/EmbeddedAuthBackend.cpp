/*
 * Answers account requests by calling a CloudCore in the same process and translating its results
 * into the account service's types. Sign-up, sign-in and refresh pass through TokensOf, which
 * turns a core session into AccountTokens. Errors from these and from deletion go to FailureOf,
 * which keeps the core's message and maps its code with CodeOf. Nothing here queues or locks: each
 * operation calls the core on the thread it was called from.
 */
#include "services/auth/EmbeddedAuthBackend.h"

#include "cloud/CloudCore.h"

namespace services {

namespace {

AuthErrorCode CodeOf(cloud::ErrorCode code) {
    // There is no default case, so a compiler that checks enum switches can point out a core code
    // added later. A value that matches no case falls through to the general Failure at the end.
    switch (code) {
        case cloud::ErrorCode::EmailInUse:
            return AuthErrorCode::EmailAlreadyInUse;
        case cloud::ErrorCode::InvalidEmail:
            return AuthErrorCode::InvalidEmail;
        case cloud::ErrorCode::WrongPassword:
            return AuthErrorCode::WrongPassword;
        case cloud::ErrorCode::UserNotFound:
            return AuthErrorCode::UserNotFound;
        case cloud::ErrorCode::WeakPassword:
            return AuthErrorCode::WeakPassword;
        case cloud::ErrorCode::MissingEmail:
            return AuthErrorCode::MissingEmail;
        case cloud::ErrorCode::MissingPassword:
            return AuthErrorCode::MissingPassword;
        // Both become InvalidToken, one of the codes on which CloudAuthService ends the session
        // after a failed refresh, so a refresh refused with TokenExpired signs the user out.
        case cloud::ErrorCode::InvalidToken:
        case cloud::ErrorCode::TokenExpired:
            return AuthErrorCode::InvalidToken;
        case cloud::ErrorCode::Forbidden:
            return AuthErrorCode::Forbidden;
        case cloud::ErrorCode::BadPath:
        case cloud::ErrorCode::BadJson:
            return AuthErrorCode::BadRequest;
        case cloud::ErrorCode::TooLarge:
            return AuthErrorCode::RequestTooLarge;
        case cloud::ErrorCode::TooManyAttempts:
            return AuthErrorCode::TooManyRequests;
        case cloud::ErrorCode::None:
        case cloud::ErrorCode::QuotaExceeded:
        case cloud::ErrorCode::Unavailable:
        case cloud::ErrorCode::Internal:
            break;
    }
    return AuthErrorCode::Failure;
}

Outcome<AccountTokens> TokensOf(cloud::Outcome<cloud::Session> session) {
    if (!session.Ok()) {
        return EmbeddedAuthBackend::FailureOf(session.Error());
    }
    // displayName is left unset, so accounts signed in through this backend show none, and
    // CloudAuthService leaves the name out of its remember file.
    AccountTokens tokens;
    tokens.uid = session->uid;
    tokens.idToken = session->idToken;
    tokens.refreshToken = session->refreshToken;
    tokens.expiresInSeconds = session->expiresIn;
    return tokens;
}

}  // namespace

Failure EmbeddedAuthBackend::FailureOf(const cloud::ApiError& error) {
    return Failure{error.message, static_cast<int>(CodeOf(error.code)), {}};
}

EmbeddedAuthBackend::EmbeddedAuthBackend(std::shared_ptr<cloud::CloudCore> core)
    : _core(std::move(core)) {}

Outcome<AccountTokens> EmbeddedAuthBackend::SignUp(const std::string& email,
                                                   const std::string& password) {
    return TokensOf(_core->SignUp(email, password));
}

Outcome<AccountTokens> EmbeddedAuthBackend::SignIn(const std::string& email,
                                                   const std::string& password) {
    return TokensOf(_core->SignIn(email, password));
}

Outcome<AccountTokens> EmbeddedAuthBackend::Refresh(const std::string& refreshToken) {
    return TokensOf(_core->Refresh(refreshToken));
}

Outcome<Unit> EmbeddedAuthBackend::DeleteAccount(const std::string& idToken) {
    auto done = _core->DeleteAccount(idToken);
    if (!done.Ok()) {
        return FailureOf(done.Error());
    }
    return Unit{};
}

}  // namespace services
