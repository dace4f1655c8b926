/*
 * Implements accounts with sign-up, sign-in and token refresh, and a JSON tree of data for each
 * user. CloudCore::Open loads the signing key, opens the store and builds CloudCoreImpl, which
 * joins them with a throttle, a password hasher and a write queue. A data call verifies the id
 * token, narrows the path to the caller's own tree, and then reads straight from the store or
 * hands an operation to the queue. Error codes share one table of names and HTTP statuses, and
 * store errors pass through StoreFailure, which keeps their details from the client.
 */
#include "cloud/CloudCore.h"

#include "cloud/CloudLog.h"
#include "cloud/PasswordHasher.h"
#include "cloud/PathRules.h"
#include "cloud/SecretKey.h"
#include "cloud/SignInThrottle.h"
#include "cloud/Store.h"
#include "cloud/TokenSigner.h"
#include "cloud/TreeJson.h"
#include "cloud/WriteQueue.h"

#include <engine/core/Log.h>

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

namespace cloud {

namespace {

struct CodeInfo {
    ErrorCode code;
    const char* name;
    int status;
};

// INTERNAL must stay last, because InfoOf falls back to the last row for a code that has none.
// WrongPassword, for example, gives WRONG_PASSWORD and 400.
constexpr CodeInfo kCodes[] = {
    {ErrorCode::None, "NONE", 200},
    {ErrorCode::EmailInUse, "EMAIL_IN_USE", 409},
    {ErrorCode::InvalidEmail, "INVALID_EMAIL", 400},
    {ErrorCode::WrongPassword, "WRONG_PASSWORD", 400},
    {ErrorCode::UserNotFound, "USER_NOT_FOUND", 404},
    {ErrorCode::WeakPassword, "WEAK_PASSWORD", 400},
    {ErrorCode::MissingEmail, "MISSING_EMAIL", 400},
    {ErrorCode::MissingPassword, "MISSING_PASSWORD", 400},
    {ErrorCode::InvalidToken, "INVALID_TOKEN", 401},
    {ErrorCode::TokenExpired, "TOKEN_EXPIRED", 401},
    {ErrorCode::Forbidden, "FORBIDDEN", 403},
    {ErrorCode::BadPath, "BAD_PATH", 400},
    {ErrorCode::BadJson, "BAD_JSON", 400},
    {ErrorCode::TooLarge, "TOO_LARGE", 413},
    {ErrorCode::TooManyAttempts, "TOO_MANY_ATTEMPTS", 429},
    {ErrorCode::QuotaExceeded, "QUOTA_EXCEEDED", 507},
    {ErrorCode::Unavailable, "UNAVAILABLE", 503},
    {ErrorCode::Internal, "INTERNAL", 500},
};

const CodeInfo& InfoOf(ErrorCode code) {
    for (const auto& info : kCodes)
        if (info.code == code)
            return info;
    return kCodes[std::size(kCodes) - 1];
}

constexpr std::size_t kMinPassword = 6;
constexpr std::size_t kMaxPassword = 1024;
constexpr std::size_t kMaxEmail = 254;

std::string NormaliseEmail(std::string_view email) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!email.empty() && isSpace(email.front()))
        email.remove_prefix(1);
    while (!email.empty() && isSpace(email.back()))
        email.remove_suffix(1);
    std::string out(email);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return out;
}

// One "@", a non-empty local part, a domain with a dot that neither starts nor ends it, and no
// spaces or control characters.
bool LooksLikeEmail(const std::string& email) {
    if (email.size() > kMaxEmail)
        return false;
    for (unsigned char c : email)
        if (c <= ' ' || c == 0x7f)
            return false;
    auto at = email.find('@');
    if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos)
        return false;
    std::string domain = email.substr(at + 1);
    auto dot = domain.find('.');
    return dot != std::string::npos && dot != 0 && domain.back() != '.' &&
           domain.find("..") == std::string::npos;
}

// Checks shared by sign-up and sign-in, in the order the client reports them.
std::optional<ApiError> CheckCredentials(const std::string& email, std::string_view password) {
    // Missing fields are reported before malformed ones, so an empty form gets MISSING_EMAIL. The
    // upper length limit applies before either caller hashes or verifies, which bounds the input
    // to the hasher.
    if (email.empty())
        return MakeError(ErrorCode::MissingEmail, "an e-mail address is required");
    if (password.empty())
        return MakeError(ErrorCode::MissingPassword, "a password is required");
    if (!LooksLikeEmail(email))
        return MakeError(ErrorCode::InvalidEmail, "the e-mail address is not valid");
    if (password.size() > kMaxPassword)
        return MakeError(ErrorCode::TooLarge, "the password is longer than 1024 bytes");
    return std::nullopt;
}

