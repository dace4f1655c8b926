/*
 * Searches the graph of blocks from the start block and reports the blocks it did not get to, in
 * the chapter's order.
 */
#include "engine/flow/ChapterLint.h"

#include <unordered_set>

#include <fmt/format.h>

#include "engine/flow/Flowchart.h"

namespace engine::flow {

std::vector<Diagnostic> LintChapter(const Flowchart& flowchart) {
    std::vector<Diagnostic> problems;
    Block* start = flowchart.StartBlock();
    // Without a start there is nothing to search from, so this is the sole problem returned; a
    // chapter with no blocks gives none.
    if (start == nullptr) {
        if (!flowchart.Blocks().empty()) {
            problems.push_back({{}, -1, {}, "the chapter has no start block"});
        }
        return problems;
    }
    std::unordered_set<const Block*> reached{start};
    std::vector<const Block*> frontier{start};
    while (!frontier.empty()) {
        const Block* block = frontier.back();
        frontier.pop_back();
        for (Block* next : block->ConnectedBlocks()) {
            // insert succeeds once per block, so a loop such as A to B to A ends.
            if (reached.insert(next).second) {
                frontier.push_back(next);
            }
        }
    }
    for (const auto& block : flowchart.Blocks()) {
        if (reached.count(block.get()) == 0) {
            problems.push_back(
                {block->Name(),
                 -1,
                 {},
                 fmt::format("no path from the start block \"{}\" reaches this block",
                             start->Name())});
        }
    }
    return problems;
}

}  // namespace engine::flow
