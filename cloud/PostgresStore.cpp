#include "cloud/ConnectionPool.h"
#include "cloud/PostgresConnection.h"
#include "cloud/Store.h"
#include "cloud/SubtreeWriteSet.h"

#include <engine/core/WorkerQueue.h>
#include <pqxx/pqxx>

#include <algorithm>
#include <string>
#include <vector>

namespace cloud {
namespace {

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

// Paths and values joined by newlines as the insert statements take them: neither holds one
// (values are JSON as dumped), and each path goes behind a one-character mark so the root's empty
// path survives the split.
struct JoinedLeaves {
    explicit JoinedLeaves(const std::vector<Leaf>& leaves) {
        for (const auto& leaf : leaves) {
            if (!paths.empty()) {
                paths += '\n';
                values += '\n';
            }
            paths += "p" + leaf.path;
            values += leaf.json;
            bytes += static_cast<int64_t>(leaf.json.size());
        }
    }
    std::string paths, values;
    int64_t bytes = 0;
};

// A connection for one writer lane. It is never remade behind the store's back: a batch runs
// its own BEGIN and COMMIT, and a silent reconnection between them would commit the rest of the
// batch piece by piece.
std::unique_ptr<pqxx::connection> ConnectWriter(const std::string& url) {
    auto c = Connect(url);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    c->inhibit_reactivation(true);
#pragma GCC diagnostic pop
    return c;
}

std::vector<std::unique_ptr<pqxx::connection>> MakeWriters(const std::string& url, int count) {
    std::vector<std::unique_ptr<pqxx::connection>> writers;
    for (int i = 0; i < std::max(1, count); ++i)
        writers.push_back(ConnectWriter(url));
    return writers;
}

std::optional<Account> ToAccount(const pqxx::result& r) {
    if (r.empty())
        return std::nullopt;
    const auto& row = r[0];
    return Account{row[0].as<std::string>(), row[1].as<std::string>(), row[2].as<std::string>(),
                   row[3].as<std::string>(), row[4].as<int64_t>()};
}

// The answer to a read of path from the rows of read_subtree.
Outcome<std::vector<Leaf>> LeavesOf(const pqxx::result& r, const std::string& path,
                                    std::size_t maxBytes) {
    std::vector<Leaf> exact, below;
    std::size_t bytes = 0;
    for (const auto& row : r) {
        Leaf leaf{row[0].as<std::string>(), row[1].as<std::string>()};
        bool under = leaf.path.size() > path.size() &&
                     leaf.path.compare(0, path.size(), path) == 0 && leaf.path[path.size()] == '/';
        if (under)
            bytes += leaf.json.size();
        (under ? below : exact).push_back(std::move(leaf));
    }
    if (!exact.empty())
        return exact;
    if (bytes > maxBytes)
        return ReadTooLarge(maxBytes);
    return below;
}

class PostgresWriter : public StoreWriter {
public:
    explicit PostgresWriter(pqxx::transaction_base& w) : _w(w) {}

