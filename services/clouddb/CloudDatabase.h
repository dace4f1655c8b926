#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "engine/core/MainThreadQueue.h"
#include "services/auth/CloudIdentity.h"
#include "services/clouddb/DatabaseBackend.h"
#include "services/clouddb/PendingWrites.h"
#include "services/clouddb/RealtimeDatabase.h"

namespace services {

// The realtime database over a backend, acting as the account that CloudIdentity has signed in.
// One worker thread talks to the backend; answers go to the main thread's queue.
//
// Writes go through the pending-writes journal first and leave it only when the backend has
// acknowledged them, so a write made while the backend is unreachable is retried (with a growing
// pause) until it lands, also after a restart. Reads first deliver what is pending and see the
// account's own pending writes laid over what the backend answered.
class CloudDatabase final : public RealtimeDatabase {
public:
    static engine::Result<std::shared_ptr<CloudDatabase>> Create(
        std::unique_ptr<DatabaseBackend> backend, std::shared_ptr<CloudIdentity> identity,
        engine::MainThreadQueue& mainThread, const std::filesystem::path& journalFile);
    ~CloudDatabase() override;

    void Get(const std::string& path, ReadCallback done) override;
    void Set(const std::string& path, std::string jsonText, WriteCallback done) override;
    void Remove(const std::string& path, WriteCallback done) override;

    // Pending writes of an account, for diagnostics and tests (waits for the worker's queue).
    std::int64_t PendingCount(const std::string& uid);

private:
    struct Operation {
        enum class Kind { Read, Write, DropAccount, Count } kind;
        std::string uid;
        std::string path;
        bool remove = false;
        std::string jsonText;
        ReadCallback readDone;
        WriteCallback writeDone;
        std::function<void(std::int64_t)> countDone;
    };
    using Clock = std::chrono::steady_clock;

    CloudDatabase(std::unique_ptr<DatabaseBackend> backend, std::shared_ptr<CloudIdentity> identity,
                  engine::MainThreadQueue& mainThread, std::unique_ptr<PendingWrites> journal);
    void Enqueue(Operation operation);
    void Run();
    void Handle(Operation& operation);
    void HandleRead(Operation& operation);
    void HandleWrite(Operation& operation);
    // Delivers the account's pending writes in order; false when the backend could not be reached.
    bool Flush(const std::string& uid);
    // Runs one backend call as `uid`, refreshing the token once when it is refused.
    template <typename T, typename Call>
    Outcome<T> AsAccount(const std::string& uid, Call call);
    void NoteUnreachable();
    void NoteReachable();
    bool InPause() const { return _pauseUntil && Clock::now() < *_pauseUntil; }

    std::unique_ptr<DatabaseBackend> _backend;
    std::shared_ptr<CloudIdentity> _identity;
    engine::MainThreadQueue& _mainThread;
    std::unique_ptr<PendingWrites> _journal;
    int _deletedListener = 0;

    // Worker-only state.
    std::optional<Clock::time_point> _pauseUntil;
    std::chrono::milliseconds _pause{0};
    std::set<std::int64_t> _rejected;
    std::set<std::string> _deletedAccounts;

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Operation> _queue;
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace services
