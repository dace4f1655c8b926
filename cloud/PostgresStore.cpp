#include "cloud/ConnectionPool.h"
#include "cloud/Store.h"

#include <pqxx/pqxx>

#include <algorithm>
#include <string>
#include <vector>

namespace cloud {
namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
  uid TEXT PRIMARY KEY,
  email TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  display_name TEXT NOT NULL DEFAULT '',
  created_at BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS refresh_tokens (
  token_hash TEXT PRIMARY KEY,
  uid TEXT NOT NULL,
  expires_at BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS refresh_tokens_uid ON refresh_tokens(uid);
ALTER TABLE refresh_tokens ADD COLUMN IF NOT EXISTS seq BIGSERIAL;
CREATE TABLE IF NOT EXISTS leaves (
  uid TEXT NOT NULL,
  path TEXT COLLATE "C" NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY (uid, path)
);
)sql";

// Prepares every statement a connection of this store uses.
void PrepareAll(pqxx::connection& c) {
    c.prepare("account_by_email",
              "SELECT uid, email, password_hash, display_name, created_at FROM accounts WHERE "
              "email = $1");
    c.prepare(
        "account_by_uid",
        "SELECT uid, email, password_hash, display_name, created_at FROM accounts WHERE uid = $1");
    // $2: the path and its ancestors joined by newlines; $3, $4: the bounds of what lies below.
    // Two index scans joined, not one OR: with an OR the planner may walk all of the user's rows.
    c.prepare(
        "read_subtree",
        "SELECT path, value FROM leaves WHERE uid = $1 AND path = ANY(string_to_array($2, E'\\n')) "
        "UNION ALL "
        "(SELECT path, value FROM leaves WHERE uid = $1 AND path > $3 AND path < $4 ORDER BY "
        "path)");
    // $2: exact paths as for read_subtree, $3/$4: bounds of what lies below.
    c.prepare("delete_exact",
              "DELETE FROM leaves WHERE uid = $1 AND path = ANY(string_to_array($2, E'\\n'))");
    c.prepare("delete_below", "DELETE FROM leaves WHERE uid = $1 AND path > $2 AND path < $3");
    // Paths and values joined by newlines (neither holds one: values are JSON as dumped), each path
    // behind a one-character mark so the root's empty path survives the split.
    c.prepare("insert_leaves",
              "INSERT INTO leaves(uid, path, value) SELECT $1, substr(p, 2), v "
              "FROM unnest(string_to_array($2, E'\\n'), string_to_array($3, E'\\n')) AS t(p, v)");
    c.prepare("insert_account",
              "INSERT INTO accounts(uid, email, password_hash, display_name, created_at) "
              "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (email) DO NOTHING RETURNING uid");
    // Transaction locks on the users a batch writes, taken in one order by every node so two
    // batches never wait for each other in a circle. Volatile functions run after the sort.
    c.prepare("lock_users",
              "SELECT pg_advisory_xact_lock(727362, k) FROM "
              "(SELECT DISTINCT hashtext(u) AS k FROM unnest(string_to_array($1, E'\\n')) AS u) AS "
              "s ORDER BY k");
    c.prepare("account_exists", "SELECT 1 FROM accounts WHERE uid = $1");
    c.prepare("delete_leaves_of", "DELETE FROM leaves WHERE uid = $1");
    c.prepare("delete_tokens_of", "DELETE FROM refresh_tokens WHERE uid = $1");
    c.prepare("delete_account", "DELETE FROM accounts WHERE uid = $1");
    c.prepare("insert_token",
              "INSERT INTO refresh_tokens(token_hash, uid, expires_at) VALUES ($1, $2, $3)");
    c.prepare("prune_tokens",
              "DELETE FROM refresh_tokens WHERE uid = $1 AND seq NOT IN "
              "(SELECT seq FROM refresh_tokens WHERE uid = $1 ORDER BY seq DESC LIMIT $2)");
    c.prepare("take_token",
              "DELETE FROM refresh_tokens WHERE token_hash = $1 RETURNING uid, expires_at");
}

std::unique_ptr<pqxx::connection> Connect(const std::string& url) {
    auto c = std::make_unique<pqxx::connection>(url);
    {
        // Every statement here is a point or range lookup on the primary key. While the table's
        // statistics are young (a new database), the planner may pick a bitmap scan of all of a
        // user's rows instead, which makes each write cost as much as the user's whole tree.
        pqxx::nontransaction n(*c);
        n.exec("SET enable_bitmapscan = off");
    }
    PrepareAll(*c);
    return c;
}

// The list that "= ANY(string_to_array(...))" matches: the path itself and every ancestor.
std::string ExactList(const std::string& path) {
    std::string list;
    auto ancestors = AncestorsOf(path);
    ancestors.push_back(path);
    for (size_t i = 0; i < ancestors.size(); ++i) {
        if (i)
            list += '\n';
        list += ancestors[i];
    }
    // string_to_array gives an empty array for the empty text; the root needs one empty element.
    return list.empty() ? std::string("\n") : list;
}

// Several server nodes may start at once; one of them creates the schema. Gives the url back.
const std::string& CreateSchema(const std::string& url) {
    pqxx::connection c(url);
    pqxx::work w(c);
    w.exec("SELECT pg_advisory_xact_lock(727361)");
    w.exec(kSchema);
    w.commit();
    return url;
}

std::optional<Account> ToAccount(const pqxx::result& r) {
    if (r.empty())
        return std::nullopt;
    const auto& row = r[0];
    return Account{row[0].as<std::string>(), row[1].as<std::string>(), row[2].as<std::string>(),
                   row[3].as<std::string>(), row[4].as<int64_t>()};
}

class PostgresWriter : public StoreWriter {
public:
    explicit PostgresWriter(pqxx::work& w) : _w(w) {}

