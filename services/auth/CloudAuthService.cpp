/*
 * Keeps one signed-in account over a blocking backend. Sign-in, token and deletion requests become
 * jobs on a worker thread, which completes their tasks, while GetIdentity does its work on the
 * caller's thread. The session (user object, tokens, expiry) is guarded by _mutex, and the
 * remember file is updated under the same lock, so the two change in the same order. Backend calls
 * run under _backendMutex with _mutex released; where _refreshMutex is needed too, it is taken
 * first. When a session begins or ends, a StateChanged notification is queued for the main thread.
 */
#include "services/auth/CloudAuthService.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"

namespace services {

// The session holds this object strongly, so the link back to the service is weak; a strong one
// would form a cycle. Id and name are fixed at construction, which lets their getters return
// references without a lock. _valid goes from true to false and not back, and is atomic because
// threads read it without holding the service's _mutex.
class CloudAuthService::User final : public AuthUser, public std::enable_shared_from_this<User> {
public:
    User(std::weak_ptr<CloudAuthService> service, std::string uid,
         std::optional<std::string> displayName)
        : _service(std::move(service)),
          _uid(std::move(uid)),
          _displayName(std::move(displayName)) {}

    const std::string& UserId() const override { return _uid; }
    const std::optional<std::string>& DisplayName() const override { return _displayName; }
    bool IsValid() const override { return _valid.load(std::memory_order_acquire); }
    void Invalidate() { _valid.store(false, std::memory_order_release); }

    Task<std::string> TokenAsync(bool forceRefresh) override {
        // Locking keeps the service alive for the call. A user object that outlives the service
        // gets a task that has already failed, since no worker is left to complete it.
        if (auto service = _service.lock()) {
            return service->RequestToken(shared_from_this(), forceRefresh);
        }
        TaskSource<std::string> source;
        source.SetException(
            Failure::Wrap("Token request failed", {"The account service has stopped", {}, {}}));
        return source.GetTask();
    }

