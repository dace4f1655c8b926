/*
 * Keeps accounts, refresh tokens and each user's tree of JSON leaves in one SQLite file. All
 * changes go through a single write connection: RunBatch opens one transaction, gives each
 * operation its own savepoint and passes it a SqliteWriter. Reads run on separate pooled
 * connections, which in WAL mode do not wait for the writer. Each connection caches its prepared
 * statements, and a Use object resets a statement after use so that the next caller can bind it
 * again. SQLite failures travel as SqliteError inside the write path, where RunBatch turns them
 * into error results.
 */
#include "cloud/ConnectionPool.h"
#include "cloud/Store.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace cloud {
namespace {

class SqliteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One prepared statement, reset after each use.
class Statement {
public:
    // PERSISTENT tells SQLite that the statement will be kept and reused for long, which fits the
    // cache in Connection.
    Statement(sqlite3* db, const char* sql) : _db(db) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &_stmt, nullptr) !=
            SQLITE_OK)
            throw SqliteError(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // TRANSIENT makes SQLite copy the text before the call returns, so callers may bind
    // temporaries such as path + "/".
    Statement& Bind(int index, const std::string& text) {
        sqlite3_bind_text(_stmt, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int index, int64_t value) {
        sqlite3_bind_int64(_stmt, index, value);
        return *this;
    }
    // True while a row is there.
    bool Step() {
        int rc = sqlite3_step(_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw SqliteError(sqlite3_errmsg(_db));
    }
    // The column pointer is good only until the next step or reset, so the text is copied out.
    // column_text comes before column_bytes because the size must be that of the text form. NULL
    // becomes an empty string.
    std::string Text(int column) const {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, column));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(_stmt, column)))
                 : std::string();
    }
    int64_t Int(int column) const { return sqlite3_column_int64(_stmt, column); }
    // sqlite3_reset keeps the bound values, so they are cleared separately; otherwise a parameter
    // left unbound next time would silently reuse the old one.
    void Reset() {
        sqlite3_reset(_stmt);
        sqlite3_clear_bindings(_stmt);
    }

private:
    sqlite3* _db;
    sqlite3_stmt* _stmt = nullptr;
};

// Resets the statement when the scope ends, also when a step throws.
class Use {
public:
    explicit Use(Statement& s) : _s(s) {}
    ~Use() { _s.Reset(); }
    Statement* operator->() { return &_s; }

private:
    Statement& _s;
};

// Runs at every start, hence IF NOT EXISTS. The leaves table is stored in (uid, path) order, so a
// subtree is one contiguous key range. refresh_tokens must keep its rowid, because pruning orders
// by it.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
  uid TEXT PRIMARY KEY,
  email TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  display_name TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS refresh_tokens (
  token_hash TEXT PRIMARY KEY,
  uid TEXT NOT NULL,
  expires_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS refresh_tokens_uid ON refresh_tokens(uid);
CREATE TABLE IF NOT EXISTS tree_sizes (
  uid TEXT PRIMARY KEY,
  leaves INTEGER NOT NULL,
  bytes INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS leaves (
  uid TEXT NOT NULL,
  path TEXT NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY (uid, path)
) WITHOUT ROWID;
)sql";

// A connection with its statements.
class Connection {
public:
    // `schema` runs first when given, so that readers opened later find the tables.
    explicit Connection(const std::string& path, const char* schema = nullptr) {
        // NOMUTEX leaves out SQLite's own lock on the connection, so two threads must not use one
        // Connection at the same time.
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(path.c_str(), &_db, flags, nullptr) != SQLITE_OK) {
            // SQLite normally returns a handle even when opening fails. The message belongs to
            // that handle and has to be copied before the close.
            std::string message = _db ? sqlite3_errmsg(_db) : "out of memory";
            sqlite3_close(_db);
            _db = nullptr;
            throw SqliteError(message);
        }
        sqlite3_busy_timeout(_db, 10000);
        // FULL: an acknowledged write survives a power cut too; batching keeps commits few.
        Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
        if (schema)
            Exec(schema);
    }
    ~Connection() {
        // sqlite3_close refuses to close while statements are unfinalized, and members are
        // destroyed only after this body, so the cache is emptied by hand.
        _statements.clear();
        sqlite3_close(_db);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error ? error : "sqlite error";
            sqlite3_free(error);
            throw SqliteError(message);
        }
    }
    // The cache compares the address of the SQL, not its text, so pass only string literals or
    // constants that outlive the connection. The same address yields the same Statement, so two
    // live Use objects must not share one.
    Statement& Prepare(const char* sql) {
        auto it = _statements.find(sql);
        if (it == _statements.end())
            it = _statements.emplace(sql, std::make_unique<Statement>(_db, sql)).first;
        return *it->second;
    }

