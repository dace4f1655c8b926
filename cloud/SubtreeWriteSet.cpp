/*
 * Groups subtree writes whose rows do not collide, encodes such a group as newline-joined lists
 * for one statement, and turns that statement's rows back into a result per write. A write must
 * pass Admits before Add, since Add checks nothing itself. The write numbers tie the lists
 * together, and OneByOne expects uids and rows in that same order.
 */
#include "cloud/SubtreeWriteSet.h"

#include <map>

namespace cloud {
namespace {

void Append(std::string& list, const std::string& item) {
    // An empty list counts as having no items yet, so an empty first item would vanish; the "p"
    // mark on paths prevents that.
    if (!list.empty())
        list += '\n';
    list += item;
}

}  // namespace

bool SubtreeWriteSet::Admits(const std::string& uid, const std::string& path) const {
    // The same path, or one below it, already written.
    if (_paths.count({uid, path}) || _ancestors.count({uid, path}))
        return false;
    // One above it already written.
    for (const auto& ancestor : AncestorsOf(path))
        if (_paths.count({uid, ancestor}))
            return false;
    return true;
}

void SubtreeWriteSet::Add(const std::string& uid, const std::string& path) {
    _paths.insert({uid, path});
    for (auto& ancestor : AncestorsOf(path))
        _ancestors.insert({uid, std::move(ancestor)});
}

SubtreeWriteLists::SubtreeWriteLists(const std::vector<WriteOperation>& operations,
                                     std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
        const auto& operation = operations[i];
        const auto& subtree = *operation.subtree;
        std::string number = std::to_string(i - begin + 1);
        Append(uids, operation.uid);
        Append(lows, subtree.path + "/");
        // '0' follows '/' in ASCII, so in byte order the strings from low up to high are those
        // that start with the path and a '/'. For "/a" that takes in "/a/b" but neither "/a-b" nor
        // "/ab".
        Append(highs, subtree.path + "0");
        auto exact = AncestorsOf(subtree.path);
        exact.push_back(subtree.path);
        for (const auto& path : exact) {
            Append(exactWrites, number);
            Append(exactPaths, "p" + path);
        }
        for (const auto& leaf : subtree.leaves) {
            Append(freshWrites, number);
            Append(freshPaths, "p" + leaf.path);
            Append(values, leaf.json);
        }
    }
}

std::vector<SubtreeWrite> OneByOne(const std::vector<std::string>& uids,
                                   const std::vector<SubtreeWriteRow>& rows) {
    std::vector<SubtreeWrite> written(rows.size());
    std::map<std::string, TreeSize> later;  // per user: the changes of the writes after this one
    // Walks backwards so that `later` holds just the writes after this one. With 10 leaves after
    // all writes and changes of +2 and +3, the second write reports 10 and the first 7.
    for (std::size_t i = rows.size(); i-- > 0;) {
        const auto& row = rows[i];
        if (!row.accountExists)
            continue;
        TreeSize& after = later[uids[i]];
        written[i] = {
            true,
            row.change,
            {row.sizeAfterAll.leaves - after.leaves, row.sizeAfterAll.bytes - after.bytes}};
        after.leaves += row.change.leaves;
        after.bytes += row.change.bytes;
    }
    return written;
}

}  // namespace cloud
