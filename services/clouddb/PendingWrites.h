#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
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
class PendingWrites {
public:
    static engine::Result<std::unique_ptr<PendingWrites>> Open(const std::filesystem::path& file);
    ~PendingWrites();
    PendingWrites(const PendingWrites&) = delete;
    PendingWrites& operator=(const PendingWrites&) = delete;

    // Records a write. It supersedes the account's pending writes at `path` and below it, which
    // it replaces or removes anyway; writes above `path` stay, since they come first.
    // Returns the new write's sequence number, or 0 when it could not be stored.
    std::int64_t Append(const std::string& uid, const std::string& path, bool remove,
                        const std::string& jsonText);
    std::optional<PendingWrite> Oldest(const std::string& uid) const;
    bool Contains(std::int64_t seq) const;
    void Acknowledge(std::int64_t seq);
    // The account's pending writes at, above or below `path`, oldest first.
    std::vector<PendingWrite> Overlapping(const std::string& uid, const std::string& path) const;
    std::int64_t Count(const std::string& uid) const;
    // Forgets every pending write of a deleted account.
    void DropAccount(const std::string& uid);

private:
    explicit PendingWrites(sqlite3* db) : _db(db) {}
    sqlite3* _db;
};

}  // namespace services