// Changes go through _writes, while lookups and subtree reads go to _store directly. What a direct
// read found can be out of date when a queued operation runs, so operations check again what they
// depend on.
class CloudCoreImpl : public CloudCore {
public:
    // hardware_concurrency may return 0, so the clamp gives at least 1 hash at a time, and at most
    // 4: 2 cores give 2, 16 give 4. A positive maxConcurrentHashes is taken as it is.
    CloudCoreImpl(const CloudOptions& options, std::unique_ptr<Store> store, std::string key)
        : _options(options),
          _store(std::move(store)),
          _writes(*_store),
          _signer(std::move(key)),
          _hasher(options.maxConcurrentHashes > 0
                      ? options.maxConcurrentHashes
                      : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u))),
          _throttle(SignInThrottle::Limits{
              options.maxFailedSignIns, options.maxFailedPerNetwork, options.maxFailedPerAccount,
              options.maxSignUpsPerNetwork, options.signInWindowSeconds}) {
        // Token times, refresh expiry and throttling all ask _options.now, so a supplied clock
        // drives them together; the default is the system clock in whole seconds.
        if (!_options.now)
            _options.now = [] {
                return std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                    .count();
            };
    }

    Outcome<Session> SignUp(std::string_view emailText, std::string_view password,
                            const ClientInfo& client) override {
        std::string email = NormaliseEmail(emailText);
        if (auto error = CheckCredentials(email, password))
            return *error;
        if (password.size() < kMinPassword)
            return MakeError(ErrorCode::WeakPassword,
                             "the password must have at least 6 characters");
        if (auto wait =
                _throttle.BeginSignUp(SignInThrottle::NetworkOf(client.address), _options.now()))
            return TooMany("too many sign-ups from this network; try later", *wait);
        // Refuse a taken address before spending a hash on it; the insert below still decides.
        auto existing = _store->FindAccountByEmail(email);
        if (!existing)
            return StoreFailure(existing.Error());
        if (existing.Value())
            return EmailInUse();
        auto hash = _hasher.Hash(password);
        if (!hash)
            return MakeError(ErrorCode::Internal, "cannot hash the password");
        Account account{NewUid(), email, *hash, "", _options.now()};
        Session session = NewSession(account);
        // Two sign-ups with one address can both pass the lookup above; InsertAccount returning
        // false settles that race. The account and the hash of its first refresh token go into one
        // operation. The lambda refers to locals, which works because Submit returns only with the
        // operation's answer.
        Ack written = _writes.Submit({account.uid, [&](StoreWriter& w) -> Ack {
                                          if (!w.InsertAccount(account))
                                              return EmailInUse();
                                          w.InsertRefreshToken(HashToken(session.refreshToken),
                                                               account.uid, RefreshExpiry());
                                          return Done{};
                                      }});
        if (!written)
            return StoreFailure(written.Error());
        return session;
    }

    Outcome<Session> SignIn(std::string_view emailText, std::string_view password,
                            const ClientInfo& client) override {
        std::string email = NormaliseEmail(emailText);
        if (auto error = CheckCredentials(email, password))
            return *error;
        int64_t now = _options.now();
        std::string network = SignInThrottle::NetworkOf(client.address);
        // The unknown-address and wrong-password returns below leave without calling Finish, so
        // the attempt that Begin counted stays counted; a store failure and a correct password
        // call Finish with true.
        if (auto wait = _throttle.Begin(email, network, now))
            return TooMany("too many failed sign-ins for this address; try later", *wait);
        // Until it is verified the attempt counts as failed, so concurrent guesses are counted.
        auto found = _store->FindAccountByEmail(email);
        if (!found) {
            _throttle.Finish(email, network, true, now);  // the store failed, not the client
            return StoreFailure(found.Error());
        }
        if (!found.Value())
            return MakeError(ErrorCode::UserNotFound,
                             "there is no account with this e-mail address");
        const Account& account = *found.Value();
        if (!_hasher.Verify(account.passwordHash, password))
            return MakeError(ErrorCode::WrongPassword, "the password is wrong");
        _throttle.Finish(email, network, true, now);
        Session session = NewSession(account);
        // The account can be deleted between the lookup and this operation, so its existence is
        // checked again before a refresh token is stored for it.
        Ack written = _writes.Submit({account.uid, [&](StoreWriter& w) -> Ack {
                                          if (!w.AccountExists(account.uid))
                                              return NoAccount();
                                          w.InsertRefreshToken(HashToken(session.refreshToken),
                                                               account.uid, RefreshExpiry());
                                          return Done{};
                                      }});
        if (!written)
            return StoreFailure(written.Error());
        return session;
    }

    Outcome<Session> Refresh(std::string_view refreshToken) override {
        if (refreshToken.empty() || refreshToken.size() > 256)
            return MakeError(ErrorCode::InvalidToken, "the refresh token is not valid");
        std::string uid;
        std::string next = RandomToken(32);
        // The operation carries an empty uid, because the owner is known only once the token has
        // been taken; the lambda passes it out through uid. Taking the old token and storing its
        // successor's hash belong to one operation.
        Ack rotated = _writes.Submit(
            {"", [&](StoreWriter& w) -> Ack {
                 auto owner = w.TakeRefreshToken(HashToken(refreshToken), _options.now());
                 if (!owner || !w.AccountExists(*owner))
                     return MakeError(ErrorCode::InvalidToken, "the refresh token is not valid");
                 uid = *owner;
                 w.InsertRefreshToken(HashToken(next), uid, RefreshExpiry());
                 return Done{};
             }});
        if (!rotated)
            return StoreFailure(rotated.Error());
        auto account = _store->FindAccountByUid(uid);
        if (!account)
            return StoreFailure(account.Error());
        if (!account.Value())
            return NoAccount();
        Session session = NewSession(*account.Value());
        // NewSession drew a refresh token of its own, whose hash was never stored. It is replaced
        // by next, the one the operation above recorded; otherwise the client's next refresh would
        // fail.
        session.refreshToken = next;
        return session;
    }

    Outcome<UserInfo> Me(std::string_view idToken) override {
        auto uid = Verify(idToken);
        if (!uid)
            return uid.Error();
        auto account = _store->FindAccountByUid(uid.Value());
        if (!account)
            return StoreFailure(account.Error());
        // A valid token does not prove that the account still exists: a deleted one ends here.
        if (!account.Value())
            return NoAccount();
        return UserInfo{account.Value()->uid, account.Value()->email, account.Value()->displayName};
    }

    Ack DeleteAccount(std::string_view idToken) override {
        auto uid = Verify(idToken);
        if (!uid)
            return uid.Error();
        return Checked(_writes.Submit({uid.Value(), [&](StoreWriter& w) -> Ack {
                                           if (!w.AccountExists(uid.Value()))
                                               return NoAccount();
                                           w.DeleteAccount(uid.Value());
                                           return Done{};
                                       }}));
    }

    Outcome<std::string> Get(std::string_view idToken, std::string_view path) override {
        auto uid = Verify(idToken);
        if (!uid)
            return uid.Error();
        auto sub = OwnedSubpath(path, uid.Value());
        if (!sub)
            return sub.Error();
        auto leaves = _store->ReadSubtree(uid.Value(), sub.Value(), _options.maxReadBytes);
        if (!leaves)
            return StoreFailure(leaves.Error());
        return AssembleJson(sub.Value(), leaves.Value());
    }

    void GetAsync(std::string_view idToken, std::string_view path, ValueCallback done) override {
        auto uid = Verify(idToken);
        // Early errors call done on the caller's thread before GetAsync returns, so done must not
        // rely on running later.
        if (!uid)
            return done(uid.Error());
        auto sub = OwnedSubpath(path, uid.Value());
        if (!sub)
            return done(sub.Error());
        // The callback owns copies of the path and of done, since the caller's views and these
        // locals may be gone when the store answers.
        _store->ReadSubtreeAsync(
            uid.Value(), sub.Value(), _options.maxReadBytes,
            [at = sub.Value(), done = std::move(done)](Outcome<std::vector<Leaf>> leaves) {
                if (!leaves)
                    return done(StoreFailure(leaves.Error()));
                done(AssembleJson(at, leaves.Value()));
            });
    }

    bool ReadsInBackground() const override { return _store->ReadsInBackground(); }

    Ack Set(std::string_view idToken, std::string_view path, std::string_view jsonText) override {
        return Wait([&](AckCallback done) { SetAsync(idToken, path, jsonText, std::move(done)); });
    }

    Ack Remove(std::string_view idToken, std::string_view path) override {
        return Wait([&](AckCallback done) { RemoveAsync(idToken, path, std::move(done)); });
    }

    void SetAsync(std::string_view idToken, std::string_view path, std::string_view jsonText,
                  AckCallback done) override {
        auto uid = Verify(idToken);
        if (!uid)
            return done(uid.Error());
        // Checked before parsing, so an oversized text is turned away without being read.
        if (jsonText.size() > _options.maxValueBytes)
            return done(MakeError(ErrorCode::TooLarge, "the value is larger than the limit"));
        auto sub = OwnedSubpath(path, uid.Value());
        if (!sub)
            return done(sub.Error());
        // The depth handed to FlattenJson starts at 2 and grows by one for each slash in the
        // subpath: "profile/name" has one slash and gives 3.
        std::size_t depth =
            2 + static_cast<std::size_t>(std::count(sub.Value().begin(), sub.Value().end(), '/'));
        // Parsing happens on the calling thread. The queue receives finished leaves, and bad JSON
        // ends here without reaching it.
        auto leaves = FlattenJson(jsonText, sub.Value(), depth);
        if (!leaves)
            return done(leaves.Error());
        _writes.SubmitAsync(
            SubtreeWriteOperation(
                uid.Value(), sub.Value(), std::move(leaves.Value()),
                [this](const SubtreeWrite& written) -> Ack {
                    // A token outlives a deleted account by up to its lifetime; it must not plant
                    // a new tree.
                    if (!written.accountExists)
                        return NoAccount();
                    // change is what this write adds or removes, size the total with it included.
                    // With a limit of 1000 leaves, a write that adds 1 to reach 1001 is refused,
                    // while one that removes 50 and leaves 1200 passes.
                    const TreeSize& change = written.change;
                    const TreeSize& size = written.size;
                    // A write that shrinks the tree is always let through, also above a quota
                    // lowered since.
                    if (change.leaves > 0 && size.leaves > _options.maxTreeLeaves)
                        return QuotaExceeded(std::to_string(_options.maxTreeLeaves) + " leaves");
                    if (change.bytes > 0 &&
                        size.bytes > static_cast<int64_t>(_options.maxTreeBytes))
                        return QuotaExceeded(std::to_string(_options.maxTreeBytes) + " bytes");
                    return Done{};
                }),
            [done = std::move(done)](Ack result) { done(Checked(std::move(result))); });
    }

    void RemoveAsync(std::string_view idToken, std::string_view path, AckCallback done) override {
        auto uid = Verify(idToken);
        if (!uid)
            return done(uid.Error());
        auto sub = OwnedSubpath(path, uid.Value());
        if (!sub)
            return done(sub.Error());
        // Copies of the uid and path go into the operation, because it can run after this function
        // returns. RemoveSubtree yields the change in size, which is booked in the same operation
        // so that the recorded total follows the tree; a removal needs no quota check.
        _writes.SubmitAsync(
            {uid.Value(),
             [user = uid.Value(), at = sub.Value()](StoreWriter& w) -> Ack {
                 (void)w.AddToTreeSize(user, w.RemoveSubtree(user, at));
                 return Done{};
             }},
            [done = std::move(done)](Ack result) { done(Checked(std::move(result))); });
    }