    Task<Unit> DeleteAsync() override {
        if (auto service = _service.lock()) {
            return service->RequestDelete(shared_from_this());
        }
        TaskSource<Unit> source;
        source.SetException(
            Failure::Wrap("Account deletion failed", {"The account service has stopped", {}, {}}));
        return source.GetTask();
    }

private:
    std::weak_ptr<CloudAuthService> _service;
    std::string _uid;
    std::optional<std::string> _displayName;
    std::atomic<bool> _valid{true};
};

namespace {

// Refresh a little before the token runs out, so a request never carries one that expires on
// the way.
constexpr auto kExpiryMargin = std::chrono::seconds(60);

// Tells a refusal that ends the session from one that may pass: on InvalidToken or UserNotFound
// TokenFor signs the user out, while NetworkRequestFailed, for example, leaves the session in
// place for a later try.
bool RejectsSession(int code) {
    return code == static_cast<int>(AuthErrorCode::InvalidToken) ||
           code == static_cast<int>(AuthErrorCode::UserNotFound);
}

}  // namespace

std::shared_ptr<CloudAuthService> CloudAuthService::Create(std::unique_ptr<AuthBackend> backend,
                                                           engine::MainThreadQueue& mainThread,
                                                           std::filesystem::path rememberFile) {
    std::shared_ptr<CloudAuthService> service(
        new CloudAuthService(std::move(backend), mainThread, std::move(rememberFile)));
    // Must follow the creation of the shared_ptr: inside the constructor weak_from_this would be
    // empty, so the restored user could not reach its service and the posted StateChanged would be
    // dropped.
    service->Restore();
    return service;
}

CloudAuthService::CloudAuthService(std::unique_ptr<AuthBackend> backend,
                                   engine::MainThreadQueue& mainThread,
                                   std::filesystem::path rememberFile)
    : _backend(std::move(backend)),
      _mainThread(mainThread),
      _rememberFile(std::move(rememberFile)),
      _worker(std::make_unique<engine::WorkerQueue<std::function<void()>>>(
          [](std::function<void()>& job) { job(); })) {}

template <typename T>
void CloudAuthService::RunOnWorker(TaskSource<T>& source, std::function<void()> job) {
    // A refused job will not run, so the source is settled here; otherwise the caller's task would
    // stay pending.
    if (!_worker->Post(std::move(job))) {
        source.SetCanceled();
    }
}

CloudAuthService::~CloudAuthService() {
    // The last reference can be a job's, let go of on the worker once the job has run; a thread
    // cannot join itself, so another one stops the worker, which then has nothing left to run.
    if (_worker && _worker->IsWorkerThread()) {
        std::thread([worker = std::move(_worker)]() mutable { worker.reset(); }).detach();
        return;
    }
    _worker.reset();
}

void CloudAuthService::Restore() {
    if (_rememberFile.empty()) {
        return;
    }
    std::ifstream in(_rememberFile);
    if (!in) {
        return;
    }
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, broken text gives a discarded value that is not an object and so takes
    // the same branch as a missing field. The object test comes first because value() throws on
    // other types.
    auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (!json.is_object() || !json.value("uid", nlohmann::json()).is_string() ||
        !json.value("refreshToken", nlohmann::json()).is_string()) {
        engine::Log::Warning(
            "[Auth] The remembered account file is unreadable; nobody is signed in");
        return;
    }
    std::optional<std::string> name;
    if (json.contains("displayName") && json["displayName"].is_string()) {
        name = json["displayName"].get<std::string>();
    }
    {
        std::lock_guard lock(_mutex);
        _session.user =
            std::make_shared<User>(weak_from_this(), json["uid"].get<std::string>(), name);
        _session.refreshToken = json["refreshToken"].get<std::string>();
        // The file holds no id token, so the first TokenFor finds this empty and refreshes,
        // whatever the expiry says.
        _session.idToken.clear();
    }
    PostStateChanged();
}

std::shared_ptr<AuthUser> CloudAuthService::CurrentUser() const {
    std::lock_guard lock(_mutex);
    return _session.user;
}

std::optional<std::string> CloudAuthService::CurrentUid() const {
    std::lock_guard lock(_mutex);
    if (!_session.user) {
        return std::nullopt;
    }
    return _session.user->UserId();
}

Task<SignInResult> CloudAuthService::CreateUserWithEmailAndPasswordAsync(std::string email,
                                                                         std::string password) {
    return StartSignIn(true, std::move(email), std::move(password));
}

Task<SignInResult> CloudAuthService::SignInWithEmailAndPasswordAsync(std::string email,
                                                                     std::string password) {
    return StartSignIn(false, std::move(email), std::move(password));
}

Task<SignInResult> CloudAuthService::StartSignIn(bool create, std::string email,
                                                 std::string password) {
    TaskSource<SignInResult> source;
    auto task = source.GetTask();
    RunOnWorker(source, [this, create, source, email = std::move(email),
                         password = std::move(password)]() mutable {
        // The lambda limits _backendMutex to the backend call. Jobs already run one at a time, but
        // GetIdentity can reach the backend from other threads.
        auto outcome = [&] {
            std::lock_guard serving(_backendMutex);
            return create ? _backend->SignUp(email, password) : _backend->SignIn(email, password);
        }();
        if (!outcome.Ok()) {
            source.SetException(Failure::Wrap(create ? "Account creation failed" : "Sign-in failed",
                                              outcome.Error()));
            return;
        }
        BeginSession(outcome.Value());
        source.SetResult(SignInResult{CurrentUser()});
    });
    return task;
}

// Makes a new user object even when the same uid signs in again. The file is written inside the
// lock, so a concurrent sign-out cannot delete it first and then see it written back. The old user
// is flagged after the swap; a token request for it in between is still refused, because TokenFor
// also compares pointers.
void CloudAuthService::BeginSession(const AccountTokens& tokens) {
    std::shared_ptr<User> previous;
    {
        std::lock_guard lock(_mutex);
        previous = _session.user;
        _session.user = std::make_shared<User>(weak_from_this(), tokens.uid, tokens.displayName);
        _session.idToken = tokens.idToken;
        _session.refreshToken = tokens.refreshToken;
        _session.expiry =
            std::chrono::steady_clock::now() + std::chrono::seconds(tokens.expiresInSeconds);
        Remember(_session);
    }
    if (previous) {
        previous->Invalidate();
    }
    PostStateChanged();
}

bool CloudAuthService::EndSession(const std::shared_ptr<User>& user) {
    {
        std::lock_guard lock(_mutex);
        // Without the null test, a null `user` would match an empty session and be dereferenced
        // below. The pointer comparison makes a late or repeated call for an earlier user leave
        // the newer session and its file alone.
        if (!_session.user || _session.user != user) {
            return false;
        }
        _session = Session{};
        Forget();
    }
    user->Invalidate();
    PostStateChanged();
    return true;
}

void CloudAuthService::SignOut() {
    std::shared_ptr<User> user;
    {
        std::lock_guard lock(_mutex);
        user = _session.user;
    }
    // EndSession locks _mutex itself, so it is called after the block above has released it. If a
    // sign-in replaces the user in between, the new session stays.
    if (user) {
        EndSession(user);
    }
}

Outcome<std::string> CloudAuthService::TokenFor(const std::shared_ptr<User>& user,
                                                bool forceRefresh) {
    // Held across the whole refresh: a second caller waits here, then finds the new id token in
    // the session instead of sending the refresh token the first one has just used.
    std::lock_guard refreshing(_refreshMutex);
    std::string refreshToken;
    {
        std::lock_guard lock(_mutex);
        if (_session.user != user || !user->IsValid()) {
            return Failure{"The user is no longer signed in",
                           static_cast<int>(AuthErrorCode::InvalidToken),
                           {}};
        }
        // With a lifetime of 3600 seconds and the 60-second margin, the stored token is handed out
        // until just short of 3540 seconds after it arrived; at 3540 the strict comparison fails
        // and a refresh follows.
        if (!forceRefresh && !_session.idToken.empty() &&
            std::chrono::steady_clock::now() + kExpiryMargin < _session.expiry) {
            return _session.idToken;
        }
        refreshToken = _session.refreshToken;
    }
    auto outcome = [&] {
        std::lock_guard serving(_backendMutex);
        return _backend->Refresh(refreshToken);
    }();
    if (!outcome.Ok()) {
        if (RejectsSession(outcome.Code())) {
            // The account was deleted elsewhere or the session revoked: nobody is signed in.
            engine::Log::Warning("[Auth] The remembered session was rejected; signing out");
            EndSession(user);
        }
        return outcome.Error();
    }
    std::lock_guard lock(_mutex);
    // _mutex was free during the backend call, so the user may have signed out or been replaced.
    // Storing the tokens then would mix them into another session or, with nobody signed in, make
    // Remember dereference a null user.
    if (_session.user != user) {
        return Failure{
            "The user is no longer signed in", static_cast<int>(AuthErrorCode::InvalidToken), {}};
    }
    _session.idToken = outcome.Value().idToken;
    if (!outcome.Value().refreshToken.empty()) {
        _session.refreshToken = outcome.Value().refreshToken;
    }
    _session.expiry =
        std::chrono::steady_clock::now() + std::chrono::seconds(outcome.Value().expiresInSeconds);
    Remember(_session);
    return _session.idToken;
}

Outcome<Identity> CloudAuthService::GetIdentity(const std::string& uid, bool forceRefresh) {
    std::shared_ptr<User> user;
    {
        std::lock_guard lock(_mutex);
        user = _session.user;
    }
    if (!user || user->UserId() != uid) {
        return Failure{"The account " + uid + " is not signed in",
                       static_cast<int>(AuthErrorCode::InvalidToken),
                       {}};
    }
    auto token = TokenFor(user, forceRefresh);
    if (!token.Ok()) {
        return token.Error();
    }
    return Identity{uid, token.Value()};
}

Task<std::string> CloudAuthService::RequestToken(const std::shared_ptr<User>& user,
                                                 bool forceRefresh) {
    TaskSource<std::string> source;
    auto task = source.GetTask();
    RunOnWorker(source, [this, user, forceRefresh, source]() mutable {
        auto token = TokenFor(user, forceRefresh);
        if (token.Ok()) {
            source.SetResult(token.Value());
        } else {
            source.SetException(Failure::Wrap("Token request failed", token.Error()));
        }
    });
    return task;
}

Task<Unit> CloudAuthService::RequestDelete(const std::shared_ptr<User>& user) {
    TaskSource<Unit> source;
    auto task = source.GetTask();
    // Copied before EndSession clears the session, because the job needs the tokens to carry out
    // the deletion. For a user who is not the current one the copy stays empty, which the job
    // reports as InvalidToken.
    Session captured;
    {
        std::lock_guard lock(_mutex);
        if (_session.user == user) {
            captured = _session;
        }
    }
    // Signed out at once, so that nothing after the request writes to the account being deleted.
    EndSession(user);
    RunOnWorker(source, [this, user, captured, source]() mutable {
        if (!captured.user) {
            source.SetException(Failure::Wrap("Account deletion failed",
                                              {"The user is no longer signed in",
                                               static_cast<int>(AuthErrorCode::InvalidToken),
                                               {}}));
            return;
        }
        std::string idToken = captured.idToken;
        // The reverse of the freshness test in TokenFor, which cannot be used here because it
        // refuses a user who is already signed out.
        if (idToken.empty() ||
            std::chrono::steady_clock::now() + kExpiryMargin >= captured.expiry) {
            // Same lock order as in TokenFor, so the two cannot deadlock. Both locks end with this
            // block, before _backendMutex, which is not recursive, is taken again below.
            std::lock_guard refreshing(_refreshMutex);
            std::lock_guard serving(_backendMutex);
            auto refreshed = _backend->Refresh(captured.refreshToken);
            if (!refreshed.Ok()) {
                source.SetException(Failure::Wrap("Account deletion failed", refreshed.Error()));
                return;
            }
            idToken = refreshed.Value().idToken;
        }
        auto outcome = [&] {
            std::lock_guard serving(_backendMutex);
            return _backend->DeleteAccount(idToken);
        }();
        if (!outcome.Ok()) {
            source.SetException(Failure::Wrap("Account deletion failed", outcome.Error()));
            return;
        }
        // The copy lets listeners run without _listenersMutex held, so one of them can add or
        // remove a listener without deadlocking.
        std::vector<std::function<void(const std::string&)>> listeners;
        {
            std::lock_guard lock(_listenersMutex);
            for (auto& [id, listener] : _deletedListeners) {
                listeners.push_back(listener);
            }
        }
        for (auto& listener : listeners) {
            listener(user->UserId());
        }
        source.SetResult(Unit{});
    });
    return task;
}

int CloudAuthService::AddAccountDeletedListener(
    std::function<void(const std::string& uid)> listener) {
    std::lock_guard lock(_listenersMutex);
    int id = ++_nextListener;
    _deletedListeners[id] = std::move(listener);
    return id;
}

void CloudAuthService::RemoveAccountDeletedListener(int id) {
    std::lock_guard lock(_listenersMutex);
    _deletedListeners.erase(id);
}

void CloudAuthService::PostStateChanged() {
    // A queued notification may outlive the service; the weak pointer then fails to lock and
    // nothing is raised.
    _mainThread.Post([weak = weak_from_this()] {
        if (auto service = weak.lock()) {
            service->StateChanged.Raise();
        }
    });
}

void CloudAuthService::Remember(const Session& session) const {
    if (_rememberFile.empty()) {
        return;
    }
    nlohmann::json json{{"uid", session.user->UserId()}, {"refreshToken", session.refreshToken}};
    if (session.user->DisplayName()) {
        json["displayName"] = *session.user->DisplayName();
    }
    std::string text = json.dump();
    std::error_code ignored;
    std::filesystem::create_directories(_rememberFile.parent_path(), ignored);
    // Written beside the real file and renamed over it, so a crash leaves the old or the new one.
    auto temporary = _rememberFile;
    temporary += ".new";
    // The mode counts just when open creates the file. A leftover from an interrupted run keeps
    // its old mode, so fchmod restores owner-only access before the token is written.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        engine::Log::Error("[Auth] Cannot write the remembered account file " +
                           _rememberFile.string());
        return;
    }
    ::fchmod(fd, 0600);
    // A short write counts as failure, and fsync has to succeed before the rename, or a power loss
    // could leave the real name on data that never reached the disk.
    bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                   ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), _rememberFile.c_str()) != 0) {
        engine::Log::Error("[Auth] Cannot write the remembered account file " +
                           _rememberFile.string());
        std::filesystem::remove(temporary, ignored);
    }
}

void CloudAuthService::Forget() const {
    if (!_rememberFile.empty()) {
        std::error_code ignored;
        std::filesystem::remove(_rememberFile, ignored);
    }
}

}  // namespace services
