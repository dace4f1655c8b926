/*
 * Keeps typed key-value preferences in one SQLite table, through one connection whose prepared
 * statements are reused. Opening checks a file before changing it; an unusable one is renamed
 * aside and an empty store takes its place, while other failures go back to the caller. A getter
 * lets Find step the shared select, reads the value from the row left current, and falls back to
 * the caller's default when the key is absent, its kind differs or reading fails. A write binds
 * its values and ends in Commit, which runs the statement, logs a failure and resets it.
 */
#include "engine/prefs/PreferenceStore.h"

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>
#include <system_error>
#include <variant>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr std::string_view Tag = "[PreferenceStore]: ";

// The value column has no declared type, so SQLite keeps each value's own storage class: an
// integer stays INTEGER and a float stays REAL.
constexpr const char* Schema =
    "CREATE TABLE IF NOT EXISTS prefs("
    "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID";

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Resets a statement when the call that used it ends, whichever way it ends.
class ResetOnExit {
public:
    explicit ResetOnExit(sqlite3_stmt* statement) : _statement(statement) {}
    ~ResetOnExit() {
        // A select left standing on its row keeps a read transaction open, which would hold back
        // the checkpoint in Flush; the reset ends it.
        sqlite3_reset(_statement);
        sqlite3_clear_bindings(_statement);
    }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    sqlite3_stmt* _statement;
};

// An empty view may carry no pointer, which SQLite would bind as NULL rather than as "".
int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    const char* data = text.data() != nullptr ? text.data() : "";
    // SQLITE_STATIC makes SQLite keep the pointer without copying, so the caller's text must stay
    // in place until the statement has been stepped and its bindings cleared.
    return sqlite3_bind_text(statement, index, data, static_cast<int>(text.size()), SQLITE_STATIC);
}

int BindKey(sqlite3_stmt* statement, std::string_view key) {
    return BindText(statement, 1, key);
}

// How an attempt to open the file ended: the file is unusable as our store (move it aside and start
// empty), or something else went wrong that moving the file would not fix.
enum class OpenFailure { Unusable, Other };

struct OpenError {
    OpenFailure kind;
    std::string message;
};

// Extended codes carry the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
// 0xff is 11, SQLITE_CORRUPT. Without the mask such a file would not be moved aside.
bool IsUnusableCode(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string UtcStamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// Renames the database file and its companions to one free timestamped name. Returns the new name
// of the database file, or an error when it could not be moved.
Result<std::filesystem::path> MoveAside(const std::filesystem::path& path) {
    const std::string base = path.string() + ".corrupt-" + UtcStamp();
    std::string target = base;
    std::error_code ec;
    // Two moves within one second share a stamp, so the names tried are base, base-1, base-2 and
    // so on. The log's name is tested too, because a rename would replace a file already there.
    for (int n = 1;
         std::filesystem::exists(target, ec) || std::filesystem::exists(target + "-wal", ec); ++n) {
        target = fmt::format("{}-{}", base, n);
    }
    // The database goes first: when it cannot be moved, its companions are still untouched beside
    // it.
    std::filesystem::rename(path, target, ec);
    if (ec) {
        return Error{fmt::format("cannot move {} aside: {}", path.string(), ec.message())};
    }
    // A stale write-ahead log must not be replayed into the new, empty database.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::filesystem::path companion = path.string() + suffix;
        if (std::filesystem::exists(companion, ec)) {
            // SQLite finds a log by the database's name plus the suffix, so keeping the suffix on
            // the new name lets the moved files still be opened together.
            std::filesystem::rename(companion, target + suffix, ec);
            if (ec) {
                std::filesystem::remove(companion, ec);
            }
        }
    }
    return std::filesystem::path(target);
}

}  // namespace

// One SQLite connection with the store's prepared statements.
class PreferenceStore::Connection {
public:
    // Members are destroyed only after this body, too late for sqlite3_close, which refuses with
    // SQLITE_BUSY while a statement remains. A statement added to the class needs its reset here
    // as well.
    ~Connection() {
        // Statements must be finalized before the connection closes.
        select.reset();
        upsert.reset();
        has.reset();
        remove.reset();
        removeAll.reset();
        if (db != nullptr) {
            sqlite3_close(db);
        }
    }

