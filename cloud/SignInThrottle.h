#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace cloud {

// Counts sign-in failures so that guessing is slow without locking anyone out:
// - per account and client network: a client that failed `perAccountAndNetwork` times on an
//   account waits for the window to pass; other clients are not affected;
// - per client network, over every account: guesses spread over many addresses are stopped;
// - per account, over every network: once an account saw `perAccount` failures, only clients
//   whose network has not failed lately may still try it, so its owner still signs in.
// An attempt counts as a failure from Begin until Finish says it succeeded, so concurrent guesses
// cannot all pass the check before any of them is verified. Sign-ups are counted per network.
// Every call costs constant time; at most `maxEntries` counters are kept (the least recently used
// goes first).
class SignInThrottle {
public:
    struct Limits {
        int perAccountAndNetwork = 5;
        int perNetwork = 50;
        int perAccount = 50;
        int signUpsPerNetwork = 30;
        int windowSeconds = 300;
        std::size_t maxEntries = 200000;
    };

    explicit SignInThrottle(const Limits& limits);

    // Seconds to wait when the attempt is refused; nullopt when it may go on (and now counts).
    std::optional<int> Begin(const std::string& account, const std::string& network, int64_t now);
    // Ends an attempt that Begin let through.
    void Finish(const std::string& account, const std::string& network, bool succeeded,
                int64_t now);
    // Seconds to wait when the network signed up too often; nullopt when it may (and it counts).
    std::optional<int> BeginSignUp(const std::string& network, int64_t now);

    // The network a client address belongs to: the /24 of an IPv4 address, the /64 of an IPv6
    // one; the text itself when it is neither.
    static std::string NetworkOf(const std::string& address);

    // Counters kept now (at most maxEntries).
    std::size_t Tracked();

private:
    struct Counter {
        int64_t windowStart = 0;
        int count = 0;
        std::list<std::string>::iterator age;
    };
    Counter& At(const std::string& key, int64_t now);
    int Wait(const Counter& counter, int64_t now) const;
    void Undo(const std::string& key, int64_t now);

    Limits _limits;
    std::mutex _mutex;
    std::unordered_map<std::string, Counter> _counters;
    std::list<std::string> _ages;  // most recently used first
};

}  // namespace cloud
