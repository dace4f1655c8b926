/*
 * Keeps writes that the database has not confirmed in an SQLite journal, so that they outlive the
 * process. Open() takes a lock, checks the journal and, if it is damaged, starts a fresh one with
 * the rows it can rescue. Writes are then appended under rising sequence numbers, Oldest() shows
 * an account's next one without removing it, and Acknowledge() or Refused() deletes it. These
 * methods take the mutex because they share one connection.
 */
#include "services/clouddb/PendingWrites.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"
#include "services/clouddb/DbPath.h"
#include "services/clouddb/MoveAside.h"

namespace services {

namespace {

// A prepared statement that finalises itself.
class Statement {
public:
    // A query that cannot be prepared is logged and leaves the statement null; Step() then returns
    // SQLITE_ERROR, so callers see a failed step and need no test of their own.
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr) != SQLITE_OK) {
            engine::Log::Error(std::string("[CloudDB] Journal query failed: ") +
                               sqlite3_errmsg(db));
            _stmt = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const { return _stmt != nullptr; }
    Statement& Bind(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so temporaries such as the result of
        // BelowStart() can be bound.
        sqlite3_bind_text(_stmt, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int index, std::int64_t value) {
        sqlite3_bind_int64(_stmt, index, value);
        return *this;
    }
    int Step() { return _stmt ? sqlite3_step(_stmt) : SQLITE_ERROR; }
    Statement& Reset() {
        // A reset alone keeps the old bindings, so they are cleared as well before the next row is
        // bound.
        sqlite3_reset(_stmt);
        sqlite3_clear_bindings(_stmt);
        return *this;
    }
    std::int64_t Int(int column) const { return sqlite3_column_int64(_stmt, column); }
    std::string Text(int column) const {
        // The text is fetched before its size, because fetching may convert the value and change
        // its length. Using the size keeps text with embedded zero bytes whole.
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, column));
        return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(_stmt, column)))
                    : std::string();
    }

private:
    sqlite3_stmt* _stmt = nullptr;
};

// Relies on the column order seq, uid, path, remove, value, which each query read through it must
// select.
PendingWrite RowOf(const Statement& row) {
    return PendingWrite{row.Int(0), row.Text(1), row.Text(2), row.Int(3) != 0, row.Text(4)};
}

// Everything strictly below `path` sorts between "path/" and "path0" ('0' follows '/').
std::string BelowStart(const std::string& path) {
    return path + "/";
}
// For "a/b" the range from "a/b/" up to "a/b0" takes in "a/b/c" but neither "a/bc" nor "a/b"
// itself.
std::string BelowEnd(const std::string& path) {
    return path + "0";
}

}  // namespace

