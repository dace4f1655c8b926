/*
 * Slows password guessing and mass sign-ups by counting attempts in fixed time windows. Counters
 * for a network, an account, the pair of both, and sign-ups share one map and one age list under a
 * single mutex. Begin raises three of them before the outcome is known, and a Finish that reports
 * success takes this back. The caller supplies the time in seconds.
 */
#include "cloud/SignInThrottle.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>

namespace cloud {
namespace {

// The leading "p", like "n", "a" and "s" elsewhere, keeps the kinds of counter apart in the shared
// map.
std::string PairKey(const std::string& account, const std::string& network) {
    std::string key = "p\n";
    key += account;
    key += '\n';
    key += network;
    return key;
}

}  // namespace

// A limit of 0 would refuse every attempt, and a window of 0 would restart every count at once. At
// least 16 entries means that the counters Begin holds by reference, being the most recently used,
// are not evicted by its own next At.
SignInThrottle::SignInThrottle(const Limits& limits) : _limits(limits) {
    _limits.perAccountAndNetwork = std::max(1, _limits.perAccountAndNetwork);
    _limits.perNetwork = std::max(1, _limits.perNetwork);
    _limits.perAccount = std::max(1, _limits.perAccount);
    _limits.signUpsPerNetwork = std::max(1, _limits.signUpsPerNetwork);
    _limits.windowSeconds = std::max(1, _limits.windowSeconds);
    _limits.maxEntries = std::max<std::size_t>(16, _limits.maxEntries);
}

// Call with the mutex held. Even a lookup for a refused attempt marks the key as used.
SignInThrottle::Counter& SignInThrottle::At(const std::string& key, int64_t now) {
    auto it = _counters.find(key);
    if (it == _counters.end()) {
        if (_counters.size() >= _limits.maxEntries) {
            // The key string lives in the list, so the map entry must go before pop_back destroys
            // it.
            _counters.erase(_ages.back());
            _ages.pop_back();
        }
        _ages.push_front(key);
        it = _counters.emplace(key, Counter{now, 0, _ages.begin()}).first;
    } else {
        _ages.splice(_ages.begin(), _ages, it->second.age);
    }
    Counter& counter = it->second;
    // With a 300 second window started at 1000, time 1299 still counts and 1300 starts afresh.
    if (now >= counter.windowStart + _limits.windowSeconds) {
        counter.windowStart = now;
        counter.count = 0;
    }
    return counter;
}

int SignInThrottle::Wait(const Counter& counter, int64_t now) const {
    return static_cast<int>(
        std::max<int64_t>(1, counter.windowStart + _limits.windowSeconds - now));
}

// The window may have restarted since Begin, leaving a count of 0, so it must not drop below that.
void SignInThrottle::Undo(const std::string& key, int64_t now) {
    Counter& counter = At(key, now);
    counter.count = std::max(0, counter.count - 1);
}

// All three checks come before the first increment, so a refused attempt adds to no count.
std::optional<int> SignInThrottle::Begin(const std::string& account, const std::string& network,
                                         int64_t now) {
    std::lock_guard lock(_mutex);
    Counter& byNetwork = At("n\n" + network, now);
    if (byNetwork.count >= _limits.perNetwork)
        return Wait(byNetwork, now);
    Counter& byPair = At(PairKey(account, network), now);
    if (byPair.count >= _limits.perAccountAndNetwork)
        return Wait(byPair, now);
    Counter& byAccount = At("a\n" + account, now);
    if (byAccount.count >= _limits.perAccount && byNetwork.count > 0)
        return Wait(byAccount, now);
    ++byNetwork.count;
    ++byPair.count;
    ++byAccount.count;
    return std::nullopt;
}

void SignInThrottle::Finish(const std::string& account, const std::string& network, bool succeeded,
                            int64_t now) {
    if (!succeeded)
        return;  // the attempt already counts as a failure
    std::lock_guard lock(_mutex);
    Undo("n\n" + network, now);
    Undo("a\n" + account, now);
    // The right password clears what this client had failed on this account.
    At(PairKey(account, network), now).count = 0;
}

std::optional<int> SignInThrottle::BeginSignUp(const std::string& network, int64_t now) {
    std::lock_guard lock(_mutex);
    Counter& counter = At("s\n" + network, now);
    if (counter.count >= _limits.signUpsPerNetwork)
        return Wait(counter, now);
    ++counter.count;
    return std::nullopt;
}

std::size_t SignInThrottle::Tracked() {
    std::lock_guard lock(_mutex);
    return _counters.size();
}

std::string SignInThrottle::NetworkOf(const std::string& address) {
    unsigned char bytes[16];
    if (inet_pton(AF_INET, address.c_str(), bytes) == 1) {
        char text[32];
        std::snprintf(text, sizeof text, "%u.%u.%u.0/24", bytes[0], bytes[1], bytes[2]);
        return text;
    }
    if (inet_pton(AF_INET6, address.c_str(), bytes) == 1) {
        static constexpr unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
        // An IPv4 address mapped into IPv6 gets the same key as its plain form, so both share one
        // counter.
        if (std::equal(bytes, bytes + 12, kMapped)) {
            char text[32];
            std::snprintf(text, sizeof text, "%u.%u.%u.0/24", bytes[12], bytes[13], bytes[14]);
            return text;
        }
        char text[48];
        std::snprintf(text, sizeof text, "%02x%02x:%02x%02x:%02x%02x:%02x%02x::/64", bytes[0],
                      bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7]);
        return text;
    }
    return address;
}

}  // namespace cloud
