#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"

struct sqlite3;

namespace services {

// One write that the database has not acknowledged yet.
struct PendingWrite {
    std::int64_t seq = 0;
    std::string uid;
    std::string path;
    bool remove = false;
    std::string jsonText;  // the value; empty for a removal
};

// The journal of unacknowledged writes, a SQLite file in the data directory. Every append is
// committed before it returns, so a write survives a crash or a restart until it is delivered.
// Writes belong to the account that made them and are delivered in the order they were made.
// Safe to use from several threads; the backend is never called while the journal is locked.
//
// One game process uses a journal at a time: a second one cannot open it (a lock file beside it
// says which is first). Another connection holding the write lock for a moment is waited for.
// A journal that cannot be read is moved aside with an error line, its readable writes are
// salvaged into a fresh journal, and the cloud stays on.
class PendingWrites {
public:
    static engine::Result<std::unique_ptr<PendingWrites>> Open(const std::filesystem::path& file);
    ~PendingWrites();
    PendingWrites(const PendingWrites&) = delete;
    PendingWrites& operator=(const PendingWrites&) = delete;

    // Records a write after the account's earlier ones. Nothing is superseded here: a write the
    // database may still refuse must not take earlier writes with it.
    // Returns the new write's sequence number, or 0 when it could not be stored.
    std::int64_t Append(const std::string& uid, const std::string& path, bool remove,
                        const std::string& jsonText);
    std::optional<PendingWrite> Oldest(const std::string& uid) const;
    bool Contains(std::int64_t seq) const;
    // The database has stored the write: it and any earlier write of the account at or below its
    // path (which it replaced) are done.
    void Acknowledge(std::int64_t seq);
    // The database refused the write for good: only it leaves the journal.
    void Refused(std::int64_t seq);
    // The account's pending writes at, above or below `path`, oldest first.
    std::vector<PendingWrite> Overlapping(const std::string& uid, const std::string& path) const;
    std::int64_t Count(const std::string& uid) const;
    // Forgets every pending write of a deleted account.
    void DropAccount(const std::string& uid);

    // How many writes were salvaged from a journal that had to be moved aside when opening.
    std::int64_t Salvaged() const { return _salvaged; }

private:
    PendingWrites(sqlite3* db, int lockFd) : _db(db), _lockFd(lockFd) {}
    void DeleteRow(std::int64_t seq);

    sqlite3* _db;
    int _lockFd;
    std::int64_t _salvaged = 0;
    mutable std::mutex _mutex;
};

}  // namespace services