namespace {

// Another connection (a backup, a second look at the file) may hold the write lock for a moment;
// waiting is always better than refusing a write.
constexpr int kBusyTimeoutMs = 10'000;

// Opens the journal at `file` and makes it ready, or says why it cannot be used. Only reads
// happen before the integrity check, so a file that fails keeps the bytes it had.
engine::Result<sqlite3*> OpenReady(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return engine::Error{message};
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    std::string check;
    {
        // The inner block finalises this statement before the connection is closed below, which
        // would otherwise be refused.
        Statement quick(db, "PRAGMA quick_check");
        int rc = quick.Step();
        check = rc == SQLITE_ROW ? quick.Text(0) : std::string(sqlite3_errmsg(db));
    }
    if (check != "ok") {
        sqlite3_close(db);
        return engine::Error{"integrity check: " + check};
    }
    // With synchronous=FULL each commit is synced to disk, so a recorded write survives a power
    // cut. AUTOINCREMENT never hands out a number again after its row is deleted, so an old number
    // cannot point at a newer write. The setup can run again on an existing journal.
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=FULL;"
        "CREATE TABLE IF NOT EXISTS pending ("
        "  seq INTEGER PRIMARY KEY AUTOINCREMENT,"
        "  uid TEXT NOT NULL,"
        "  path TEXT NOT NULL,"
        "  remove INTEGER NOT NULL,"
        "  value TEXT NOT NULL);"
        "CREATE INDEX IF NOT EXISTS pending_by_path ON pending(uid, path);";
    char* error = nullptr;
    if (sqlite3_exec(db, setup, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        sqlite3_close(db);
        return engine::Error{message};
    }
    return db;
}

// Copies every row of the journal moved aside to `from` that can still be read into `into`, in
// their order. A damaged page ends a scan; the next scan starts further on, so the rows after it
// are kept too.
std::int64_t Salvage(const std::filesystem::path& from, sqlite3* into) {
    sqlite3* old = nullptr;
    if (sqlite3_open_v2(from.c_str(), &old, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(old);
        return 0;
    }
    std::int64_t copied = 0;
    std::int64_t next = 0;
    std::int64_t jump = 1;
    Statement insert(into,
                     "INSERT INTO pending (uid, path, remove, value) VALUES (?1, ?2, ?3, ?4)");
    // One transaction around the whole copy avoids a disk sync for each row.
    sqlite3_exec(into, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int scans = 0; scans < 64; ++scans) {
        Statement rows(old,
                       "SELECT seq, uid, path, remove, value FROM pending WHERE seq >= ?1 "
                       "ORDER BY seq");
        if (!rows) {
            break;
        }
        rows.Bind(1, next);
        int rc = SQLITE_ROW;
        while ((rc = rows.Step()) == SQLITE_ROW) {
            PendingWrite write = RowOf(rows);
            // The old number is not copied. The fresh journal numbers the rows anew, and reading
            // them in order keeps their sequence.
            insert.Reset()
                .Bind(1, write.uid)
                .Bind(2, write.path)
                .Bind(3, std::int64_t{write.remove ? 1 : 0})
                .Bind(4, write.jsonText);
            if (insert.Step() == SQLITE_DONE) {
                ++copied;
            }
            next = write.seq + 1;
            jump = 1;
        }
        if (rc == SQLITE_DONE) {
            break;
        }
        // Reached when a scan broke off. If row 10 was the last one read, the next scans start at
        // 12, 14 and 18, doubling the step until a row is read again, which sets it back to 1. The
        // limit of 64 scans ends the search in a badly damaged file.
        next += jump;
        jump *= 2;
    }
    sqlite3_exec(into, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(old);
    return copied;
}

}  // namespace

engine::Result<std::unique_ptr<PendingWrites>> PendingWrites::Open(
    const std::filesystem::path& file) {
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    // The lock sits on a file of its own, so it stays in place when the journal is renamed and
    // replaced. The file remains on disk afterwards; it is the open descriptor that holds the
    // lock, not the file's existence.
    const std::string lockName = file.string() + ".lock";
    int lockFd = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0) {
        return engine::Error{"Cannot open " + lockName + ": " + std::strerror(errno)};
    }
    // LOCK_NB makes a second process fail at once instead of waiting for the first to quit.
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        ::close(lockFd);
        return engine::Error{"Another game process is using the data directory of " +
                             file.string() + "; its pending writes are left to it"};
    }
    auto opened = OpenReady(file);
    std::int64_t salvaged = 0;
    if (!opened.Ok()) {
        const std::string why = opened.Message();
        // OpenReady() has closed its connection by now, and the lock keeps other game processes
        // from moving the same file.
        auto aside = MoveAside(file);
        if (!aside.Ok()) {
            ::close(lockFd);
            return engine::Error{"The pending-writes journal " + file.string() +
                                 " cannot be read (" + why + ") and " + aside.Message()};
        }
        // The name is free after the move, so this second try creates an empty journal.
        opened = OpenReady(file);
        if (!opened.Ok()) {
            ::close(lockFd);
            return engine::Error{"Cannot create a fresh pending-writes journal " + file.string() +
                                 ": " + opened.Message()};
        }
        // The rescued rows go in before the journal is handed out, so they come ahead of new
        // writes.
        salvaged = Salvage(aside.Value(), opened.Value());
        engine::Log::Error("[CloudDB] The pending-writes journal " + file.string() +
                           " could not be read (" + why + "); it was moved to " +
                           aside.Value().string() + " and " + std::to_string(salvaged) +
                           " pending writes were saved from it");
    }
    // From here the object owns both the connection and the lock descriptor, and its destructor
    // releases them.
    std::unique_ptr<PendingWrites> journal(new PendingWrites(opened.Value(), lockFd));
    journal->_salvaged = salvaged;
    return journal;
}

PendingWrites::~PendingWrites() {
    // The connection is closed while the lock is still held, so the next process to get the lock
    // does not meet it open.
    sqlite3_close(_db);
    ::close(_lockFd);  // releases the lock
}

std::int64_t PendingWrites::Append(const std::string& uid, const std::string& rawPath, bool remove,
                                   const std::string& jsonText) {
    // Stored paths must be in normal form, because the range in Acknowledge() and IsWithin()
    // compare plain text.
    const std::string path = DbPath::Normal(rawPath);
    std::lock_guard lock(_mutex);
    Statement insert(_db, "INSERT INTO pending (uid, path, remove, value) VALUES (?1, ?2, ?3, ?4)");
    // A removal stores an empty string, since the value column does not allow null.
    insert.Bind(1, uid)
        .Bind(2, path)
        .Bind(3, std::int64_t{remove ? 1 : 0})
        .Bind(4, remove ? std::string() : jsonText);
    // One statement is one committed transaction.
    if (insert.Step() != SQLITE_DONE) {
        engine::Log::Error("[CloudDB] Cannot record a pending write to " + path + ": " +
                           sqlite3_errmsg(_db));
        // Zero means the write was not recorded; real sequence numbers start at 1.
        return 0;
    }
    // The mutex is still held, so the last row is the one inserted above.
    return sqlite3_last_insert_rowid(_db);
}

std::optional<PendingWrite> PendingWrites::Oldest(const std::string& uid) const {
    std::lock_guard lock(_mutex);
    Statement query(
        _db,
        "SELECT seq, uid, path, remove, value FROM pending WHERE uid = ?1 ORDER BY seq LIMIT 1");
    query.Bind(1, uid);
    if (query.Step() == SQLITE_ROW) {
        return RowOf(query);
    }
    return std::nullopt;
}

// A number can also vanish without being acknowledged itself, when a later write at or above its
// path is.
bool PendingWrites::Contains(std::int64_t seq) const {
    std::lock_guard lock(_mutex);
    Statement query(_db, "SELECT 1 FROM pending WHERE seq = ?1");
    query.Bind(1, seq);
    return query.Step() == SQLITE_ROW;
}

// Deletes the write together with the account's older ones at or below its path, which it has
// replaced. With 3 at "a/b", 4 at "a" and 5 at "a/c", acknowledging 4 deletes 3 and 4 and keeps 5.
// A number that is already gone changes nothing.
void PendingWrites::Acknowledge(std::int64_t seq) {
    std::lock_guard lock(_mutex);
    Statement row(_db, "SELECT uid, path FROM pending WHERE seq = ?1");
    row.Bind(1, seq);
    if (row.Step() != SQLITE_ROW) {
        return;
    }
    const std::string uid = row.Text(0);
    const std::string path = row.Text(1);
    // An empty path is the root and covers the whole account; the range test would miss it,
    // because normal paths do not start with a slash.
    Statement done(_db, path.empty()
                            ? "DELETE FROM pending WHERE seq <= ?1 AND uid = ?2"
                            : "DELETE FROM pending WHERE seq <= ?1 AND uid = ?2 AND (path = ?3 "
                              "OR (path >= ?4 AND path < ?5))");
    done.Bind(1, seq).Bind(2, uid);
    if (!path.empty()) {
        done.Bind(3, path).Bind(4, BelowStart(path)).Bind(5, BelowEnd(path));
    }
    done.Step();
}

// Deletes just this row, unlike Acknowledge(): a refused write replaced nothing, so older writes
// to the same place must still be sent.
void PendingWrites::Refused(std::int64_t seq) {
    std::lock_guard lock(_mutex);
    Statement remove(_db, "DELETE FROM pending WHERE seq = ?1");
    remove.Bind(1, seq);
    remove.Step();
}

std::vector<PendingWrite> PendingWrites::Overlapping(const std::string& uid,
                                                     const std::string& rawPath) const {
    const std::string path = DbPath::Normal(rawPath);
    std::lock_guard lock(_mutex);
    std::vector<PendingWrite> rows;
    Statement query(
        _db, "SELECT seq, uid, path, remove, value FROM pending WHERE uid = ?1 ORDER BY seq");
    query.Bind(1, uid);
    while (query.Step() == SQLITE_ROW) {
        auto row = RowOf(query);
        // Both directions count. For "a/b", a write to "a" sets its value from above and one to
        // "a/b/c" changes part of it, while "a/x" is left out. Rows come oldest first, so they can
        // be applied in order.
        if (DbPath::IsWithin(row.path, path) || DbPath::IsWithin(path, row.path)) {
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

std::int64_t PendingWrites::Count(const std::string& uid) const {
    std::lock_guard lock(_mutex);
    Statement query(_db, "SELECT COUNT(*) FROM pending WHERE uid = ?1");
    query.Bind(1, uid);
    // A query that fails also counts as 0.
    return query.Step() == SQLITE_ROW ? query.Int(0) : 0;
}

// Writes still waiting for this account are discarded without being sent; other accounts keep
// theirs.
void PendingWrites::DropAccount(const std::string& uid) {
    std::lock_guard lock(_mutex);
    Statement remove(_db, "DELETE FROM pending WHERE uid = ?1");
    remove.Bind(1, uid);
    remove.Step();
}

}  // namespace services