    // Opens `name` (a path or ":memory:") and makes it ready, or says why it cannot be used.
    static std::variant<std::unique_ptr<Connection>, OpenError> Open(const std::string& name) {
        auto connection = std::make_unique<Connection>();
        // NOMUTEX turns off SQLite's own locking of the connection, so it and its statements must
        // not be used by two threads at once.
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        int rc = sqlite3_open_v2(name.c_str(), &connection->db, flags, nullptr);
        // A failed open usually still yields a handle, which supplies the message and is closed by
        // the destructor on return.
        if (rc != SQLITE_OK) {
            return connection->Failure(rc, "cannot open");
        }
        sqlite3_extended_result_codes(connection->db, 1);
        sqlite3_busy_timeout(connection->db, 5000);

        // Everything up to the schema check only reads, so a file that is moved aside keeps the
        // bytes it had. A file that is not a database fails at this first read.
        std::string check;
        if (auto error = connection->QueryText("PRAGMA quick_check", check)) {
            return *error;
        }
        if (check != "ok") {
            return OpenError{OpenFailure::Unusable, fmt::format("integrity check: {}", check)};
        }
        std::string columns;
        if (auto error = connection->QueryText("SELECT group_concat(name, ',') FROM (SELECT name "
                                               "FROM pragma_table_info('prefs') ORDER BY cid)",
                                               columns)) {
            return *error;
        }
        // Without a prefs table the aggregate gives NULL, which QueryText turns into an empty
        // text, so a new file passes and gets its table below. A table with other columns, say
        // key,value, must be caught here, because CREATE TABLE IF NOT EXISTS would leave it as it
        // is.
        if (!columns.empty() && columns != "key,kind,value") {
            return OpenError{OpenFailure::Unusable,
                             fmt::format("its prefs table has the columns ({})", columns)};
        }

        std::string mode;
        if (auto error = connection->QueryText("PRAGMA journal_mode=WAL", mode)) {
            return *error;
        }
        if (name != ":memory:" && mode != "wal") {
            return OpenError{OpenFailure::Other,
                             fmt::format("the journal mode stays '{}', not WAL", mode)};
        }
        // With FULL, the log is synced at each commit, so a finished write outlasts a power loss.
        // The setting belongs to the connection, not to the file, and has to be made at every
        // opening.
        if (auto error = connection->Execute("PRAGMA synchronous=FULL")) {
            return *error;
        }
        // The table must exist before the statements below are prepared, since preparing them
        // looks up its columns.
        if (auto error = connection->Execute(Schema)) {
            return *error;
        }
        struct {
            StatementPtr* target;
            const char* sql;
        } statements[] = {
            {&connection->select, "SELECT value, kind FROM prefs WHERE key = ?1"},
            {&connection->upsert,
             "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
             "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
            {&connection->has, "SELECT 1 FROM prefs WHERE key = ?1"},
            {&connection->remove, "DELETE FROM prefs WHERE key = ?1"},
            {&connection->removeAll, "DELETE FROM prefs"},
        };
        for (auto& s : statements) {
            sqlite3_stmt* raw = nullptr;
            rc = sqlite3_prepare_v3(connection->db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, &raw,
                                    nullptr);
            s.target->reset(raw);
            if (rc != SQLITE_OK) {
                return connection->Failure(rc, "cannot prepare the store's statements");
            }
        }
        return connection;
    }

    // The handle is null only when SQLite could not allocate one. Otherwise the text tells of the
    // latest call on the connection, so it has to be fetched before another call replaces it.
    std::string LastError() const { return db != nullptr ? sqlite3_errmsg(db) : "out of memory"; }

    sqlite3* db = nullptr;
    StatementPtr select;
    StatementPtr upsert;
    StatementPtr has;
    StatementPtr remove;
    StatementPtr removeAll;

private:
    // SQLITE_BUSY, from another process holding the lock, becomes Other, so a file merely in use
    // stays where it is.
    OpenError Failure(int rc, std::string_view what) const {
        return OpenError{IsUnusableCode(rc) ? OpenFailure::Unusable : OpenFailure::Other,
                         fmt::format("{}: {}", what, LastError())};
    }

    std::optional<OpenError> Execute(const char* sql) {
        int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            return Failure(rc, sql);
        }
        return std::nullopt;
    }

    // Runs a statement that answers with one text in its first row.
    std::optional<OpenError> QueryText(const char* sql, std::string& out) {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
        StatementPtr statement(raw);
        if (rc != SQLITE_OK) {
            return Failure(rc, sql);
        }
        rc = sqlite3_step(raw);
        if (rc == SQLITE_ROW) {
            // The text belongs to the statement, which is finalized on return, so it is copied
            // out. A NULL gives an empty text, as does a result without rows.
            const unsigned char* text = sqlite3_column_text(raw, 0);
            out = text != nullptr ? reinterpret_cast<const char*>(text) : "";
            return std::nullopt;
        }
        if (rc == SQLITE_DONE) {
            out.clear();
            return std::nullopt;
        }
        return Failure(rc, sql);
    }
};

