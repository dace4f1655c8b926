#include "services/clouddb/PendingWrites.h"

#include <sqlite3.h>

#include "engine/core/Log.h"
#include "services/clouddb/DbPath.h"

namespace services {

namespace {

// A prepared statement that finalises itself.
class Statement {
public:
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
        sqlite3_bind_text(_stmt, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int index, std::int64_t value) {
        sqlite3_bind_int64(_stmt, index, value);
        return *this;
    }
    int Step() { return _stmt ? sqlite3_step(_stmt) : SQLITE_ERROR; }
    std::int64_t Int(int column) const { return sqlite3_column_int64(_stmt, column); }
    std::string Text(int column) const {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, column));
        return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(_stmt, column)))
                    : std::string();
    }

private:
    sqlite3_stmt* _stmt = nullptr;
};

PendingWrite RowOf(const Statement& row) {
    return PendingWrite{row.Int(0), row.Text(1), row.Text(2), row.Int(3) != 0, row.Text(4)};
}

// Everything strictly below `path` sorts between "path/" and "path0" ('0' follows '/').
std::string BelowStart(const std::string& path) {
    return path + "/";
}
std::string BelowEnd(const std::string& path) {
    return path + "0";
}

}  // namespace

engine::Result<std::unique_ptr<PendingWrites>> PendingWrites::Open(
    const std::filesystem::path& file) {
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return engine::Error{"Cannot open the pending-writes journal " + file.string() + ": " +
                             message};
    }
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
        return engine::Error{"Cannot set up the pending-writes journal " + file.string() + ": " +
                             message};
    }
    return std::unique_ptr<PendingWrites>(new PendingWrites(db));
}

PendingWrites::~PendingWrites() {
    sqlite3_close(_db);
}

std::int64_t PendingWrites::Append(const std::string& uid, const std::string& rawPath, bool remove,
                                   const std::string& jsonText) {
    const std::string path = DbPath::Normal(rawPath);
    if (sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return 0;
    }
    Statement supersede(
        _db,
        path.empty()
            ? "DELETE FROM pending WHERE uid = ?1"
            : "DELETE FROM pending WHERE uid = ?1 AND (path = ?2 OR (path >= ?3 AND path < ?4))");
    supersede.Bind(1, uid);
    if (!path.empty()) {
        supersede.Bind(2, path).Bind(3, BelowStart(path)).Bind(4, BelowEnd(path));
    }
    Statement insert(_db, "INSERT INTO pending (uid, path, remove, value) VALUES (?1, ?2, ?3, ?4)");
    insert.Bind(1, uid)
        .Bind(2, path)
        .Bind(3, std::int64_t{remove ? 1 : 0})
        .Bind(4, remove ? std::string() : jsonText);
    if (supersede.Step() != SQLITE_DONE || insert.Step() != SQLITE_DONE) {
        engine::Log::Error(std::string("[CloudDB] Cannot record a pending write: ") +
                           sqlite3_errmsg(_db));
        sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return 0;
    }
    std::int64_t seq = sqlite3_last_insert_rowid(_db);
    if (sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return 0;
    }
    return seq;
}

std::optional<PendingWrite> PendingWrites::Oldest(const std::string& uid) const {
    Statement query(
        _db,
        "SELECT seq, uid, path, remove, value FROM pending WHERE uid = ?1 ORDER BY seq LIMIT 1");
    query.Bind(1, uid);
    if (query.Step() == SQLITE_ROW) {
        return RowOf(query);
    }
    return std::nullopt;
}

bool PendingWrites::Contains(std::int64_t seq) const {
    Statement query(_db, "SELECT 1 FROM pending WHERE seq = ?1");
    query.Bind(1, seq);
    return query.Step() == SQLITE_ROW;
}

void PendingWrites::Acknowledge(std::int64_t seq) {
    Statement remove(_db, "DELETE FROM pending WHERE seq = ?1");
    remove.Bind(1, seq);
    remove.Step();
}

std::vector<PendingWrite> PendingWrites::Overlapping(const std::string& uid,
                                                     const std::string& rawPath) const {
    const std::string path = DbPath::Normal(rawPath);
    std::vector<PendingWrite> rows;
    Statement query(
        _db, "SELECT seq, uid, path, remove, value FROM pending WHERE uid = ?1 ORDER BY seq");
    query.Bind(1, uid);
    while (query.Step() == SQLITE_ROW) {
        auto row = RowOf(query);
        if (DbPath::IsWithin(row.path, path) || DbPath::IsWithin(path, row.path)) {
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

std::int64_t PendingWrites::Count(const std::string& uid) const {
    Statement query(_db, "SELECT COUNT(*) FROM pending WHERE uid = ?1");
    query.Bind(1, uid);
    return query.Step() == SQLITE_ROW ? query.Int(0) : 0;
}

void PendingWrites::DropAccount(const std::string& uid) {
    Statement remove(_db, "DELETE FROM pending WHERE uid = ?1");
    remove.Bind(1, uid);
    remove.Step();
}

}  // namespace services