private:
    sqlite3* _db = nullptr;
    std::unordered_map<const char*, std::unique_ptr<Statement>> _statements;
};

// Reads columns by position: the SELECT must list uid, email, password hash, display name and
// creation time in this order.
std::optional<Account> ReadAccount(Statement& s) {
    if (!s.Step())
        return std::nullopt;
    return Account{s.Text(0), s.Text(1), s.Text(2), s.Text(3), s.Int(4)};
}

// Runs inside the transaction and savepoint that RunBatch opened. It never commits; an exception
// thrown here makes RunBatch undo the whole operation.
class SqliteWriter : public StoreWriter {
public:
    explicit SqliteWriter(Connection& c) : _c(c) {}

    // Keeps the rule that no leaf lies above or below another. Writing "/a/b" first removes "/a/b"
    // and everything under it, then any leaf at "" or "/a". The result is the net change:
    // replacing one 10 byte leaf with two of 4 bytes gives leaves +1 and bytes -2.
    TreeSize ReplaceSubtree(const std::string& uid, const std::string& path,
                            const std::vector<Leaf>& leaves) override {
        TreeSize change = RemoveSubtree(uid, path);
        for (const auto& ancestor : AncestorsOf(path))
            Removed(change, Use(_c.Prepare(kDeleteExact)), uid, ancestor);
        Use insert(_c.Prepare("INSERT INTO leaves(uid, path, value) VALUES (?1, ?2, ?3)"));
        for (const auto& leaf : leaves) {
            insert->Bind(1, uid).Bind(2, leaf.path).Bind(3, leaf.json).Step();
            // A statement that has been stepped must be reset before it can be bound again for the
            // next leaf.
            insert->Reset();
            change.leaves += 1;
            change.bytes += static_cast<int64_t>(leaf.json.size());
        }
        return change;
    }
    TreeSize RemoveSubtree(const std::string& uid, const std::string& path) override {
        TreeSize change;
        // The range below excludes the path itself, so its own leaf is deleted separately.
        Removed(change, Use(_c.Prepare(kDeleteExact)), uid, path);
        Use s(
            _c.Prepare("DELETE FROM leaves WHERE uid = ?1 AND path > ?2 AND path < ?3 "
                       "RETURNING length(CAST(value AS BLOB))"));
        // '0' is the character right after '/', so the open range from "/a/" to "/a0" holds "/a/b"
        // and "/a/b/c" but neither "/ab" nor "/a0". For the root, the empty path, it runs from "/"
        // to "0" and holds every path that starts with a slash.
        s->Bind(1, uid).Bind(2, path + "/").Bind(3, path + "0");
        while (s->Step()) {
            change.leaves -= 1;
            change.bytes -= s->Int(0);
        }
        return change;
    }
    // Call after the leaves have changed. An existing row gets the change added; without a row the
    // total is counted from the leaves table, which already includes the change, so adding it
    // again would count it twice.
    TreeSize AddToTreeSize(const std::string& uid, const TreeSize& change) override {
        Use update(
            _c.Prepare("UPDATE tree_sizes SET leaves = leaves + ?2, bytes = bytes + ?3 "
                       "WHERE uid = ?1 RETURNING leaves, bytes"));
        update->Bind(1, uid).Bind(2, change.leaves).Bind(3, change.bytes);
        if (update->Step()) {
            TreeSize size{update->Int(0), update->Int(1)};
            // The values are copied while the row is there, then the statement is stepped until it
            // is done.
            while (update->Step()) {
            }
            return size;
        }
        Use count(
            _c.Prepare("INSERT INTO tree_sizes(uid, leaves, bytes) SELECT ?1, count(*), "
                       "coalesce(sum(length(CAST(value AS BLOB))), 0) FROM leaves WHERE uid = ?1 "
                       "RETURNING leaves, bytes"));
        count->Bind(1, uid).Step();
        TreeSize size{count->Int(0), count->Int(1)};
        while (count->Step()) {
        }
        return size;
    }
    // A taken email is an ordinary refusal and returns false. A duplicate uid breaks the primary
    // key instead and throws.
    bool InsertAccount(const Account& a) override {
        Use find(_c.Prepare("SELECT 1 FROM accounts WHERE email = ?1"));
        if (find->Bind(1, a.email).Step())
            return false;
        Use s(
            _c.Prepare("INSERT INTO accounts(uid, email, password_hash, display_name, created_at) "
                       "VALUES (?1, ?2, ?3, ?4, ?5)"));
        s->Bind(1, a.uid).Bind(2, a.email).Bind(3, a.passwordHash).Bind(4, a.displayName);
        s->Bind(5, a.createdAt).Step();
        return true;
    }
    bool AccountExists(const std::string& uid) override {
        Use s(_c.Prepare("SELECT 1 FROM accounts WHERE uid = ?1"));
        return s->Bind(1, uid).Step();
    }
    // The tables have no foreign keys, so the rows of each are deleted explicitly. The savepoint
    // around the operation makes the four deletes take effect together.
    void DeleteAccount(const std::string& uid) override {
        for (const char* sql :
             {"DELETE FROM leaves WHERE uid = ?1", "DELETE FROM refresh_tokens WHERE uid = ?1",
              "DELETE FROM tree_sizes WHERE uid = ?1", "DELETE FROM accounts WHERE uid = ?1"}) {
            Use s(_c.Prepare(sql));
            s->Bind(1, uid).Step();
        }
    }
    void InsertRefreshToken(const std::string& hash, const std::string& uid,
                            int64_t expiresAt) override {
        {
            Use s(_c.Prepare(
                "INSERT INTO refresh_tokens(token_hash, uid, expires_at) VALUES (?1, ?2, ?3)"));
            s->Bind(1, hash).Bind(2, uid).Bind(3, expiresAt).Step();
        }
        // rowid grows with every insert: the newest tokens have the largest.
        Use prune(_c.Prepare(
            "DELETE FROM refresh_tokens WHERE uid = ?1 AND rowid NOT IN "
            "(SELECT rowid FROM refresh_tokens WHERE uid = ?1 ORDER BY rowid DESC LIMIT ?2)"));
        prune->Bind(1, uid).Bind(2, int64_t{kRefreshTokensPerUser}).Step();
    }
    // A token works once: it is deleted whether or not it was still good, so a second call with
    // the same hash gets nullopt. One whose expiry equals `now` has already expired.
    std::optional<std::string> TakeRefreshToken(const std::string& hash, int64_t now) override {
        std::optional<std::string> uid;
        {
            Use s(_c.Prepare("SELECT uid, expires_at FROM refresh_tokens WHERE token_hash = ?1"));
            if (s->Bind(1, hash).Step() && s->Int(1) > now)
                uid = s->Text(0);
        }
        Use d(_c.Prepare("DELETE FROM refresh_tokens WHERE token_hash = ?1"));
        d->Bind(1, hash).Step();
        return uid;
    }

private:
    // length() of a text counts characters, but sizes here are in bytes, as in json.size(). The
    // cast to BLOB makes both agree: a quoted "é" is 3 characters but 4 bytes.
    static constexpr const char* kDeleteExact =
        "DELETE FROM leaves WHERE uid = ?1 AND path = ?2 RETURNING length(CAST(value AS BLOB))";

