/*
 * Lets a block be stopped midway, its run count be set and its links to other blocks be listed.
 * The flowchart is told of count changes and does the finishing when a block stops.
 */
#include "engine/flow/Block.h"

#include <algorithm>

#include "engine/flow/Flowchart.h"

namespace engine::flow {

Command* Block::ActiveCommand() const {
    if (!_executing || _active < 0 || _active >= static_cast<int>(_commands.size())) {
        return nullptr;
    }
    return _commands[static_cast<size_t>(_active)].get();
}

void Block::SetExecutionCount(int count) {
    _executionCount = count;
    _flowchart->NoteCountChanged(*this);
    _flowchart->Touch(*this, Flowchart::Ran::No);
}

void Block::Stop() {
    if (!_executing) {
        return;
    }
    if (Command* command = ActiveCommand()) {
        // The flag is read before it is cleared, so OnStopExecuting runs only for a command that
        // was still executing, and finds the flag already false.
        bool wasRunning = command->_executing;
        command->_executing = false;
        command->StopRoutines();
        if (wasRunning) {
            command->OnStopExecuting();
        }
    }
    _flowchart->FinishBlock(*this);
}

std::vector<Block*> Block::ConnectedBlocks() const {
    std::vector<Block*> connected;
    std::vector<Block*> found;
    for (const auto& command : _commands) {
        found.clear();
        command->GetConnectedBlocks(found);
        for (Block* block : found) {
            // A linear search, not a set, keeps the order in which blocks were first found.
            if (block != nullptr &&
                std::find(connected.begin(), connected.end(), block) == connected.end()) {
                connected.push_back(block);
            }
        }
    }
    return connected;
}

}  // namespace engine::flow
