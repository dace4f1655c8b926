#pragma once

#include "cloud/CloudCore.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cloud {

// Devices (sessions) one account may keep signed in at once.
inline constexpr int kRefreshTokensPerUser = 20;

struct Account {
    std::string uid;
    std::string email;  // normalised: trimmed, lower case
    std::string passwordHash;
    std::string displayName;
    int64_t createdAt = 0;
};

// One stored leaf of a user's tree: its path below users/{uid} ("/data/diamonds"; "" is the
// user's root) and the JSON text of its scalar or array value.
struct Leaf {
    std::string path;
    std::string json;
};

// Leaves and bytes of JSON values: what a user's tree holds, or how a write changed it.
struct TreeSize {
    int64_t leaves = 0;
    int64_t bytes = 0;
};

// What writing a subtree did: nothing when the account no longer exists.
struct SubtreeWrite {
    bool accountExists = false;
    TreeSize change;  // how the write changed the tree
    TreeSize size;    // the tree's size after it
};

// Write access to the store; valid only inside Store::RunBatch, on the thread that runs it.
class StoreWriter {
public:
    virtual ~StoreWriter() = default;
    // A value written to a path: when the account exists, ReplaceSubtree then AddToTreeSize. A
    // store whose every statement is a round trip to a server does it in one.
    virtual SubtreeWrite WriteSubtree(const std::string& uid, const std::string& path,
                                      const std::vector<Leaf>& leaves);
    // Removes what is at or below path and every leaf on its way up, then inserts the leaves.
    // Both give how the tree's size changed.
    virtual TreeSize ReplaceSubtree(const std::string& uid, const std::string& path,
                                    const std::vector<Leaf>& leaves) = 0;
    virtual TreeSize RemoveSubtree(const std::string& uid, const std::string& path) = 0;
    // Adds a change to the user's recorded tree size and gives the size now. A tree without a
    // record (written before sizes were kept) is counted from its leaves, which already hold the
    // change.
    virtual TreeSize AddToTreeSize(const std::string& uid, const TreeSize& change) = 0;
    // False when the address is already taken.
    virtual bool InsertAccount(const Account& account) = 0;
    virtual bool AccountExists(const std::string& uid) = 0;
    // Removes the account, its refresh tokens, its whole tree and the tree's size.
    virtual void DeleteAccount(const std::string& uid) = 0;
    // Also drops all but the user's kRefreshTokensPerUser newest tokens, so sign-ins that never
    // come back for their token cannot grow the table without bound.
    virtual void InsertRefreshToken(const std::string& tokenHash, const std::string& uid,
                                    int64_t expiresAt) = 0;
    // Deletes the token and gives its uid when it existed and had not expired at `now`.
    virtual std::optional<std::string> TakeRefreshToken(const std::string& tokenHash,
                                                        int64_t now) = 0;
};

// One unit of a batch: it runs inside the batch's transaction, and a failing operation is rolled
// back alone. Exceptions thrown by the writer count as failures.
struct WriteOperation {
    // The user whose tree or account it changes, "" when that is not known up front (refresh
    // tokens). Stores shared by several server nodes lock these users before a batch runs, so that
    // writes to one tree from different nodes take turns.
    std::string uid;
    std::function<Ack(StoreWriter&)> run;

    // Set when the operation is one subtree write whose outcome `finish` judges: run is then
    // finish(WriteSubtree(...)), and a store may instead send many such writes at once and call
    // finish with each one's result, in order.
    struct Subtree {
        std::string path;
        std::vector<Leaf> leaves;
        std::function<Ack(const SubtreeWrite&)> finish;
    };
    std::shared_ptr<const Subtree> subtree = nullptr;
};

// A subtree write of uid's tree, judged by finish.
WriteOperation SubtreeWriteOperation(std::string uid, std::string path, std::vector<Leaf> leaves,
                                     std::function<Ack(const SubtreeWrite&)> finish);

// Accounts, refresh tokens and trees of JSON leaves. Reads may run on many threads at once;
// RunBatch runs on one thread per writer lane at a time, each lane with its own connection.
class Store {
public:
    virtual ~Store() = default;

    virtual Outcome<std::optional<Account>> FindAccountByEmail(const std::string& email) = 0;
    virtual Outcome<std::optional<Account>> FindAccountByUid(const std::string& uid) = 0;
    // The leaves at or below path, and any leaf above it (whose presence means path reads null).
    // TooLarge, without holding more than about maxBytes of values, when they hold more.
    virtual Outcome<std::vector<Leaf>> ReadSubtree(const std::string& uid, const std::string& path,
                                                   std::size_t maxBytes) = 0;
    // ReadSubtree that calls `done` with the answer, here or on a thread of the store's. A store
    // whose reads wait on a server sends reads that arrive together in one round trip.
    using ReadCallback = std::function<void(Outcome<std::vector<Leaf>>)>;
    virtual void ReadSubtreeAsync(const std::string& uid, const std::string& path,
                                  std::size_t maxBytes, const ReadCallback& done) {
        done(ReadSubtree(uid, path, maxBytes));
    }
    // True when ReadSubtreeAsync answers on a thread of the store's instead of waiting.
    virtual bool ReadsInBackground() const { return false; }

    // Runs every operation in one transaction and commits once; results[i] is the outcome of
    // operations[i]. When the commit itself fails, every result is that failure.
    virtual std::vector<Ack> RunBatch(const std::vector<WriteOperation>& operations,
                                      int lane = 0) = 0;
    // Writer lanes that may commit at once (1 for SQLite's single writer).
    virtual int WriterLanes() const { return 1; }
};

// Opens "sqlite:PATH" or "postgresql://..." and creates the schema when missing.
Outcome<std::unique_ptr<Store>> OpenStore(const std::string& url, int readConnections,
                                          int writeConnections = 1);

std::unique_ptr<Store> OpenSqliteStore(const std::string& path, int readConnections,
                                       ApiError& error);
std::unique_ptr<Store> OpenPostgresStore(const std::string& url, int readConnections,
                                         int writeConnections, ApiError& error);

// What a read of more than maxBytes gives.
ApiError ReadTooLarge(std::size_t maxBytes);

// The ancestors of a leaf path, nearest last: "/a/b/c" gives "", "/a", "/a/b".
std::vector<std::string> AncestorsOf(const std::string& path);

}  // namespace cloud