PreferenceStore::PreferenceStore(std::unique_ptr<Connection> connection)
    : _connection(std::move(connection)) {}

// Defined after Connection, because deleting it needs the complete type.
PreferenceStore::~PreferenceStore() = default;

// Makes at most two attempts. The second follows only when an unusable file was moved away, and
// its failure is returned whatever its kind, so files are never moved in a loop.
Result<std::unique_ptr<PreferenceStore>> PreferenceStore::Open(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        return Error{
            fmt::format("cannot create the preference folder {}: {}", dir.string(), ec.message())};
    }
    std::filesystem::path path = dir / FileName;
    auto attempt = Connection::Open(path.string());
    if (auto* failed = std::get_if<OpenError>(&attempt)) {
        OpenError error = *failed;
        if (error.kind != OpenFailure::Unusable) {
            return Error{fmt::format("cannot open the preference store {}: {}", path.string(),
                                     error.message)};
        }
        // The broken connection is closed by now (Open only returns it on success), so its files
        // can be renamed.
        auto moved = MoveAside(path);
        if (!moved) {
            Log::Error(fmt::format("{}{} is not a usable database ({}); {}", Tag, path.string(),
                                   error.message, moved.Message()));
            return Error{moved.Message()};
        }
        Log::Error(fmt::format(
            "{}{} is not a usable database ({}); moved it to {} and started an empty store", Tag,
            path.string(), error.message, moved->string()));
        attempt = Connection::Open(path.string());
        if (auto* again = std::get_if<OpenError>(&attempt)) {
            return Error{fmt::format("cannot create the preference store {}: {}", path.string(),
                                     again->message)};
        }
    }
    std::unique_ptr<PreferenceStore> store(new PreferenceStore(std::move(std::get<0>(attempt))));
    store->_path = std::move(path);
    return store;
}

Result<std::unique_ptr<PreferenceStore>> PreferenceStore::OpenInMemory() {
    // Each opening of ":memory:" makes a new, empty database that ends with its connection, so
    // there is no file to move aside on failure.
    auto attempt = Connection::Open(":memory:");
    if (auto* error = std::get_if<OpenError>(&attempt)) {
        return Error{fmt::format("cannot open an in-memory preference store: {}", error->message)};
    }
    return std::unique_ptr<PreferenceStore>(new PreferenceStore(std::move(std::get<0>(attempt))));
}

// On true the shared select stands on the key's row, with the value in column 0 for the caller to
// read. The caller must already hold a ResetOnExit for that statement, and must copy the value
// before it runs. A key stored under another kind gives false without a log entry; a failed read
// gives false and is logged.
bool PreferenceStore::Find(std::string_view key, PreferenceKind kind) {
    sqlite3_stmt* statement = _connection->select.get();
    BindKey(statement, key);
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        return sqlite3_column_int(statement, 1) == static_cast<int>(kind);
    }
    if (rc != SQLITE_DONE) {
        Log::Error(fmt::format("{}cannot read '{}': {}", Tag, key, _connection->LastError()));
    }
    return false;
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) {
    ResetOnExit reset(_connection->select.get());
    if (!Find(key, PreferenceKind::Int) ||
        sqlite3_column_type(_connection->select.get(), 0) != SQLITE_INTEGER) {
        return defaultValue;
    }
    sqlite3_int64 value = sqlite3_column_int64(_connection->select.get(), 0);
    // SQLite integers have 64 bits: with a 32-bit int, a stored 2147483648 gives the default
    // instead of wrapping to -2147483648.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return defaultValue;
    }
    return static_cast<int>(value);
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) {
    sqlite3_stmt* statement = _connection->select.get();
    ResetOnExit reset(statement);
    if (!Find(key, PreferenceKind::Float)) {
        return defaultValue;
    }
    switch (sqlite3_column_type(statement, 0)) {
        case SQLITE_FLOAT:
        case SQLITE_INTEGER:
            // Every float is exact as a double, so narrowing the stored value returns the very
            // float that SetFloat was given.
            return static_cast<float>(sqlite3_column_double(statement, 0));
        // SQLite stores a NaN as NULL.
        case SQLITE_NULL:
            // Find has already seen a row of kind Float, so this NULL cannot be mistaken for an
            // absent key.
            return std::numeric_limits<float>::quiet_NaN();
        default:
            return defaultValue;
    }
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) {
    sqlite3_stmt* statement = _connection->select.get();
    ResetOnExit reset(statement);
    // The column may be asked for only while a row is current; without one, SQLITE_NULL just leads
    // to the default below.
    int type = Find(key, PreferenceKind::Text) ? sqlite3_column_type(statement, 0) : SQLITE_NULL;
    if (type != SQLITE_TEXT && type != SQLITE_BLOB) {
        return std::string(defaultValue);
    }
    // Taking the bytes with their length, not up to the first zero, keeps a value with a zero byte
    // inside it whole.
    const void* bytes = sqlite3_column_blob(statement, 0);
    int size = sqlite3_column_bytes(statement, 0);
    // A null pointer here comes with a value of no length: the key is stored, so the answer is an
    // empty string and not the default.
    return bytes != nullptr
               ? std::string(static_cast<const char*>(bytes), static_cast<size_t>(size))
               : std::string();
}

