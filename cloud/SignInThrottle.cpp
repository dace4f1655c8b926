#include "cloud/SignInThrottle.h"

namespace cloud {

namespace {
// Past this many tracked addresses, stale entries are swept so memory stays bounded.
constexpr std::size_t kSweepAbove = 10000;
}  // namespace

SignInThrottle::SignInThrottle(int maxFailures, int windowSeconds)
    : _maxFailures(maxFailures < 1 ? 1 : maxFailures), _windowSeconds(windowSeconds) {}

void SignInThrottle::Prune(std::deque<int64_t>& failures, int64_t now) const {
    while (!failures.empty() && failures.front() <= now - _windowSeconds)
        failures.pop_front();
}

bool SignInThrottle::Allowed(const std::string& address, int64_t now) {
    std::lock_guard lock(_mutex);
    auto it = _failures.find(address);
    if (it == _failures.end())
        return true;
    Prune(it->second, now);
    return static_cast<int>(it->second.size()) < _maxFailures;
}

void SignInThrottle::RecordFailure(const std::string& address, int64_t now) {
    std::lock_guard lock(_mutex);
    if (_failures.size() > kSweepAbove) {
        for (auto it = _failures.begin(); it != _failures.end();) {
            Prune(it->second, now);
            it = it->second.empty() ? _failures.erase(it) : std::next(it);
        }
    }
    auto& failures = _failures[address];
    Prune(failures, now);
    failures.push_back(now);
    if (static_cast<int>(failures.size()) > _maxFailures)
        failures.pop_front();
}

void SignInThrottle::Clear(const std::string& address) {
    std::lock_guard lock(_mutex);
    _failures.erase(address);
}

}  // namespace cloud