    // One round trip: on a server that is a network hop away, the four statements of the
    // general path would cost four.
    SubtreeWrite WriteSubtree(const std::string& uid, const std::string& path,
                              const std::vector<Leaf>& leaves) override {
        JoinedLeaves joined(leaves);
        auto r = _w.exec_prepared("write_subtree", uid, ExactList(path), path + "/", path + "0",
                                  joined.paths, joined.values);
        const auto& row = r[0];
        SubtreeWrite result;
        result.accountExists = row[0].as<bool>();
        if (!result.accountExists)
            return result;
        result.change = {row[1].as<int64_t>(), row[2].as<int64_t>()};
        if (row[3].is_null()) {
            // A tree written before sizes were kept: counted from its leaves, which now hold the
            // change.
            auto counted = _w.exec_prepared("count_tree_size", uid);
            result.size = {counted[0][0].as<int64_t>(), counted[0][1].as<int64_t>()};
        } else {
            result.size = {row[3].as<int64_t>(), row[4].as<int64_t>()};
        }
        return result;
    }
    TreeSize ReplaceSubtree(const std::string& uid, const std::string& path,
                            const std::vector<Leaf>& leaves) override {
        TreeSize change;
        Removed(change, _w.exec_prepared("delete_exact", uid, ExactList(path)));
        Removed(change, _w.exec_prepared("delete_below", uid, path + "/", path + "0"));
        if (leaves.empty())
            return change;
        JoinedLeaves joined(leaves);
        change.leaves += static_cast<int64_t>(leaves.size());
        change.bytes += joined.bytes;
        _w.exec_prepared("insert_leaves", uid, joined.paths, joined.values);
        return change;
    }
    TreeSize RemoveSubtree(const std::string& uid, const std::string& path) override {
        TreeSize change;
        Removed(change,
                _w.exec_prepared("delete_exact", uid, path.empty() ? std::string("\n") : path));
        Removed(change, _w.exec_prepared("delete_below", uid, path + "/", path + "0"));
        return change;
    }
    TreeSize AddToTreeSize(const std::string& uid, const TreeSize& change) override {
        auto r = _w.exec_prepared("add_tree_size", uid, change.leaves, change.bytes);
        if (r.empty())
            r = _w.exec_prepared("count_tree_size", uid);
        return {r[0][0].as<int64_t>(), r[0][1].as<int64_t>()};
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
        _w.exec_prepared("delete_tree_size_of", uid);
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
    static void Removed(TreeSize& change, const pqxx::result& deleted) {
        for (const auto& row : deleted) {
            change.leaves -= 1;
            change.bytes -= row[0].as<int64_t>();
        }
    }

    pqxx::transaction_base& _w;
};

// The users a batch writes, sorted and joined by newlines; empty when it names none.
std::string UsersOf(const std::vector<WriteOperation>& operations) {
    std::vector<std::string> users;
    for (const auto& operation : operations)
        if (!operation.uid.empty())
            users.push_back(operation.uid);
    std::sort(users.begin(), users.end());
    users.erase(std::unique(users.begin(), users.end()), users.end());
    std::string list;
    for (const auto& uid : users)
        list += (list.empty() ? "" : "\n") + uid;
    return list;
}

// A transaction begun and ended by hand on a nontransaction, so that BEGIN can travel with the
// batch's first statements. Rolled back unless committed.
class HandMadeTransaction {
public:
    explicit HandMadeTransaction(pqxx::nontransaction& n) : _n(n) {}
    ~HandMadeTransaction() {
        if (_ended)
            return;
        try {
            _n.exec("ROLLBACK");
        } catch (const std::exception&) {
            // A broken connection took the transaction with it.
        }
    }
    HandMadeTransaction(const HandMadeTransaction&) = delete;
    HandMadeTransaction& operator=(const HandMadeTransaction&) = delete;

    void Commit() {
        _ended = true;
        // Every statement's failure has ended the batch before this (a failed transaction would
        // answer COMMIT with ROLLBACK).
        try {
            _n.exec("COMMIT");
        } catch (const pqxx::broken_connection& e) {
            throw pqxx::in_doubt_error(e.what());
        }
    }

private:
    pqxx::nontransaction& _n;
    bool _ended = false;
};

class PostgresStore : public Store {
public:
    PostgresStore(const std::string& url, int readConnections, int writeConnections)
        : _url(CreateSchema(url)),
          _writers(MakeWriters(_url, writeConnections)),
          _readers(static_cast<std::size_t>(std::max(1, readConnections)),
                   [this] { return Connect(_url); }),
          _readQueue(std::make_unique<ReadQueue>(
              [this](std::vector<PendingRead>& batch) { ReadBatch(batch); },
              ReadQueue::Options{std::max(1, readConnections / 4), engine::OnClose::Drain, 256})) {}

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
    Outcome<std::vector<Leaf>> ReadSubtree(const std::string& uid, const std::string& path,
                                           std::size_t maxBytes) override {
        return Read<std::vector<Leaf>>([&](pqxx::connection& c) -> Outcome<std::vector<Leaf>> {
            pqxx::nontransaction n(c);
            // One statement, one snapshot: the leaf at or above path and the rows below agree.
            return LeavesOf(n.exec_prepared("read_subtree", uid, ExactList(path), path + "/",
                                            path + "0", static_cast<int64_t>(maxBytes)),
                            path, maxBytes);
        });
    }

