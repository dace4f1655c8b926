#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "engine/core/Result.h"

namespace cloud {

// Why an operation of the backend failed. The HTTP front sends ErrorCodeName() as the error's code.
enum class ErrorCode {
    None,
    EmailInUse,
    InvalidEmail,
    WrongPassword,
    UserNotFound,
    WeakPassword,
    MissingEmail,
    MissingPassword,
    InvalidToken,
    TokenExpired,
    Forbidden,
    BadPath,
    BadJson,
    TooLarge,
    TooManyAttempts,
    // The user's tree would grow past its quota of leaves or bytes.
    QuotaExceeded,
    // The store cannot be reached or refused the work; the details are only in the log.
    Unavailable,
    Internal,
};

// The wire name of a code ("EMAIL_IN_USE", "WRONG_PASSWORD", ...), and back; unknown names give
// Internal.
const char* ErrorCodeName(ErrorCode code);
ErrorCode ErrorCodeFromName(std::string_view name);
// The HTTP status that goes with a code (400, 401, 403, 404, 409, 413, 429, 500, 503, 507).
int HttpStatusOf(ErrorCode code);

struct ApiError {
    ErrorCode code = ErrorCode::Internal;
    int httpStatus = 500;
    std::string message;
    // When to try again (Unavailable, TooManyAttempts); 0: not said.
    int retryAfterSeconds = 0;
};

ApiError MakeError(ErrorCode code, std::string message);

// A value or an ApiError.
template <typename T>
class Outcome : public engine::Expected<T, ApiError> {
public:
    using engine::Expected<T, ApiError>::Expected;
    ErrorCode Code() const { return this->Ok() ? ErrorCode::None : this->Error().code; }
};

// The value of operations that only succeed or fail.
struct Done {};
using Ack = Outcome<Done>;

// A signed-in account: what sign-up, sign-in and refresh give back.
struct Session {
    std::string uid;
    std::string email;
    std::string idToken;
    std::string refreshToken;
    int expiresIn = 0;  // seconds until idToken expires
};

// Who is asking: the client's IP address as text, "" when unknown (the embedded mode). Sign-ins
// and sign-ups are throttled per client network.
struct ClientInfo {
    std::string address;
};

struct UserInfo {
    std::string uid;
    std::string email;
    std::string displayName;  // empty: the account has none
};

struct CloudOptions {
    // "sqlite:PATH", "postgresql://..." (or "postgres://..."); empty means
    // sqlite:{dataDir}/cloud.db.
    std::string store;
    // File holding the token signing key; empty means {dataDir}/token-secret, created with mode
    // 0600.
    std::string secretFile;
    std::string dataDir;
    int tokenTtlSeconds = 3600;
    int64_t refreshTtlSeconds = int64_t{365} * 24 * 3600;
    // Largest JSON text a single set accepts.
    std::size_t maxValueBytes = 1 << 20;
    // Password hashes that may run at once (each takes 64 MiB); 0 picks from the core count.
    int maxConcurrentHashes = 0;
    // Failed sign-ins within the window before further attempts are refused: of one client
    // network on one account; of one network on every account; of one account from every network
    // (after which only networks that have not failed may try it). Sign-ups of one network.
    int maxFailedSignIns = 5;
    int maxFailedPerNetwork = 50;
    int maxFailedPerAccount = 50;
    int maxSignUpsPerNetwork = 30;
    int signInWindowSeconds = 300;
    // Database connections for reads (SQLite readers or PostgreSQL connections).
    int readConnections = 8;
    // PostgreSQL connections that commit writes; each user's writes go through one of them, in
    // order. SQLite has a single writer.
    int writeConnections = 4;
    // A user's tree holds at most this many leaves and bytes of JSON values (QuotaExceeded past).
    int maxTreeLeaves = 100000;
    std::size_t maxTreeBytes = std::size_t{64} << 20;
    // A read whose answer would be larger is refused (TooLarge): read a part of the subtree.
    std::size_t maxReadBytes = std::size_t{4} << 20;
    // Unix seconds; tests replace it to move time.
    std::function<int64_t()> now;
};

// The backend in-process: accounts, tokens, access rules and the tree store. Both the HTTP server
// and the game's embedded mode call it. Every operation may be called from several threads at once;
// each returns once the result is durable (writes are committed before they are acknowledged).
class CloudCore {
public:
    static Outcome<std::unique_ptr<CloudCore>> Open(const CloudOptions& options);
    virtual ~CloudCore() = default;

    virtual Outcome<Session> SignUp(std::string_view email, std::string_view password,
                                    const ClientInfo& client = {}) = 0;
    virtual Outcome<Session> SignIn(std::string_view email, std::string_view password,
                                    const ClientInfo& client = {}) = 0;
    // Trades a refresh token for a new session; the old refresh token stops working.
    virtual Outcome<Session> Refresh(std::string_view refreshToken) = 0;
    virtual Outcome<UserInfo> Me(std::string_view idToken) = 0;
    // Removes the account, its refresh tokens and its whole users/{uid} tree.
    virtual Ack DeleteAccount(std::string_view idToken) = 0;

    // Paths are slash-separated and must lie under users/{uid of the token}.
    // Get gives the subtree as JSON text, "null" when nothing is there.
    virtual Outcome<std::string> Get(std::string_view idToken, std::string_view path) = 0;
    // Replaces the value or subtree at path; a null or empty-object value removes it.
    virtual Ack Set(std::string_view idToken, std::string_view path, std::string_view jsonText) = 0;
    virtual Ack Remove(std::string_view idToken, std::string_view path) = 0;

    // Set and Remove that return at once and call `done` with the answer: on the caller's thread
    // when the request is refused before it is queued, else on the thread that committed it.
    // The arguments are copied as needed; nothing of them is used after the call returns.
    using AckCallback = std::function<void(Ack)>;
    virtual void SetAsync(std::string_view idToken, std::string_view path,
                          std::string_view jsonText, AckCallback done) = 0;
    virtual void RemoveAsync(std::string_view idToken, std::string_view path, AckCallback done) = 0;
    // Get that calls `done` with the answer, on the caller's thread or on one of the store's.
    using ValueCallback = std::function<void(Outcome<std::string>)>;
    virtual void GetAsync(std::string_view idToken, std::string_view path, ValueCallback done) = 0;
    // True when GetAsync answers from the store's threads: a caller that must not wait for the
    // store (an I/O thread) should then use it instead of Get.
    virtual bool ReadsInBackground() const = 0;
};

}  // namespace cloud