    void ReplaceSubtree(const std::string& uid, const std::string& path,
                        const std::vector<Leaf>& leaves) override {
        _w.exec_prepared("delete_exact", uid, ExactList(path));
        _w.exec_prepared("delete_below", uid, path + "/", path + "0");
        if (leaves.empty())
            return;
        std::string paths, values;
        for (const auto& leaf : leaves) {
            if (!paths.empty()) {
                paths += '\n';
                values += '\n';
            }
            paths += "p" + leaf.path;
            values += leaf.json;
        }
        _w.exec_prepared("insert_leaves", uid, paths, values);
    }
    void RemoveSubtree(const std::string& uid, const std::string& path) override {
        _w.exec_prepared("delete_exact", uid, path.empty() ? std::string("\n") : path);
        _w.exec_prepared("delete_below", uid, path + "/", path + "0");
    }
    bool InsertAccount(const Account& a) override {
        auto r = _w.exec_prepared("insert_account", a.uid, a.email, a.passwordHash, a.displayName,
                                  a.createdAt);
        return !r.empty();
    }
    bool AccountExists(const std::string& uid) override {
        return !_w.exec_prepared("account_exists", uid).empty();
    }
    void DeleteAccount(const std::string& uid) override {
        _w.exec_prepared("delete_leaves_of", uid);
        _w.exec_prepared("delete_tokens_of", uid);
        _w.exec_prepared("delete_account", uid);
    }
    void InsertRefreshToken(const std::string& hash, const std::string& uid,
                            int64_t expiresAt) override {
        _w.exec_prepared("insert_token", hash, uid, expiresAt);
        _w.exec_prepared("prune_tokens", uid, kRefreshTokensPerUser);
    }
    std::optional<std::string> TakeRefreshToken(const std::string& hash, int64_t now) override {
        auto r = _w.exec_prepared("take_token", hash);
        if (r.empty() || r[0][1].as<int64_t>() <= now)
            return std::nullopt;
        return r[0][0].as<std::string>();
    }

private:
    pqxx::work& _w;
};

class PostgresStore : public Store {
public:
    PostgresStore(const std::string& url, int readConnections)
        : _url(CreateSchema(url)),
          _writer(Connect(_url)),
          _readers(static_cast<std::size_t>(std::max(1, readConnections)),
                   [this] { return Connect(_url); }) {}