    void ReadSubtreeAsync(const std::string& uid, const std::string& path, std::size_t maxBytes,
                          const ReadCallback& done) override {
        // Post drops the item when it refuses it, so the callback is kept back for that case.
        auto callback = std::make_shared<ReadCallback>(done);
        bool posted = _readQueue->Post(
            {uid, path, maxBytes, [callback](auto leaves) { (*callback)(std::move(leaves)); }});
        if (!posted)
            (*callback)(MakeError(ErrorCode::Internal, "the store is shutting down"));
    }

    bool ReadsInBackground() const override { return true; }

    int WriterLanes() const override { return static_cast<int>(_writers.size()); }

    // Each savepoint costs two round trips, so a batch first runs without them; only when an
    // operation fails is the whole batch rolled back and run again with one savepoint per
    // operation. A connection the server dropped before the commit was sent is remade and the
    // batch run again; so is a batch that lost a deadlock to another lane.
    std::vector<Ack> RunBatch(const std::vector<WriteOperation>& operations, int lane) override {
        auto& writer = _writers.at(static_cast<std::size_t>(lane));
        std::string failure;
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                if (!writer || !writer->is_open())
                    writer = ConnectWriter(_url);
                if (auto results = TryBatchAtOnce(*writer, operations))
                    return std::move(*results);
                return TryBatchWithSavepoints(*writer, operations);
            } catch (const pqxx::in_doubt_error& e) {
                // The commit may or may not have happened: never run it twice.
                writer.reset();
                failure = e.what();
                break;
            } catch (const pqxx::broken_connection& e) {
                writer.reset();
                failure = e.what();
            } catch (const pqxx::deadlock_detected& e) {
                failure = e.what();
            } catch (const std::exception& e) {
                writer.reset();
                failure = e.what();
                break;
            }
        }
        return std::vector<Ack>(operations.size(),
                                Ack(MakeError(ErrorCode::Internal, "store: " + failure)));
    }

private:
    // The batch's results once committed; nullopt (rolled back) when an operation failed. BEGIN
    // and the users' locks travel with the batch's first statements, so a batch of tree writes
    // costs two round trips: its work and its commit.
    static std::optional<std::vector<Ack>> TryBatchAtOnce(
        pqxx::connection& connection, const std::vector<WriteOperation>& operations) {
        std::vector<Ack> results;
        results.reserve(operations.size());
        pqxx::nontransaction n(connection);
        std::vector<std::string> opening = {"BEGIN"};
        std::string users = UsersOf(operations);
        if (!users.empty())
            opening.push_back("EXECUTE lock_users(" + n.quote(users) + ")");
        HandMadeTransaction transaction(n);
        PostgresWriter writer(n);
        for (std::size_t i = 0; i < operations.size(); ++i) {
            if (operations[i].subtree) {
                std::size_t end = i;
                while (end < operations.size() && operations[end].subtree)
                    ++end;
                if (!SendSubtreeWrites(n, opening, operations, i, end, results))
                    return std::nullopt;
                opening.clear();
                i = end - 1;
                continue;
            }
            SendOpening(n, opening);
            try {
                Ack result = operations[i].run(writer);
                if (!result.Ok())
                    return std::nullopt;
                results.push_back(std::move(result));
            } catch (const pqxx::broken_connection&) {
                throw;
            } catch (const pqxx::deadlock_detected&) {
                throw;
            } catch (const std::exception&) {
                return std::nullopt;
            }
        }
        SendOpening(n, opening);
        transaction.Commit();
        return results;
    }

