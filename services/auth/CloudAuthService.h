#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "engine/core/MainThreadQueue.h"
#include "engine/core/WorkerQueue.h"
#include "services/auth/AuthBackend.h"
#include "services/auth/AuthService.h"
#include "services/auth/CloudIdentity.h"

namespace services {

// The account service over a backend (the HTTP server or the in-process core). It remembers the
// signed-in account in a file readable only by its owner, so the next start restores it; the
// file holds the refresh token and is never logged.
class CloudAuthService final : public AuthService,
                               public CloudIdentity,
                               public std::enable_shared_from_this<CloudAuthService> {
public:
    // `rememberFile` may be empty to remember nothing.
    static std::shared_ptr<CloudAuthService> Create(std::unique_ptr<AuthBackend> backend,
                                                    engine::MainThreadQueue& mainThread,
                                                    std::filesystem::path rememberFile);
    ~CloudAuthService() override;

    std::shared_ptr<AuthUser> CurrentUser() const override;
    Task<SignInResult> CreateUserWithEmailAndPasswordAsync(std::string email,
                                                           std::string password) override;
    Task<SignInResult> SignInWithEmailAndPasswordAsync(std::string email,
                                                       std::string password) override;
    void SignOut() override;

    std::optional<std::string> CurrentUid() const override;
    Outcome<Identity> GetIdentity(const std::string& uid, bool forceRefresh) override;
    int AddAccountDeletedListener(std::function<void(const std::string& uid)> listener) override;
    void RemoveAccountDeletedListener(int id) override;

    class User;
    // Operations of a user object, run on the service's worker.
    Task<std::string> RequestToken(const std::shared_ptr<User>& user, bool forceRefresh);
    Task<Unit> RequestDelete(const std::shared_ptr<User>& user);

private:
    using SteadyTime = std::chrono::steady_clock::time_point;
    struct Session {
        std::shared_ptr<User> user;
        std::string idToken;
        std::string refreshToken;
        SteadyTime expiry{};
    };

    CloudAuthService(std::unique_ptr<AuthBackend> backend, engine::MainThreadQueue& mainThread,
                     std::filesystem::path rememberFile);
    void Restore();
    Task<SignInResult> StartSignIn(bool create, std::string email, std::string password);
    void BeginSession(const AccountTokens& tokens);
    // Forgets `user` when it is still the current one; returns whether it was.
    bool EndSession(const std::shared_ptr<User>& user);
    // A valid id token for the current session of `user`, refreshing as needed.
    Outcome<std::string> TokenFor(const std::shared_ptr<User>& user, bool forceRefresh);
    void Remember(const Session& session) const;
    void Forget() const;
    void PostStateChanged();
    // Runs `job` on the worker; once the service is being destroyed, cancels `source` instead.
    template <typename T>
    void RunOnWorker(TaskSource<T>& source, std::function<void()> job);

    std::unique_ptr<AuthBackend> _backend;
    engine::MainThreadQueue& _mainThread;
    std::filesystem::path _rememberFile;

    mutable std::mutex _mutex;
    Session _session;
    std::mutex _refreshMutex;  // one refresh at a time: each one rotates the refresh token
    std::mutex _backendMutex;  // the backend's connection serves one request at a time

    std::mutex _listenersMutex;
    std::map<int, std::function<void(const std::string&)>> _deletedListeners;
    int _nextListener = 0;

    // Runs the requests in order on one thread; last, so it is stopped first on destruction.
    std::unique_ptr<engine::WorkerQueue<std::function<void()>>> _worker;
};

}  // namespace services
