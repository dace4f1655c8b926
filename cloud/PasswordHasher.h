#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace cloud {

// Argon2id with libsodium's INTERACTIVE limits (about 80 ms and 64 MiB each). At most `slots`
// hashes run at once; further callers wait, so a burst of sign-ins cannot exhaust memory.
class PasswordHasher {
public:
    explicit PasswordHasher(int slots);

    // The encoded hash (algorithm, limits and salt included); nullopt when out of memory.
    std::optional<std::string> Hash(std::string_view password);
    bool Verify(const std::string& encodedHash, std::string_view password);

private:
    void Acquire();
    void Release();

    std::mutex _mutex;
    std::condition_variable _free;
    int _slots;
};

}  // namespace cloud