    Outcome<std::optional<Account>> FindAccountByEmail(const std::string& email) override {
        return Read<std::optional<Account>>([&](pqxx::connection& c) {
            pqxx::nontransaction n(c);
            return ToAccount(n.exec_prepared("account_by_email", email));
        });
    }
    Outcome<std::optional<Account>> FindAccountByUid(const std::string& uid) override {
        return Read<std::optional<Account>>([&](pqxx::connection& c) {
            pqxx::nontransaction n(c);
            return ToAccount(n.exec_prepared("account_by_uid", uid));
        });
    }
    Outcome<std::vector<Leaf>> ReadSubtree(const std::string& uid,
                                           const std::string& path) override {
        return Read<std::vector<Leaf>>([&](pqxx::connection& c) {
            pqxx::nontransaction n(c);
            // One statement, one snapshot: the leaf at or above path and the rows below agree.
            auto r = n.exec_prepared("read_subtree", uid, ExactList(path), path + "/", path + "0");
            std::vector<Leaf> exact, below;
            for (const auto& row : r) {
                Leaf leaf{row[0].as<std::string>(), row[1].as<std::string>()};
                bool under = leaf.path.size() > path.size() &&
                             leaf.path.compare(0, path.size(), path) == 0 &&
                             leaf.path[path.size()] == '/';
                (under ? below : exact).push_back(std::move(leaf));
            }
            return exact.empty() ? below : exact;
        });
    }

    // Each savepoint costs two round trips, so a batch first runs without them; only when an
    // operation fails is the whole batch rolled back and run again with one savepoint per
    // operation.
    std::vector<Ack> RunBatch(const std::vector<WriteOperation>& operations) override {
        try {
            if (!_writer || !_writer->is_open())
                _writer = Connect(_url);
            if (auto results = TryBatch(operations, false))
                return std::move(*results);
            return std::move(*TryBatch(operations, true));
        } catch (const std::exception& e) {
            _writer.reset();
            return std::vector<Ack>(
                operations.size(),
                Ack(MakeError(ErrorCode::Internal, std::string("store: ") + e.what())));
        }
    }

private:
    // The batch's results once committed; nullopt (rolled back) when an operation failed and
    // savepoints were not used.
    std::optional<std::vector<Ack>> TryBatch(const std::vector<WriteOperation>& operations,
                                             bool savepoints) {
        std::vector<Ack> results;
        results.reserve(operations.size());
        pqxx::work w(*_writer);
        std::vector<std::string> users;
        for (const auto& operation : operations)
            if (!operation.uid.empty())
                users.push_back(operation.uid);
        std::sort(users.begin(), users.end());
        users.erase(std::unique(users.begin(), users.end()), users.end());
        if (!users.empty()) {
            std::string list;
            for (const auto& uid : users)
                list += (list.empty() ? "" : "\n") + uid;
            w.exec_prepared("lock_users", list);
        }
        PostgresWriter writer(w);
        for (const auto& operation : operations) {
            if (savepoints)
                w.exec("SAVEPOINT op");
            bool ok = false;
            try {
                Ack result = operation.run(writer);
                ok = result.Ok();
                results.push_back(std::move(result));
            } catch (const pqxx::broken_connection&) {
                throw;
            } catch (const std::exception& e) {
                results.push_back(
                    MakeError(ErrorCode::Internal, std::string("store: ") + e.what()));
            }
            if (!ok && !savepoints) {
                w.abort();
                return std::nullopt;
            }
            if (savepoints)
                w.exec(ok ? "RELEASE SAVEPOINT op" : "ROLLBACK TO SAVEPOINT op");
        }
        w.commit();
        return results;
    }

    // A connection the server dropped (a restart, a failover) is remade and the read repeated.
    template <typename T, typename F>
    Outcome<T> Read(F&& body) {
        return _readers.With<T>(std::forward<F>(body), [](const std::exception& e) {
            return dynamic_cast<const pqxx::broken_connection*>(&e) != nullptr;
        });
    }

    std::string _url;
    std::unique_ptr<pqxx::connection> _writer;
    ConnectionPool<pqxx::connection> _readers;
};

}  // namespace

std::unique_ptr<Store> OpenPostgresStore(const std::string& url, int readConnections,
                                         ApiError& error) {
    try {
        return std::make_unique<PostgresStore>(url, readConnections);
    } catch (const std::exception& e) {
        // The message of a failed connection never holds the URL's password.
        error = MakeError(ErrorCode::Internal,
                          "cannot open the PostgreSQL store: " + std::string(e.what()));
        return nullptr;
    }
}

}  // namespace cloud