// Looks at no kind, so it can be true for a key whose getter of another kind returns the default.
// A failed read counts as absent.
bool PreferenceStore::HasKey(std::string_view key) {
    sqlite3_stmt* statement = _connection->has.get();
    ResetOnExit reset(statement);
    BindKey(statement, key);
    int rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        Log::Error(fmt::format("{}cannot read '{}': {}", Tag, key, _connection->LastError()));
    }
    return rc == SQLITE_ROW;
}

// Leaves ?3 for the caller to bind, who must then hand the statement to Commit. The upsert
// replaces kind and value together, so SetInt followed by SetString on one key leaves only the
// text.
sqlite3_stmt* PreferenceStore::BeginWrite(std::string_view key, PreferenceKind kind) {
    sqlite3_stmt* statement = _connection->upsert.get();
    BindKey(statement, key);
    sqlite3_bind_int(statement, 2, static_cast<int>(kind));
    return statement;
}

// With no explicit transaction open, the single step both runs the statement and commits it, so
// SQLITE_DONE means the change is stored.
Status PreferenceStore::Commit(sqlite3_stmt* statement, std::string_view what,
                               std::string_view key) {
    ResetOnExit reset(statement);
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) {
        return Status::Success();
    }
    // Built while the statement is still unreset, as `reset` acts only when the function returns.
    std::string message = fmt::format("cannot {} '{}': {}", what, key, _connection->LastError());
    Log::Error(fmt::format("{}{}", Tag, message));
    return Error{message};
}

Status PreferenceStore::SetInt(std::string_view key, int value) {
    sqlite3_stmt* statement = BeginWrite(key, PreferenceKind::Int);
    sqlite3_bind_int(statement, 3, value);
    return Commit(statement, "write", key);
}

Status PreferenceStore::SetFloat(std::string_view key, float value) {
    sqlite3_stmt* statement = BeginWrite(key, PreferenceKind::Float);
    sqlite3_bind_double(statement, 3, static_cast<double>(value));
    return Commit(statement, "write", key);
}

Status PreferenceStore::SetString(std::string_view key, std::string_view value) {
    sqlite3_stmt* statement = BeginWrite(key, PreferenceKind::Text);
    // An empty value is stored as "" and not as NULL, which GetString would answer with the
    // default.
    BindText(statement, 3, value);
    return Commit(statement, "write", key);
}

// Deleting an absent key also ends in SQLITE_DONE and so counts as success.
Status PreferenceStore::DeleteKey(std::string_view key) {
    sqlite3_stmt* statement = _connection->remove.get();
    BindKey(statement, key);
    return Commit(statement, "delete", key);
}

Status PreferenceStore::DeleteAll() {
    return Commit(_connection->removeAll.get(), "delete", "every key");
}

// Writes are already committed before this; it copies the log into the database file and cuts the
// log to zero bytes. Another connection still reading or writing can make it fail with SQLITE_BUSY
// once the busy timeout has run out, and the log then stays in use.
Status PreferenceStore::Flush() {
    int rc = sqlite3_wal_checkpoint_v2(_connection->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE,
                                       nullptr, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = fmt::format("cannot fold the write-ahead log into {}: {}",
                                          _path.string(), _connection->LastError());
        Log::Error(fmt::format("{}{}", Tag, message));
        return Error{message};
    }
    return Status::Success();
}

}  // namespace engine
