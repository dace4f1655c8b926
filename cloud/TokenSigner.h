#pragma once

#include "cloud/CloudCore.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace cloud {

// Id tokens: "v1.{payload}.{mac}", the payload base64url JSON {"uid","iat","exp"} and the mac
// HMAC-SHA256 over "v1.{payload}" with the server's key.
class TokenSigner {
public:
    explicit TokenSigner(std::string key);

    std::string Sign(const std::string& uid, int64_t issuedAt, int64_t expiresAt) const;
    // The token's uid; InvalidToken when it is malformed or its mac is wrong, TokenExpired when
    // `now` has reached its expiry.
    Outcome<std::string> Verify(std::string_view token, int64_t now) const;

private:
    std::string _key;
};

// Random text of `bytes` random bytes, base64url without padding.
std::string RandomToken(std::size_t bytes);
// A new user identifier: 28 random letters and digits.
std::string NewUid();
// SHA-256 of the text, in hex: how refresh tokens are stored.
std::string HashToken(std::string_view token);

}  // namespace cloud