private:
    // Runs an asynchronous operation and waits for its answer.
    template <typename Start>
    static Ack Wait(Start start) {
        // The promise lives on this stack, which works because get blocks until the callback has
        // set it. Start must therefore call its callback exactly once: no call blocks forever, and
        // a second makes set_value throw. Calling this from the thread that has to deliver the
        // answer would make it wait for itself.
        std::promise<Ack> answer;
        auto result = answer.get_future();
        start([&answer](Ack a) { answer.set_value(std::move(a)); });
        return result.get();
    }

    static ApiError EmailInUse() {
        return MakeError(ErrorCode::EmailInUse,
                         "an account with this e-mail address already exists");
    }
    static ApiError QuotaExceeded(const std::string& limit) {
        return MakeError(ErrorCode::QuotaExceeded,
                         "the user's tree would hold more than " + limit + "; remove some first");
    }
    static ApiError NoAccount() {
        return MakeError(ErrorCode::UserNotFound, "the account no longer exists");
    }
    static ApiError TooMany(std::string message, int waitSeconds) {
        ApiError error = MakeError(ErrorCode::TooManyAttempts, std::move(message));
        error.retryAfterSeconds = waitSeconds;
        return error;
    }
    // What a client sees of a failed store: a generic 503 with a time to retry. The details
    // (which may name the database's host) go only to the log.
    static ApiError StoreFailure(const ApiError& error) {
        // Answers meant for the client, such as QUOTA_EXCEEDED or USER_NOT_FOUND, pass unchanged;
        // INTERNAL and UNAVAILABLE become a 503 with a retry after 1 second.
        if (error.code != ErrorCode::Internal && error.code != ErrorCode::Unavailable)
            return error;
        CloudLog::Error("cloud: " + error.message);
        ApiError unavailable =
            MakeError(ErrorCode::Unavailable, "the service is unavailable for a moment; try again");
        unavailable.retryAfterSeconds = 1;
        return unavailable;
    }
    static Ack Checked(Ack result) {
        if (result)
            return result;
        return StoreFailure(result.Error());
    }

    Outcome<std::string> Verify(std::string_view idToken) {
        return _signer.Verify(idToken, _options.now());
    }
    int64_t RefreshExpiry() { return _options.now() + _options.refreshTtlSeconds; }

    // Makes the tokens but stores nothing: the caller has to record the hash of refreshToken, or a
    // later Refresh will not find it. The token itself goes only into the session.
    Session NewSession(const Account& account) {
        int64_t now = _options.now();
        Session session;
        session.uid = account.uid;
        session.email = account.email;
        session.idToken = _signer.Sign(account.uid, now, now + _options.tokenTtlSeconds);
        session.refreshToken = RandomToken(32);
        session.expiresIn = _options.tokenTtlSeconds;
        return session;
    }

    CloudOptions _options;
    std::unique_ptr<Store> _store;
    // Refers to *_store, so it has to be declared after it: members are built in this order and
    // destroyed in reverse, so the queue goes while the store still exists.
    WriteQueue _writes;
    TokenSigner _signer;
    PasswordHasher _hasher;
    SignInThrottle _throttle;
};

}  // namespace

