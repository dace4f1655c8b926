/*
 * Runs libsodium's password hashing behind a counting semaphore: Hash and Verify each take a slot,
 * compute outside the mutex and give the slot back.
 */
#include "cloud/PasswordHasher.h"

#include <sodium.h>

namespace cloud {

// At least one slot, or every Acquire would wait forever.
PasswordHasher::PasswordHasher(int slots) : _slots(slots < 1 ? 1 : slots) {}

void PasswordHasher::Acquire() {
    std::unique_lock lock(_mutex);
    _free.wait(lock, [&] { return _slots > 0; });
    --_slots;
}

void PasswordHasher::Release() {
    {
        std::lock_guard lock(_mutex);
        ++_slots;
    }
    _free.notify_one();
}

std::optional<std::string> PasswordHasher::Hash(std::string_view password) {
    char out[crypto_pwhash_STRBYTES];
    Acquire();
    int rc = crypto_pwhash_str_alg(
        out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
        crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13);
    // Released before the result is checked, so a failed hash returns its slot too.
    Release();
    if (rc != 0)
        return std::nullopt;
    return std::string(out);
}

bool PasswordHasher::Verify(const std::string& encodedHash, std::string_view password) {
    Acquire();
    int rc = crypto_pwhash_str_verify(encodedHash.c_str(), password.data(), password.size());
    Release();
    // False covers a malformed hash or failed allocation as well as a mismatch.
    return rc == 0;
}

}  // namespace cloud