    static void SendOpening(pqxx::nontransaction& n, std::vector<std::string>& opening) {
        std::string statements;
        for (const auto& statement : opening)
            statements += statement + "; ";
        if (!statements.empty())
            n.exec(statements);
        opening.clear();
    }

    // Each operation behind a savepoint of its own, so that a failing one is rolled back alone.
    static std::vector<Ack> TryBatchWithSavepoints(pqxx::connection& connection,
                                                   const std::vector<WriteOperation>& operations) {
        std::vector<Ack> results;
        results.reserve(operations.size());
        pqxx::work w(connection);
        std::string users = UsersOf(operations);
        if (!users.empty())
            w.exec_prepared("lock_users", users);
        PostgresWriter writer(w);
        for (const auto& operation : operations) {
            w.exec("SAVEPOINT op");
            bool ok = false;
            try {
                Ack result = operation.run(writer);
                ok = result.Ok();
                results.push_back(std::move(result));
            } catch (const pqxx::broken_connection&) {
                throw;
            } catch (const pqxx::deadlock_detected&) {
                throw;
            } catch (const std::exception& e) {
                results.push_back(
                    MakeError(ErrorCode::Internal, std::string("store: ") + e.what()));
            }
            w.exec(ok ? "RELEASE SAVEPOINT op" : "ROLLBACK TO SAVEPOINT op");
        }
        w.commit();
        return results;
    }

    // Sends the opening statements and the subtree writes [begin, end) in one round trip, the
    // writes as few set-based statements as keep them apart (see SubtreeWriteSet), and judges
    // each result in order. False when one failed or found a tree without a size record
    // (counting it needs the writes one by one): the batch is then rolled back and run again
    // without this.
    static bool SendSubtreeWrites(pqxx::transaction_base& w,
                                  const std::vector<std::string>& opening,
                                  const std::vector<WriteOperation>& operations, std::size_t begin,
                                  std::size_t end, std::vector<Ack>& results) {
        std::vector<std::size_t> starts;  // where each statement's writes begin
        SubtreeWriteSet set;
        for (std::size_t i = begin; i < end; ++i) {
            const auto& operation = operations[i];
            if (!set.Admits(operation.uid, operation.subtree->path)) {
                starts.push_back(i);
                set = SubtreeWriteSet();
            } else if (set.Empty()) {
                starts.push_back(i);
            }
            set.Add(operation.uid, operation.subtree->path);
        }
        starts.push_back(end);
        std::vector<SubtreeWrite> written;
        try {
            pqxx::pipeline pipeline(w);
            pipeline.retain(static_cast<int>(opening.size() + starts.size()));
            std::vector<pqxx::pipeline::query_id> openers;
            openers.reserve(opening.size());
            for (const auto& statement : opening)
                openers.push_back(pipeline.insert(statement));
            std::vector<pqxx::pipeline::query_id> queries;
            queries.reserve(starts.size());
            for (std::size_t k = 0; k + 1 < starts.size(); ++k)
                queries.push_back(
                    pipeline.insert(WriteSubtreesCall(w, operations, starts[k], starts[k + 1])));
            pipeline.complete();
            for (auto query : openers)
                pipeline.retrieve(query);
            for (std::size_t k = 0; k < queries.size(); ++k) {
                auto r = pipeline.retrieve(queries[k]);
                std::vector<std::string> uids;
                std::vector<SubtreeWriteRow> rows;
                for (std::size_t i = starts[k]; i < starts[k + 1]; ++i)
                    uids.push_back(operations[i].uid);
                for (const auto& row : r) {
                    SubtreeWriteRow one;
                    one.accountExists = row[0].as<bool>();
                    one.change = {row[1].as<int64_t>(), row[2].as<int64_t>()};
                    if (one.accountExists && row[3].is_null())
                        return false;
                    if (one.accountExists)
                        one.sizeAfterAll = {row[3].as<int64_t>(), row[4].as<int64_t>()};
                    rows.push_back(one);
                }
                if (rows.size() != uids.size())
                    return false;
                for (auto& one : OneByOne(uids, rows))
                    written.push_back(one);
            }
        } catch (const pqxx::broken_connection&) {
            throw;
        } catch (const pqxx::deadlock_detected&) {
            throw;
        } catch (const std::exception&) {
            return false;
        }
        for (std::size_t i = begin; i < end; ++i) {
            Ack result = operations[i].subtree->finish(written[i - begin]);
            if (!result.Ok())
                return false;
            results.push_back(std::move(result));
        }
        return true;
    }

