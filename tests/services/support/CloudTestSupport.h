#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/MainThreadQueue.h"
#include "services/auth/CloudAuthService.h"
#include "services/clouddb/CloudDatabase.h"
#include "services/clouddb/DatabaseBackend.h"

namespace cloud {
class CloudCore;
}

namespace cloud_test {

// A talebound-cloud child process on 127.0.0.1 with its own SQLite store in `dataDir`.
class CloudServerProcess {
public:
    explicit CloudServerProcess(std::filesystem::path dataDir);
    ~CloudServerProcess();

    // Starts the server on `port` (0: a free one) and waits until it listens.
    bool Start(int port = 0);
    // SIGTERM and wait.
    void Stop();
    // SIGSTOP and SIGCONT: the server stays connected and answers nothing until thawed.
    void Freeze();
    void Thaw();
    bool Running() const { return _pid > 0; }
    int Port() const { return _port; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port); }

private:
    std::filesystem::path _dataDir;
    int _pid = -1;
    int _port = 0;
};

// A database backend in front of a real one that can be cut off, for reads, writes or both, the
// way a network cut or a server crash would.
class SwitchableBackend final : public services::DatabaseBackend {
public:
    explicit SwitchableBackend(std::unique_ptr<services::DatabaseBackend> real)
        : _real(std::move(real)) {}

    std::atomic<bool> readsFail{false};
    std::atomic<bool> writesFail{false};
    // Reads are refused as if the id token had expired: the client refreshes it and tries again.
    std::atomic<bool> tokensRefused{false};
    // Writes are refused for good, as for a reason only the server knows (a quota).
    std::atomic<bool> writesRefused{false};
    // How many reads reached this backend.
    std::atomic<int> reads{0};

    // While held, every call waits inside the backend, as on a server that has frozen.
    void Hold();
    void Release();

    services::Outcome<std::string> Get(const std::string& idToken,
                                       const std::string& path) override;
    services::Outcome<services::Unit> Set(const std::string& idToken, const std::string& path,
                                          const std::string& jsonText) override;
    services::Outcome<services::Unit> Remove(const std::string& idToken,
                                             const std::string& path) override;

private:
    void WaitWhileHeld();

    std::unique_ptr<services::DatabaseBackend> _real;
    std::mutex _holdMutex;
    std::condition_variable _released;
    bool _held = false;
};

// The embedded backend in `dataDir`, with its database reached through a SwitchableBackend.
struct EmbeddedCloud {
    EmbeddedCloud(const std::filesystem::path& dataDir, engine::MainThreadQueue& mainThread);
    ~EmbeddedCloud();

    std::shared_ptr<cloud::CloudCore> core;
    std::shared_ptr<services::CloudAuthService> auth;
    SwitchableBackend* network = nullptr;
    std::shared_ptr<services::CloudDatabase> database;
};

// Drains `queue` until `done` holds or 60 s of real time have passed; returns `done()`.
bool PumpUntil(engine::MainThreadQueue& queue, const std::function<bool()>& done);
// Calls `step` (one frame, say) until `done` holds or 60 s of real time have passed.
bool StepUntil(const std::function<void()>& step, const std::function<bool()>& done);

// Waits for a task of the account service while draining the main-thread queue.
template <typename T>
bool Wait(engine::MainThreadQueue& queue, const services::Task<T>& task) {
    return PumpUntil(queue, [&] { return task.IsCompleted(); });
}

// Blocking forms of the database calls, for checking what is stored.
services::ReadAnswer ReadNow(engine::MainThreadQueue& queue, services::RealtimeDatabase& database,
                             const std::string& path);
services::WriteAnswer WriteNow(engine::MainThreadQueue& queue, services::RealtimeDatabase& database,
                               const std::string& path, const std::string& jsonText);

// A fresh e-mail address for each call.
std::string NewEmail();

}  // namespace cloud_test