    // Takes the Use as a temporary, which resets the shared statement at the end of the caller's
    // full expression, before the next ancestor binds it.
    static void Removed(TreeSize& change, Use&& s, const std::string& uid,
                        const std::string& path) {
        s->Bind(1, uid).Bind(2, path);
        while (s->Step()) {
            change.leaves -= 1;
            change.bytes -= s->Int(0);
        }
    }

    Connection& _c;
};

class SqliteStore : public Store {
public:
    // _writer is declared before _readers and so is built first: the tables exist before a reader
    // can open the file. The factory keeps its own copy of the path because it may run after the
    // constructor.
    SqliteStore(const std::string& path, int readConnections)
        : _writer(path, kSchema),
          _readers(static_cast<std::size_t>(std::max(1, readConnections)),
                   [path] { return std::make_unique<Connection>(path); }) {}

    Outcome<std::optional<Account>> FindAccountByEmail(const std::string& email) override {
        return Read<std::optional<Account>>([&](Connection& c) {
            Use s(c.Prepare(
                "SELECT uid, email, password_hash, display_name, created_at FROM accounts "
                "WHERE email = ?1"));
            s->Bind(1, email);
            return ReadAccount(*s.operator->());
        });
    }
    Outcome<std::optional<Account>> FindAccountByUid(const std::string& uid) override {
        return Read<std::optional<Account>>([&](Connection& c) {
            Use s(c.Prepare(
                "SELECT uid, email, password_hash, display_name, created_at FROM accounts "
                "WHERE uid = ?1"));
            s->Bind(1, uid);
            return ReadAccount(*s.operator->());
        });
    }
    // Looks for a leaf at the path or above it, and only if there is none reads the leaves below.
    // A leaf found above comes back under its own path: reading "/a/b" may return the leaf "/a".
    Outcome<std::vector<Leaf>> ReadSubtree(const std::string& uid, const std::string& path,
                                           std::size_t maxBytes) override {
        return Read<std::vector<Leaf>>([&](Connection& c) -> Outcome<std::vector<Leaf>> {
            std::vector<Leaf> leaves;
            std::size_t bytes = 0;
            bool tooLarge = false;
            // One read transaction, so the range and the exact lookups see the same commit.
            c.Exec("BEGIN");
            try {
                Use exact(c.Prepare("SELECT value FROM leaves WHERE uid = ?1 AND path = ?2"));
                auto ancestors = AncestorsOf(path);
                ancestors.push_back(path);
                for (const auto& p : ancestors) {
                    exact->Bind(1, uid).Bind(2, p);
                    if (exact->Step())
                        leaves.push_back({p, exact->Text(0)});
                    exact->Reset();
                }
                // ReplaceSubtree never leaves a leaf above another, so an exact hit means that
                // nothing lies below the path.
                if (leaves.empty()) {
                    Use range(
                        c.Prepare("SELECT path, value FROM leaves WHERE uid = ?1 AND path > ?2 "
                                  "AND path < ?3 ORDER BY path"));
                    range->Bind(1, uid).Bind(2, path + "/").Bind(3, path + "0");
                    while (!tooLarge && range->Step()) {
                        leaves.push_back({range->Text(0), range->Text(1)});
                        bytes += leaves.back().json.size();
                        // Stops at the first leaf that passes the limit, so memory stays bounded:
                        // with a limit of 100 and values of 60, 50 and 70 bytes, the third is not
                        // read.
                        tooLarge = bytes > maxBytes;
                    }
                }
            } catch (...) {
                // The Use objects belong to the try block, so their statements are already reset
                // here and at the COMMIT.
                c.Exec("ROLLBACK");
                throw;
            }
            c.Exec("COMMIT");
            if (tooLarge)
                return ReadTooLarge(maxBytes);
            return leaves;
        });
    }