    // The writes [begin, end) as a statement of their own: pipelined statements travel as text,
    // each value quoted by the connection.
    static std::string WriteSubtreesCall(pqxx::transaction_base& w,
                                         const std::vector<WriteOperation>& operations,
                                         std::size_t begin, std::size_t end) {
        SubtreeWriteLists lists(operations, begin, end);
        std::string call = "EXECUTE write_subtrees(";
        for (const std::string* list :
             {&lists.uids, &lists.lows, &lists.highs, &lists.exactWrites, &lists.exactPaths,
              &lists.freshWrites, &lists.freshPaths, &lists.values}) {
            if (list != &lists.uids)
                call += ", ";
            call += w.quote(*list);
        }
        return call + ")";
    }

    // A connection the server dropped (a restart, a failover) is remade and the read repeated.
    template <typename T, typename F>
    Outcome<T> Read(F&& body) {
        return _readers.With<T>(std::forward<F>(body), [](const std::exception& e) {
            return dynamic_cast<const pqxx::broken_connection*>(&e) != nullptr;
        });
    }

    struct PendingRead {
        std::string uid, path;
        std::size_t maxBytes;
        ReadCallback done;
    };
    using ReadQueue = engine::WorkerQueue<PendingRead>;

    // Runs the reads of a batch as one pipeline on one connection: one round trip, each read
    // still a statement (and a snapshot) of its own. A statement that fails fails the batch.
    void ReadBatch(std::vector<PendingRead>& batch) {
        std::vector<Outcome<std::vector<Leaf>>> answers;
        auto sent = Read<bool>([&](pqxx::connection& c) {
            answers.clear();
            pqxx::nontransaction n(c);
            pqxx::pipeline pipeline(n);
            pipeline.retain(static_cast<int>(batch.size()));
            std::vector<pqxx::pipeline::query_id> queries;
            queries.reserve(batch.size());
            for (const auto& read : batch)
                queries.push_back(pipeline.insert(
                    "EXECUTE read_subtree(" + n.quote(read.uid) + ", " +
                    n.quote(ExactList(read.path)) + ", " + n.quote(read.path + "/") + ", " +
                    n.quote(read.path + "0") + ", " + std::to_string(read.maxBytes) + ")"));
            pipeline.complete();
            for (std::size_t i = 0; i < batch.size(); ++i)
                answers.push_back(
                    LeavesOf(pipeline.retrieve(queries[i]), batch[i].path, batch[i].maxBytes));
            return true;
        });
        for (std::size_t i = 0; i < batch.size(); ++i)
            batch[i].done(sent ? std::move(answers[i]) : Outcome<std::vector<Leaf>>(sent.Error()));
        // What the callbacks hold (a caller's connection, say) goes now.
        batch.clear();
    }

    std::string _url;
    std::vector<std::unique_ptr<pqxx::connection>> _writers;  // one per lane
    ConnectionPool<pqxx::connection> _readers;
    std::unique_ptr<ReadQueue> _readQueue;  // last: its threads use the members above
};

}  // namespace

std::unique_ptr<Store> OpenPostgresStore(const std::string& url, int readConnections,
                                         int writeConnections, ApiError& error) {
    try {
        return std::make_unique<PostgresStore>(url, readConnections, writeConnections);
    } catch (const std::exception& e) {
        // The message of a failed connection never holds the URL's password.
        error = MakeError(ErrorCode::Internal,
                          "cannot open the PostgreSQL store: " + std::string(e.what()));
        return nullptr;
    }
}

}  // namespace cloud
