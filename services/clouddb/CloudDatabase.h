#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "engine/core/BlockingQueue.h"
#include "engine/core/MainThreadQueue.h"
#include "services/auth/CloudIdentity.h"
#include "services/clouddb/DatabaseBackend.h"
#include "services/clouddb/PendingWrites.h"
#include "services/clouddb/RealtimeDatabase.h"

namespace services {

// The realtime database over a backend, acting as the account that CloudIdentity has signed in.
// One worker thread talks to the backend; answers go to the main thread's queue.
//
// A write is checked against the database's rules and committed to the pending-writes journal
// before Set or Remove returns: a write the database would refuse is refused at once and touches
// nothing, and a recorded one survives a crash. It leaves the journal only when the backend has
// acknowledged it (or refused it for good), so a write made while the backend is unreachable is
// retried (with a growing pause) until it lands, also after a restart. Reads first deliver what
// is pending and see the account's own pending writes laid over what the backend answered.
//
// A refused write is logged once, with its path and reason, unless its caller asked for the
// answer: then the caller is told (and logs it).
class CloudDatabase final : public RealtimeDatabase {
public:
    static engine::Result<std::shared_ptr<CloudDatabase>> Create(
        std::unique_ptr<DatabaseBackend> backend, std::shared_ptr<CloudIdentity> identity,
        engine::MainThreadQueue& mainThread, const std::filesystem::path& journalFile);
    ~CloudDatabase() override;

    void Get(const std::string& path, ReadCallback done) override;
    void Set(const std::string& path, std::string jsonText, WriteCallback done) override;
    void Remove(const std::string& path, WriteCallback done) override;

    // Pending writes of an account, for diagnostics and tests.
    std::int64_t PendingCount(const std::string& uid) const { return _journal->Count(uid); }
    // Writes saved from a journal that could not be read when the database was created.
    std::int64_t SalvagedWrites() const { return _journal->Salvaged(); }

private:
    struct Operation {
        enum class Kind { Read, Write } kind;
        std::string uid;
        std::string path;
        std::int64_t seq = 0;  // of a write, in the journal
        ReadCallback readDone;
        WriteCallback writeDone;
    };
    using Clock = std::chrono::steady_clock;

    CloudDatabase(std::unique_ptr<DatabaseBackend> backend, std::shared_ptr<CloudIdentity> identity,
                  engine::MainThreadQueue& mainThread, std::unique_ptr<PendingWrites> journal);
    // Checks and records a write on the caller's thread, then lets the worker deliver it.
    void Record(const std::string& uid, const std::string& path, bool remove,
                const std::string& jsonText, WriteCallback done);
    void Answer(WriteCallback done, WriteAnswer answer);
    void Enqueue(Operation operation);
    void Run();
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
    bool IsDeleted(const std::string& uid) const;

    std::unique_ptr<DatabaseBackend> _backend;
    std::shared_ptr<CloudIdentity> _identity;
    engine::MainThreadQueue& _mainThread;
    std::unique_ptr<PendingWrites> _journal;
    int _deletedListener = 0;

    mutable std::mutex _deletedMutex;
    std::set<std::string> _deletedAccounts;

    // Worker-only state.
    std::optional<Clock::time_point> _pauseUntil;
    std::chrono::milliseconds _pause{0};

    // Writes whose caller waits for the answer, and why those refused before being answered were.
    std::mutex _answersMutex;
    std::set<std::int64_t> _awaited;
    std::map<std::int64_t, std::string> _refused;

    // The worker sleeps until an operation comes or a pause ends, so it cannot be a plain
    // WorkerQueue; the queue is the core's.
    engine::BlockingQueue<Operation> _queue;
    std::thread _thread;
};

}  // namespace services
