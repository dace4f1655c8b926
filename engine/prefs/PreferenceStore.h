#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The kind of an entry. The numbers are the ones the game's typed values use as their type code.
enum class PreferenceKind { Int = 0, Float = 1, Text = 2 };

// The game's durable key-value preferences: one SQLite file (FileName) in the data directory, in
// WAL mode with synchronous=FULL. Every Set, Delete and DeleteAll is its own committed transaction
// before it returns, so a crash of the process right afterwards never loses it, and never leaves a
// half-written value.
//
// An entry has one kind (integer, float or text). Reading a key as another kind than it was last
// written as, or reading a missing key, gives the caller's default. Writing a key replaces its
// value and its kind.
//
// Main thread only: the store holds one connection and its prepared statements without locks.
// Do not share it with worker threads, and do not carry an open store across fork().
class PreferenceStore {
public:
    static constexpr std::string_view FileName = "prefs.db";

    // Opens or creates FileName in `dir` (created when missing). A file there that is not a
    // database, is corrupt or holds a foreign "prefs" table is logged as an error and moved aside
    // (renamed to "prefs.db.corrupt-YYYYMMDDTHHMMSSZ", "-N" added if taken, with its -wal and -shm
    // files), and an empty store takes its place. Only a store that cannot be created at all (no
    // permission, a directory in the way, a full disk) is an error.
    static Result<std::unique_ptr<PreferenceStore>> Open(const std::filesystem::path& dir);

    // A store that lives only as long as the object; for a data directory that cannot be written.
    static Result<std::unique_ptr<PreferenceStore>> OpenInMemory();

    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0);
    float GetFloat(std::string_view key, float defaultValue = 0.0f);
    std::string GetString(std::string_view key, std::string_view defaultValue = {});

    // A failed write (disk full, I/O error) is logged and reported; the previous value stays.
    Status SetInt(std::string_view key, int value);
    Status SetFloat(std::string_view key, float value);
    Status SetString(std::string_view key, std::string_view value);

    // True when the key has an entry of any kind.
    bool HasKey(std::string_view key);
    Status DeleteKey(std::string_view key);
    Status DeleteAll();

    // Writes are already durable when they return; Flush also folds the write-ahead log into the
    // database file, so the file alone holds everything.
    Status Flush();

    // The database file, or empty for an in-memory store.
    const std::filesystem::path& FilePath() const { return _path; }

private:
    class Connection;
    explicit PreferenceStore(std::unique_ptr<Connection> connection);

    // Steps the lookup for `key`; true when it stands on a row of `kind` (read column 0 then).
    bool Find(std::string_view key, PreferenceKind kind);
    // Binds key and kind of the upsert; the caller binds the value as parameter 3 and commits.
    sqlite3_stmt* BeginWrite(std::string_view key, PreferenceKind kind);
    Status Commit(sqlite3_stmt* statement, std::string_view what, std::string_view key);

    std::unique_ptr<Connection> _connection;
    std::filesystem::path _path;
};

}  // namespace engine
