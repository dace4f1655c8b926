#pragma once

#include "cloud/Store.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace cloud {

// Subtree writes that one set-based statement can run together with the outcome each would have
// had one after another: no two of them touch the same rows except ancestors of their paths that
// a later one finds already removed. That holds when no write's path is another's, nor above
// another's, in the same user's tree.
class SubtreeWriteSet {
public:
    // False when the write shares rows with one already in the set.
    bool Admits(const std::string& uid, const std::string& path) const;
    void Add(const std::string& uid, const std::string& path);
    bool Empty() const { return _paths.empty(); }

private:
    std::set<std::pair<std::string, std::string>> _paths;      // (uid, path) of each write
    std::set<std::pair<std::string, std::string>> _ancestors;  // every ancestor of those paths
};

// The writes [begin, end) of a batch as the parameters of the set-based statement, each list
// joined by newlines (no uid, path or JSON value holds one); paths behind a one-character mark so
// the root's empty path survives the split. Writes are numbered from 1 in order.
struct SubtreeWriteLists {
    SubtreeWriteLists(const std::vector<WriteOperation>& operations, std::size_t begin,
                      std::size_t end);
    std::string uids, lows, highs;                // one per write: the user, the bounds below path
    std::string exactWrites, exactPaths;          // the path and its ancestors, with their write
    std::string freshWrites, freshPaths, values;  // the new leaves, with their write
};

// One row of the statement's result: write `index` (from 1) with the change it made, and the
// user's tree size after every write of the statement (no size when the tree has no record).
struct SubtreeWriteRow {
    bool accountExists = false;
    TreeSize change;
    bool sized = false;
    TreeSize sizeAfterAll;
};

// Each write's outcome as if the writes had run one after another: a user's size after write i
// is the size after all of them less the changes of that user's later writes.
std::vector<SubtreeWrite> OneByOne(const std::vector<std::string>& uids,
                                   const std::vector<SubtreeWriteRow>& rows);

}  // namespace cloud
