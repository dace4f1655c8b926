/*
 * Holds the parts of the store that do not depend on the database: the order of steps in a subtree
 * write, its packaging as an operation, the ancestor paths, and the choice of database by URL.
 */
#include "cloud/Store.h"

namespace cloud {

// The size comes last because a store may count the leaves afresh, as the SQLite one does for a
// user without a size row. Without an account nothing is written.
SubtreeWrite StoreWriter::WriteSubtree(const std::string& uid, const std::string& path,
                                       const std::vector<Leaf>& leaves) {
    SubtreeWrite result;
    result.accountExists = AccountExists(uid);
    if (!result.accountExists)
        return result;
    result.change = ReplaceSubtree(uid, path, leaves);
    result.size = AddToTreeSize(uid, result.change);
    return result;
}

WriteOperation SubtreeWriteOperation(std::string uid, std::string path, std::vector<Leaf> leaves,
                                     std::function<Ack(const SubtreeWrite&)> finish) {
    auto subtree = std::make_shared<const WriteOperation::Subtree>(
        WriteOperation::Subtree{std::move(path), std::move(leaves), std::move(finish)});
    WriteOperation operation;
    // `finish` runs before the commit and sees the new size, so a failed Ack from it makes the
    // SQLite store roll this write back.
    operation.run = [uid, subtree](StoreWriter& w) {
        return subtree->finish(w.WriteSubtree(uid, subtree->path, subtree->leaves));
    };
    // Moved only now, because the lambda above had to copy uid first.
    operation.uid = std::move(uid);
    operation.subtree = std::move(subtree);
    return operation;
}

// "/a/b/c" gives "", "/a" and "/a/b"; the path itself is left out, and the root has no ancestors.
// The search starts at 1 so that the leading slash does not add the root twice.
std::vector<std::string> AncestorsOf(const std::string& path) {
    std::vector<std::string> ancestors;
    if (path.empty())
        return ancestors;
    ancestors.emplace_back();
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        ancestors.push_back(path.substr(0, slash));
    return ancestors;
}

ApiError ReadTooLarge(std::size_t maxBytes) {
    return MakeError(ErrorCode::TooLarge, "the subtree holds more than " +
                                              std::to_string(maxBytes) +
                                              " bytes; read its parts one by one");
}

Outcome<std::unique_ptr<Store>> OpenStore(const std::string& url, int readConnections,
                                          int writeConnections) {
    ApiError error;
    std::unique_ptr<Store> store;
    if (url.rfind("sqlite:", 0) == 0) {
        // Drops the 7 characters of "sqlite:", so "sqlite:data.db" opens data.db.
        // `writeConnections` has no effect here, since that store writes through one connection.
        store = OpenSqliteStore(url.substr(7), readConnections, error);
    } else if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) {
        store = OpenPostgresStore(url, readConnections, writeConnections, error);
    } else {
        return MakeError(ErrorCode::Internal, "the store must be sqlite:PATH or postgresql://...");
    }
    if (!store)
        return error;
    return store;
}

}  // namespace cloud