const char* ErrorCodeName(ErrorCode code) {
    return InfoOf(code).name;
}

ErrorCode ErrorCodeFromName(std::string_view name) {
    for (const auto& info : kCodes)
        if (name == info.name)
            return info.code;
    // A name outside the table reads as Internal rather than failing.
    return ErrorCode::Internal;
}

int HttpStatusOf(ErrorCode code) {
    return InfoOf(code).status;
}

ApiError MakeError(ErrorCode code, std::string message) {
    return {code, HttpStatusOf(code), std::move(message)};
}

Outcome<std::unique_ptr<CloudCore>> CloudCore::Open(const CloudOptions& options) {
    // libsodium has to be started before other code uses it. sodium_init returns 1 when it already
    // runs, so only a negative value is a failure.
    if (sodium_init() < 0)
        return MakeError(ErrorCode::Internal, "libsodium cannot start");
    std::error_code ec;
    if (!options.dataDir.empty()) {
        // create_directories returns true only if it made the directory, so an existing one keeps
        // its permissions. ec covers both calls: failing to restrict a new directory also stops
        // Open.
        bool created = std::filesystem::create_directories(options.dataDir, ec);
        if (created)
            std::filesystem::permissions(options.dataDir, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace, ec);
        if (ec)
            return MakeError(ErrorCode::Internal,
                             "cannot create the data directory " + options.dataDir);
    }
    // dataDir may be empty only when both the store and the key file are named in the options.
    if ((options.store.empty() || options.secretFile.empty()) && options.dataDir.empty())
        return MakeError(ErrorCode::Internal,
                         "a data directory is needed for the default store and key file");
    // With dataDir "/data" the default becomes "sqlite:/data/cloud.db".
    std::string url =
        options.store.empty()
            ? "sqlite:" + (std::filesystem::path(options.dataDir) / "cloud.db").string()
            : options.store;
    bool generated = options.secretFile.empty();
    auto keyFile = generated ? std::filesystem::path(options.dataDir) / "token-secret"
                             : std::filesystem::path(options.secretFile);
    auto key = LoadSecretKey(keyFile, generated);
    if (!key)
        return key.Error();
    auto store = OpenStore(url, options.readConnections, options.writeConnections);
    if (!store)
        return store.Error();
    return std::unique_ptr<CloudCore>(
        std::make_unique<CloudCoreImpl>(options, std::move(store.Value()), std::move(key.Value())));
}

}  // namespace cloud
