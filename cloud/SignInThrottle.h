#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace cloud {

// Counts failed sign-ins per address in a sliding window. Once an address has `maxFailures`
// failures inside the window, Allowed() is false until the oldest of them leaves the window.
class SignInThrottle {
public:
    SignInThrottle(int maxFailures, int windowSeconds);

    bool Allowed(const std::string& address, int64_t now);
    void RecordFailure(const std::string& address, int64_t now);
    void Clear(const std::string& address);

private:
    void Prune(std::deque<int64_t>& failures, int64_t now) const;

    std::mutex _mutex;
    std::unordered_map<std::string, std::deque<int64_t>> _failures;
    int _maxFailures;
    int _windowSeconds;
};

}  // namespace cloud
