// Access rules, tokens, sign-in throttling and the key file, on the SQLite store.
#include "cloud/CloudCore.h"
#include "cloud/PathRules.h"
#include "cloud/SecretKey.h"
#include "cloud/SignInThrottle.h"
#include "cloud/TokenSigner.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sodium.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <thread>

using namespace cloud;
using testing_support::TempDir;

namespace {

// A segment may be up to 128 characters long; 129 is too many. The dot names "." and ".." are
// refused while "..." is an ordinary name. The case with a null byte passes its length, since the
// string would otherwise end after the "a".
TEST(PathRules, Segments) {
    struct Case {
        std::string segment;
        bool valid;
    };
    const Case cases[] = {
        {"data", true},
        {"s12", true},
        {"awailable_items", true},
        {"a-b.c", true},
        {std::string(128, 'x'), true},
        {std::string(129, 'x'), false},
        {"", false},
        {".", false},
        {"..", false},
        {"...", true},
        {"a b", false},
        {"a/b", false},
        {"a\\b", false},
        {"a%2e", false},
        {"a\nb", false},
        {std::string("a\0b", 3), false},
        {"ключ", false},
        {"$key", false},
        {"a#b", false},
        {"a[0]", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidSegment(c.segment), c.valid) << c.segment;
}

// The owner's prefix is cut off and the rest keeps its leading slash; the account's root gives an
// empty subpath.
TEST(PathRules, OwnedSubpath) {
    struct Case {
        std::string path;
        ErrorCode code;
        std::string sub;
    };
    // For account U1, the paths of U10 and U show that the whole segment is compared, not a prefix
    // of it. Malformed paths give BadPath even inside the account's own tree, so "users/U1/../U2"
    // is never resolved.
    const Case cases[] = {
        {"users/U1", ErrorCode::None, ""},
        {"users/U1/data/diamonds", ErrorCode::None, "/data/diamonds"},
        {"users/U2/data", ErrorCode::Forbidden, ""},
        {"users/U10/data", ErrorCode::Forbidden, ""},
        {"users/U", ErrorCode::Forbidden, ""},
        {"users", ErrorCode::Forbidden, ""},
        {"Users/U1/data", ErrorCode::Forbidden, ""},
        {"data/U1", ErrorCode::Forbidden, ""},
        {"", ErrorCode::BadPath, ""},
        {"/users/U1", ErrorCode::BadPath, ""},
        {"users/U1/", ErrorCode::BadPath, ""},
        {"users//U1", ErrorCode::BadPath, ""},
        {"users/U1/../U2", ErrorCode::BadPath, ""},
        {"users/U1/./data", ErrorCode::BadPath, ""},
        {"users/U1/a b", ErrorCode::BadPath, ""},
    };
    for (const auto& c : cases) {
        auto sub = OwnedSubpath(c.path, "U1");
        EXPECT_EQ(sub.Code(), c.code) << c.path;
        if (sub.Ok()) {
            EXPECT_EQ(sub.Value(), c.sub) << c.path;
        }
    }
    std::string deep = "users/U1";
    // The path starts with two segments and the loop adds kMaxDepth - 2 more, which makes exactly
    // kMaxDepth. That is still accepted, and one more segment is not.
    for (size_t i = 2; i < kMaxDepth; ++i)
        deep += "/d";
    EXPECT_TRUE(OwnedSubpath(deep, "U1").Ok());
    EXPECT_EQ(OwnedSubpath(deep + "/d", "U1").Code(), ErrorCode::BadPath);
}

TEST(TokenSigner, AcceptsOnlyItsOwnUnexpiredTokens) {
    // sodium_init returns 1 when the library is already initialised, so any value from 0 up is a
    // success.
    ASSERT_GE(sodium_init(), 0);
    TokenSigner signer(std::string(32, 'k'));
    // The token is issued at 1000 and expires at 4600. The expiry is exclusive: 4599 still
    // verifies and 4600 does not.
    std::string token = signer.Sign("U1", 1000, 4600);
    EXPECT_EQ(signer.Verify(token, 1000).Value(), "U1");
    EXPECT_EQ(signer.Verify(token, 4599).Value(), "U1");
    EXPECT_EQ(signer.Verify(token, 4600).Code(), ErrorCode::TokenExpired);

    // Signed with the same key, so this token is good in itself; only joining its payload to the
    // mac of the U1 token makes it bad.
    std::string otherUser = TokenSigner(std::string(32, 'k')).Sign("U2", 1000, 4600);
    std::string payloadOfOther = otherUser.substr(0, otherUser.rfind('.'));
    std::string mac = token.substr(token.rfind('.'));
    std::vector<std::string> bad = {
        "",
        "v1.",
        "v1..",
        "garbage",
        token + "x",
        token.substr(0, token.size() - 2),
        payloadOfOther + mac,  // another payload under this token's mac
        TokenSigner(std::string(32, 'j')).Sign("U1", 1000, 4600),
        "v2" + token.substr(2),
        std::string(5000, 'a'),
    };
    // Flipping any single character of the payload or mac breaks the token.
    for (size_t i = 3; i < token.size(); i += 7) {
        // The index starts at 3, past the "v1." prefix, and moves by 7, so a sample of positions
        // is tried. An "A" becomes "B" and anything else becomes "A", so the character does
        // change.
        std::string flipped = token;
        flipped[i] = flipped[i] == 'A' ? 'B' : 'A';
        if (flipped != token && flipped[i] != '.')
            bad.push_back(flipped);
    }
    for (const auto& t : bad)
        EXPECT_EQ(signer.Verify(t, 1000).Code(), ErrorCode::InvalidToken) << t;
}

// Opens a CloudCore on a temporary directory with a clock that the tests move by hand. Calling
// Open again restarts the core on the same directory, so accounts and keys carry over. The limits
// are small, three failed sign-ins in 60 seconds, so that tests reach them in a few calls.
class CoreRules : public testing::Test {
protected:
    void Open(int tokenTtl = 3600, const std::function<void(CloudOptions&)>& more = nullptr) {
        // The old core is closed before another one opens the same directory.
        _core.reset();
        CloudOptions options;
        options.dataDir = _dir.Path().string();
        options.tokenTtlSeconds = tokenTtl;
        options.maxFailedSignIns = 3;
        options.signInWindowSeconds = 60;
        options.now = [this] { return _now.load(); };
        // Runs after the defaults are set, so a test can override any of them.
        if (more)
            more(options);
        auto core = CloudCore::Open(options);
        ASSERT_TRUE(core.Ok()) << core.Error().message;
        _core = std::move(core.Value());
    }

    // Members are destroyed in reverse order: the core goes first, while the clock it reads and
    // the directory it uses still exist.
    TempDir _dir;
    // Atomic because the core may read the clock from several threads at once, as in the test of
    // concurrent sign-ins.
    std::atomic<int64_t> _now{1'800'000'000};
    std::unique_ptr<CloudCore> _core;
};

TEST_F(CoreRules, CredentialsAreChecked) {
    Open();
    ASSERT_TRUE(_core->SignUp("taken@x.org", "secret1").Ok());
    struct Case {
        std::string email, password;
        ErrorCode signUp, signIn;
    };
    const Case cases[] = {
        {"", "secret1", ErrorCode::MissingEmail, ErrorCode::MissingEmail},
        {"  ", "secret1", ErrorCode::MissingEmail, ErrorCode::MissingEmail},
        {"new@x.org", "", ErrorCode::MissingPassword, ErrorCode::MissingPassword},
        {"new@x.org", "12345", ErrorCode::WeakPassword, ErrorCode::UserNotFound},
        {"no-at-sign", "secret1", ErrorCode::InvalidEmail, ErrorCode::InvalidEmail},
        {"a@b", "secret1", ErrorCode::InvalidEmail, ErrorCode::InvalidEmail},
        {"a@@b.org", "secret1", ErrorCode::InvalidEmail, ErrorCode::InvalidEmail},
        {"a b@c.org", "secret1", ErrorCode::InvalidEmail, ErrorCode::InvalidEmail},
        {"@c.org", "secret1", ErrorCode::InvalidEmail, ErrorCode::InvalidEmail},
        {"a@c.org.", "secret1", ErrorCode::InvalidEmail, ErrorCode::InvalidEmail},
        {"TAKEN@x.org", "secret1", ErrorCode::EmailInUse, ErrorCode::None},
        {"taken@x.org", std::string(1025, 'p'), ErrorCode::TooLarge, ErrorCode::TooLarge},
    };
    for (const auto& c : cases) {
        // The password is cut to 20 characters to keep the 1025-character one out of the trace.
        SCOPED_TRACE(c.email + " / " + c.password.substr(0, 20));
        EXPECT_EQ(_core->SignUp(c.email, c.password).Code(), c.signUp);
        EXPECT_EQ(_core->SignIn(c.email, c.password).Code(), c.signIn);
    }
}

TEST_F(CoreRules, ExpiredAndForeignTokensAreRefused) {
    Open();
    auto session = _core->SignUp("ttl@x.org", "secret1");
    ASSERT_TRUE(session.Ok());
    std::string path = "users/" + session->uid + "/data";
    EXPECT_TRUE(_core->Get(session->idToken, path).Ok());
    // With a lifetime of 3600 seconds the token still works at 3599 and is refused one second
    // later, by reads, writes and account calls alike.
    _now += 3599;
    EXPECT_TRUE(_core->Get(session->idToken, path).Ok());
    _now += 1;
    EXPECT_EQ(_core->Get(session->idToken, path).Code(), ErrorCode::TokenExpired);
    EXPECT_EQ(_core->Set(session->idToken, path, "1").Code(), ErrorCode::TokenExpired);
    EXPECT_EQ(_core->Me(session->idToken).Code(), ErrorCode::TokenExpired);
    EXPECT_EQ(_core->DeleteAccount(session->idToken).Code(), ErrorCode::TokenExpired);
    // The refresh token still gives a fresh id token.
    auto refreshed = _core->Refresh(session->refreshToken);
    ASSERT_TRUE(refreshed.Ok());
    EXPECT_TRUE(_core->Set(refreshed->idToken, path, "1").Ok());
    // No token at all is InvalidToken, not TokenExpired.
    EXPECT_EQ(_core->Get("", path).Code(), ErrorCode::InvalidToken);
}

TEST_F(CoreRules, RefreshTokensExpire) {
    Open();
    auto session = _core->SignUp("old@x.org", "secret1");
    ASSERT_TRUE(session.Ok());
    // 366 days is 31,622,400 seconds. An expired refresh token is reported as InvalidToken, unlike
    // an expired id token.
    _now += int64_t{366} * 24 * 3600;
    EXPECT_EQ(_core->Refresh(session->refreshToken).Code(), ErrorCode::InvalidToken);
}

TEST_F(CoreRules, RepeatedFailedSignInsAreThrottled) {
    Open();
    ASSERT_TRUE(_core->SignUp("target@x.org", "secret1").Ok());
    ASSERT_TRUE(_core->SignUp("bystander@x.org", "secret1").Ok());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(_core->SignIn("target@x.org", "wrong-1").Code(), ErrorCode::WrongPassword);
    // Even the right password is refused while the address is throttled, and case does not help.
    EXPECT_EQ(_core->SignIn("target@x.org", "secret1").Code(), ErrorCode::TooManyAttempts);
    EXPECT_EQ(_core->SignIn("Target@X.org", "secret1").Code(), ErrorCode::TooManyAttempts);
    EXPECT_TRUE(_core->SignIn("bystander@x.org", "secret1").Ok());
    // The window runs from the failures: 59 seconds on, the address is still refused, and at 60 it
    // is free. The refused attempts in between did not extend the wait.
    _now += 59;
    EXPECT_EQ(_core->SignIn("target@x.org", "secret1").Code(), ErrorCode::TooManyAttempts);
    _now += 1;
    EXPECT_TRUE(_core->SignIn("target@x.org", "secret1").Ok());
    // A success clears the count.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(_core->SignIn("target@x.org", "wrong-1").Code(), ErrorCode::WrongPassword);
    // Two failures, a success, two failures and a success: without the reset the third failure
    // would reach the limit of three, and the last sign-in would be refused.
    EXPECT_TRUE(_core->SignIn("target@x.org", "secret1").Ok());
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(_core->SignIn("target@x.org", "wrong-1").Code(), ErrorCode::WrongPassword);
    EXPECT_TRUE(_core->SignIn("target@x.org", "secret1").Ok());
    // Unknown addresses are throttled too, so they cannot be probed without limit.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(_core->SignIn("ghost@x.org", "secret1").Code(), ErrorCode::UserNotFound);
    // Three unknown-user answers used up the limit, just as wrong passwords do.
    EXPECT_EQ(_core->SignIn("ghost@x.org", "secret1").Code(), ErrorCode::TooManyAttempts);
}

TEST_F(CoreRules, ThrottlingStopsGuessersWithoutLockingOutTheOwner) {
    // The limit of three from the fixture still holds for one address from one network. These add
    // wider limits: 10 failures per network, 6 per account and 5 sign-ups per network.
    Open(3600, [](CloudOptions& o) {
        o.maxFailedPerNetwork = 10;
        o.maxFailedPerAccount = 6;
        o.maxSignUpsPerNetwork = 5;
    });
    const ClientInfo owner{"192.0.2.7"}, attacker{"203.0.113.5"},
        attackersNeighbour{"203.0.113.77"};
    ASSERT_TRUE(_core->SignUp("target@x.org", "secret1", owner).Ok());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(_core->SignIn("target@x.org", "wrong-1", attacker).Code(),
                  ErrorCode::WrongPassword);
    auto refused = _core->SignIn("target@x.org", "secret1", attacker);
    EXPECT_EQ(refused.Code(), ErrorCode::TooManyAttempts);
    // A refusal tells the client how long to wait.
    EXPECT_GT(refused.Error().retryAfterSeconds, 0);
    // The owner, on a network that has not failed, is not locked out.
    EXPECT_TRUE(_core->SignIn("target@x.org", "secret1", owner).Ok());

    // Guesses spread over many addresses from one network stop at the network's limit.
    int unknown = 0;
    for (int i = 0; i < 20; ++i)
        if (_core->SignIn("ghost" + std::to_string(i) + "@x.org", "wrong-1", attackersNeighbour)
                .Code() == ErrorCode::UserNotFound)
            ++unknown;
    // The network had already failed three times on the target account, so seven of the twenty
    // tries get through before its limit of 10. The refused attempt above was not counted.
    EXPECT_EQ(unknown, 10 - 3);
    EXPECT_EQ(_core->SignIn("other@x.org", "wrong-1", attackersNeighbour).Code(),
              ErrorCode::TooManyAttempts);

    // Guesses on one account from many networks: once it saw enough, only networks that have
    // not failed may try it; its owner still signs in.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(
            _core->SignIn("target@x.org", "wrong-1", {"10.0." + std::to_string(k) + ".1"}).Code(),
            ErrorCode::WrongPassword);
    EXPECT_EQ(_core->SignIn("target@x.org", "secret1", {"10.0.0.9"}).Code(),
              ErrorCode::TooManyAttempts);
    EXPECT_TRUE(_core->SignIn("target@x.org", "secret1", owner).Ok());
    // This IPv6 network has no failures, so it may still sign in to the account.
    EXPECT_TRUE(_core->SignIn("target@x.org", "secret1", {"2001:db8:1:2::5"}).Ok());

    // Sign-ups are limited per network.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(
            _core->SignUp("new" + std::to_string(i) + "@x.org", "secret1", {"198.51.100.9"}).Ok());
    EXPECT_EQ(_core->SignUp("new5@x.org", "secret1", {"198.51.100.200"}).Code(),
              ErrorCode::TooManyAttempts);
    // Another /24 may sign up. That the same email succeeds here also shows that the refused
    // sign-up left no account behind.
    EXPECT_TRUE(_core->SignUp("new5@x.org", "secret1", {"198.51.101.1"}).Ok());

    // A window later the attacker's network may try again.
    _now += 60;
    // WrongPassword means that the password is being checked again; a network still throttled
    // would get TooManyAttempts.
    EXPECT_EQ(_core->SignIn("target@x.org", "wrong-1", attacker).Code(), ErrorCode::WrongPassword);
}

// An attempt has to be counted before the slow password check. If it were counted afterwards, many
// threads could pass the limit together while none had failed yet.
TEST_F(CoreRules, ConcurrentGuessesAreCountedBeforeTheyAreVerified) {
    Open();
    ASSERT_TRUE(_core->SignUp("busy@x.org", "secret1").Ok());
    std::atomic<int> verified{0}, refused{0};
    std::vector<std::thread> guessers;
    guessers.reserve(32);
    for (int i = 0; i < 32; ++i)
        guessers.emplace_back([&] {
            auto code = _core->SignIn("busy@x.org", "wrong-1", {"203.0.113.9"}).Code();
            (code == ErrorCode::WrongPassword ? verified : refused)++;
        });
    // All threads must finish before the counters are read.
    for (auto& g : guessers)
        g.join();
    // Of 32 attempts exactly three reach the password check, whatever the order of the threads,
    // and the other 29 are refused.
    EXPECT_EQ(verified.load(), 3);
    EXPECT_EQ(refused.load(), 29);
}

TEST(SignInThrottleBook, StaysBoundedAndKnowsNetworks) {
    SignInThrottle::Limits limits;
    // Far fewer entries than the 5000 attempts below, each with its own email and its own /24:
    // attempt 300 comes from 10.1.44.0.
    limits.maxEntries = 64;
    SignInThrottle throttle(limits);
    for (int i = 0; i < 5000; ++i)
        (void)throttle.Begin("a" + std::to_string(i) + "@x.org",
                             "10." + std::to_string(i / 256) + "." + std::to_string(i % 256) + ".0",
                             1000);  // each is let through; only the bookkeeping matters here
    EXPECT_LE(throttle.Tracked(), 64u);
    struct Case {
        std::string address, network;
    };
    // IPv4 is grouped by /24, also when written as an IPv6-mapped address, and IPv6 by /64 with
    // its groups padded to four digits. Text that is not an address stands for itself.
    const Case cases[] = {
        {"192.0.2.7", "192.0.2.0/24"},
        {"::ffff:192.0.2.200", "192.0.2.0/24"},
        {"2001:db8:1:2::5", "2001:0db8:0001:0002::/64"},
        {"2001:db8:1:2:ffff::1", "2001:0db8:0001:0002::/64"},
        {"", ""},
        {"not-an-address", "not-an-address"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SignInThrottle::NetworkOf(c.address), c.network) << c.address;
}

TEST_F(CoreRules, ValuesAreChecked) {
    Open();
    auto s = _core->SignUp("values@x.org", "secret1");
    ASSERT_TRUE(s.Ok());
    std::string root = "users/" + s->uid;
    struct Case {
        std::string json;
        ErrorCode code;
    };
    // Forty opening brackets that are never closed, to try deep nesting on the parser.
    std::string deep;
    for (int i = 0; i < 40; ++i)
        deep += "[";
    // Object keys become path segments and follow the segment rules, but keys inside an array do
    // not, as the last row shows. The oversized row is a valid number after 1,048,576 spaces, so
    // the size is taken from the text and not from the parsed value. The accepted row comes last,
    // and the read after the loop expects to find it alone.
    const Case cases[] = {
        {"{bad", ErrorCode::BadJson},
        {"", ErrorCode::BadJson},
        {"1 2", ErrorCode::BadJson},
        {"{\"a\":1,}", ErrorCode::BadJson},
        {deep, ErrorCode::BadJson},
        {R"({"a b":1})", ErrorCode::BadPath},
        {R"({"ok":{"..":1}})", ErrorCode::BadPath},
        {R"({"":1})", ErrorCode::BadPath},
        {std::string(1 << 20, ' ') + "1", ErrorCode::TooLarge},
        {R"({"fine":[{"any key":1}]})", ErrorCode::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(_core->Set(s->idToken, root + "/v", c.json).Code(), c.code)
            << c.json.substr(0, 40);
    // Nothing of the refused values landed.
    EXPECT_EQ(_core->Get(s->idToken, root).Value(), R"({"v":{"fine":[{"any key":1}]}})");

    // Keys count towards the depth limit.
    std::string path = root;
    // This builds a path of kMaxDepth - 1 segments, which leaves room for one more level.
    for (size_t i = 2; i < kMaxDepth - 1; ++i)
        path += "/d";
    // One key brings the depth to kMaxDepth, which is allowed; the nested key in the next write
    // goes one past it.
    EXPECT_TRUE(_core->Set(s->idToken, path, R"({"k":1})").Ok());
    EXPECT_EQ(_core->Set(s->idToken, path, R"({"k":{"k":1}})").Code(), ErrorCode::BadPath);
}

TEST_F(CoreRules, TheKeyFileIsPrivateAndKept) {
    Open();
    auto session = _core->SignUp("key@x.org", "secret1");
    ASSERT_TRUE(session.Ok());
    struct stat info {};
    ASSERT_EQ(::stat((_dir / "token-secret").c_str(), &info), 0);
    // The key file must be exactly readable and writable by its owner. For the database the check
    // is looser: no permission at all for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((_dir / "cloud.db").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0077, 0u);
    Open();  // a new process reads the same key: old tokens stay valid
    EXPECT_TRUE(_core->Me(session->idToken).Ok());

    TempDir other;
    // The unnamed stream is destroyed at the end of the statement, so the text is on disk before
    // the core opens the file.
    std::ofstream(other / "short") << "too short";
    CloudOptions options;
    options.dataDir = other.Path().string();
    options.secretFile = (other / "short").string();
    EXPECT_FALSE(CloudCore::Open(options).Ok());
    options.secretFile = (other / "missing").string();
    // A key file named in the options must exist; a missing one is an error and is not replaced by
    // a new key.
    EXPECT_FALSE(CloudCore::Open(options).Ok());
    std::ofstream(other / "given") << std::string(40, 'z');
    options.secretFile = (other / "given").string();
    auto core = CloudCore::Open(options);
    ASSERT_TRUE(core.Ok()) << core.Error().message;
    // A token signed with the other key is refused.
    EXPECT_EQ(core.Value()->Me(session->idToken).Code(), ErrorCode::InvalidToken);
    // With a key file given, no key of its own is made in the data directory.
    EXPECT_FALSE(std::filesystem::exists(other / "token-secret"));
}

// A start that cannot write the key (a full disk, here a file size limit) leaves no key file
// behind, so the next start makes a good one instead of failing on an empty file.
TEST(SecretKeyFile, IsWrittenWholeOrNotAtAll) {
    TempDir dir;
    auto file = dir / "token-secret";
    // The size limit is set in a child process, since it would otherwise hold for the rest of the
    // test run. Ignoring SIGXFSZ makes the write fail with an error instead of killing the child,
    // and _exit leaves without running the parent's exit handlers.
    pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // Ten bytes is less than the 64-byte key, so the write cannot complete.
        rlimit small{10, 10};
        ::setrlimit(RLIMIT_FSIZE, &small);
        ::_exit(LoadSecretKey(file, true).Ok() ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // 3 is the child's own code for a failed load, so a crash or another failure is not mistaken
    // for it.
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "a temporary file was left";
    // The same call without the limit makes the key, so the failed try left nothing in the way.
    // The second load must return the same bytes, which shows that an existing key is read and not
    // made again.
    auto key = LoadSecretKey(file, true);
    ASSERT_TRUE(key.Ok()) << key.Error().message;
    EXPECT_EQ(key.Value().size(), 64u);
    EXPECT_EQ(LoadSecretKey(file, true).Value(), key.Value());
}

}  // namespace