    // Returns one result per operation, in order. A failed operation is undone alone and the
    // others continue, but if BEGIN or COMMIT fails, every operation gets the error, even those
    // that had succeeded.
    std::vector<Ack> RunBatch(const std::vector<WriteOperation>& operations, int) override {
        std::vector<Ack> results;
        results.reserve(operations.size());
        SqliteWriter writer(_writer);
        try {
            // IMMEDIATE takes the write lock at once, so waiting for another writer happens here
            // and not halfway through the batch.
            _writer.Exec("BEGIN IMMEDIATE");
            for (const auto& operation : operations) {
                _writer.Exec("SAVEPOINT op");
                try {
                    Ack result = operation.run(writer);
                    // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE then
                    // removes it, so the next operation can start its own.
                    _writer.Exec(result.Ok() ? "RELEASE op" : "ROLLBACK TO op; RELEASE op");
                    results.push_back(std::move(result));
                } catch (const std::exception& e) {
                    _writer.Exec("ROLLBACK TO op; RELEASE op");
                    results.push_back(
                        MakeError(ErrorCode::Internal, std::string("store: ") + e.what()));
                }
            }
            _writer.Exec("COMMIT");
        } catch (const std::exception& e) {
            try {
                // This fails when no transaction is open, for example because BEGIN itself failed.
                // The first error is the one to report, so this one is dropped.
                _writer.Exec("ROLLBACK");
            } catch (const std::exception&) {
            }
            return std::vector<Ack>(
                operations.size(),
                Ack(MakeError(ErrorCode::Internal, std::string("store: ") + e.what())));
        }
        return results;
    }

private:
    template <typename T, typename F>
    Outcome<T> Read(F&& body) {
        return _readers.With<T>(std::forward<F>(body));
    }

    Connection _writer;
    ConnectionPool<Connection> _readers;
};

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& path, int readConnections,
                                       ApiError& error) {
    // The file holds password hashes: only its owner may read it (SQLite gives its -wal and -shm
    // files the same mode).
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // A failed open is not reported here: SQLite opens the same path next, and its error reaches
    // the caller.
    if (fd >= 0)
        ::close(fd);
    try {
        return std::make_unique<SqliteStore>(path, readConnections);
    } catch (const std::exception& e) {
        error = MakeError(ErrorCode::Internal,
                          "cannot open the SQLite store: " + std::string(e.what()));
        return nullptr;
    }
}

}  // namespace cloud
