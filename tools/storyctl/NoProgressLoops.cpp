/*
 * Looks for blocks that come back to themselves before anything waits. SureStart reduces each
 * block to at most one command that starts others, and the links of those commands form a graph. A
 * breadth-first search from each block in that graph then looks for a way back. Each block on a
 * loop gets its own diagnostic, while one that merely leads into the loop gets none.
 */
#include "tools/storyctl/NoProgressLoops.h"

#include <map>
#include <set>
#include <string_view>

#include <fmt/format.h>

#include "engine/flow/Block.h"
#include "engine/flow/Command.h"
#include "engine/flow/Flowchart.h"

namespace storyctl {
namespace {

using engine::flow::Block;
using engine::flow::Command;
using engine::flow::ConditionalRole;

// Commands that go on at once, in the frame they start.
bool NeverWaits(std::string_view type) {
    // A type not listed counts as one that waits, so a new instant command left out makes the
    // search miss loops rather than report too many.
    static const std::set<std::string_view> instant = {
        "SetVariable", "SavePoint", "SetBackground", "PlayMusic",          "StopMusic",     "If",
        "ElseIf",      "Else",      "End",           "StoryLoadedCommand", "StopIfRestored"};
    return instant.count(type) > 0;
}

bool StartsBlocks(std::string_view type) {
    return type == "Jump" || type == "Call";
}

// The first command of the block that surely starts other blocks before anything waits, if any.
const Command* SureStart(const Block& block) {
    int depth = 0;
    for (const auto& command : block.Commands()) {
        std::string_view type = command->TypeName();
        if (StartsBlocks(type)) {
            // A start inside an If may not run, so the scan passes over it: SetVariable, If, Jump,
            // End, Jump gives the second Jump.
            if (depth == 0) {
                return command.get();
            }
            continue;
        }
        if (!NeverWaits(type)) {
            return nullptr;
        }
        auto role = command->Role();
        if (role == ConditionalRole::If) {
            ++depth;
        } else if (role == ConditionalRole::End) {
            // A stray End must not take the depth below zero, or a later jump outside any If would
            // be passed over.
            depth = depth > 0 ? depth - 1 : 0;
        }
    }
    return nullptr;
}

}  // namespace

std::vector<engine::flow::Diagnostic> FindNoProgressLoops(
    const engine::flow::Flowchart& flowchart) {
    std::map<const Block*, const Command*> starts;
    for (const auto& block : flowchart.Blocks()) {
        if (const Command* command = SureStart(*block)) {
            starts[block.get()] = command;
        }
    }
    auto next = [&](const Block* block) {
        std::vector<Block*> blocks;
        auto found = starts.find(block);
        if (found != starts.end()) {
            found->second->GetConnectedBlocks(blocks);
        }
        return blocks;
    };
    std::vector<engine::flow::Diagnostic> problems;
    for (const auto& owned : flowchart.Blocks()) {
        const Block* block = owned.get();
        auto entry = starts.find(block);
        if (entry == starts.end()) {
            continue;
        }
        const Command* command = entry->second;
        // The shortest way back to the block, by breadth.
        std::map<const Block*, const Block*> cameFrom;
        std::vector<const Block*> frontier{block};
        bool back = false;
        const Block* last = nullptr;
        while (!frontier.empty() && !back) {
            std::vector<const Block*> following;
            for (const Block* at : frontier) {
                for (const Block* to : next(at)) {
                    if (to == block) {
                        back = true;
                        last = at;
                        break;
                    }
                    // Only the first arrival is recorded. That keeps the route shortest, and lets
                    // the search end when it meets a loop that does not pass through this block.
                    if (cameFrom.emplace(to, at).second) {
                        following.push_back(to);
                    }
                }
                if (back) {
                    break;
                }
            }
            frontier = std::move(following);
        }
        if (!back) {
            continue;
        }
        std::vector<std::string> path{block->Name()};
        // Goes backwards and inserts each name right after the first, so the route reads forwards:
        // with A, B, C, `last` is C and the path grows from A, C to A, B, C before the closing A.
        // A block that starts itself skips this loop and gives A -> A.
        for (const Block* at = last; at != block; at = cameFrom[at]) {
            path.insert(path.begin() + 1, at->Name());
        }
        path.push_back(block->Name());
        problems.push_back(
            {block->Name(), command->CommandIndex(), command->TypeName(),
             fmt::format("starts itself again ({}) without waiting for anything: play never gets "
                         "past it",
                         fmt::join(path, " -> "))});
    }
    return problems;
}

}  // namespace storyctl
