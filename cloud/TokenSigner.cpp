/*
 * Issues and checks signed id tokens, and makes random tokens, user ids and token hashes. Sign and
 * Verify must run the mac over the same bytes, the text before the last dot, with the key the
 * signer holds. Verify goes in a fixed order, size and shape, then mac, then claims, so JSON is
 * parsed only once the mac has matched.
 */
#include "cloud/TokenSigner.h"

#include <sodium.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <vector>

namespace cloud {
namespace {

std::string ToBase64(const unsigned char* data, std::size_t size) {
    constexpr int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    std::string out(sodium_base64_ENCODED_LEN(size, variant), '\0');
    sodium_bin2base64(out.data(), out.size(), data, size, variant);
    // The encoded length counts the terminating NUL, which must not end up inside the token.
    out.resize(std::strlen(out.c_str()));
    return out;
}

std::optional<std::string> FromBase64(std::string_view text) {
    // Base64 decodes to fewer bytes than it has characters, so the text's own size is room enough.
    std::string out(text.size(), '\0');
    std::size_t length = 0;
    // With no end pointer passed, libsodium fails on characters it cannot decode instead of
    // stopping in front of them.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                          text.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0)
        return std::nullopt;
    out.resize(length);
    return out;
}

void Mac(const std::string& key, std::string_view message,
         unsigned char out[crypto_auth_hmacsha256_BYTES]) {
    crypto_auth_hmacsha256_state state;
    // The init/update/final form takes a key of any length; the one-shot call expects exactly
    // crypto_auth_hmacsha256_KEYBYTES.
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()),
                                key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.data()),
                                  message.size());
    crypto_auth_hmacsha256_final(&state, out);
}

constexpr std::size_t kMaxTokenBytes = 1024;

}  // namespace

TokenSigner::TokenSigner(std::string key) : _key(std::move(key)) {}

std::string TokenSigner::Sign(const std::string& uid, int64_t issuedAt, int64_t expiresAt) const {
    std::string payload =
        nlohmann::json{{"uid", uid}, {"iat", issuedAt}, {"exp", expiresAt}}.dump();
    std::string body =
        "v1." + ToBase64(reinterpret_cast<const unsigned char*>(payload.data()), payload.size());
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    Mac(_key, body, mac);
    return body + "." + ToBase64(mac, sizeof mac);
}

Outcome<std::string> TokenSigner::Verify(std::string_view token, int64_t now) const {
    auto invalid = [] { return MakeError(ErrorCode::InvalidToken, "the id token is not valid"); };
    if (token.size() > kMaxTokenBytes || token.substr(0, 3) != "v1.")
        return invalid();
    std::size_t dot = token.rfind('.');
    // The prefix check guarantees a dot at index 2, so rfind cannot miss; finding that one means
    // there is no mac part.
    if (dot <= 2)
        return invalid();
    auto mac = FromBase64(token.substr(dot + 1));
    // sodium_memcmp below reads a full mac's length, so a shorter one has to be turned away first.
    if (!mac || mac->size() != crypto_auth_hmacsha256_BYTES)
        return invalid();
    unsigned char expected[crypto_auth_hmacsha256_BYTES];
    Mac(_key, token.substr(0, dot), expected);
    if (sodium_memcmp(expected, mac->data(), sizeof expected) != 0)
        return invalid();
    auto payload = FromBase64(token.substr(3, dot - 3));
    if (!payload)
        return invalid();
    auto claims = nlohmann::json::parse(*payload, nullptr, false);
    if (!claims.is_object() || !claims.contains("uid") || !claims["uid"].is_string() ||
        !claims.contains("exp") || !claims["exp"].is_number_integer())
        return invalid();
    // The expiry second itself no longer counts: with exp 1000 a token passes at 999 and fails at
    // 1000.
    if (now >= claims["exp"].get<int64_t>())
        return MakeError(ErrorCode::TokenExpired, "the id token has expired");
    return claims["uid"].get<std::string>();
}

// The text is about a third longer than `bytes`: 32 bytes give 43 characters.
std::string RandomToken(std::size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    randombytes_buf(buffer.data(), buffer.size());
    return ToBase64(buffer.data(), buffer.size());
}

std::string NewUid() {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string uid(28, '\0');
    // sizeof counts the literal's NUL, so one less leaves the 62 letters and digits;
    // randombytes_uniform picks among them without modulo bias.
    for (char& c : uid)
        c = kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
    return uid;
}

// No key or salt goes in, so the same token always gives the same 64 digits and can be looked up
// by its hash.
std::string HashToken(std::string_view token) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(token.data()), token.size());
    char hex[2 * crypto_hash_sha256_BYTES + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

}  // namespace cloud
