#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/flow/Command.h"

namespace engine::flow {

class Flowchart;

// A named list of commands that a flowchart executes one after another.
class Block {
public:
    Block(Flowchart& flowchart, std::string name)
        : _flowchart(&flowchart), _name(std::move(name)) {}
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    const std::string& Name() const { return _name; }
    const std::string& Description() const { return _description; }
    Flowchart& GetFlowchart() const { return *_flowchart; }
    const std::vector<std::unique_ptr<Command>>& Commands() const { return _commands; }

    // How many times the block has started executing.
    int ExecutionCount() const { return _executionCount; }
    void SetExecutionCount(int count);
    bool IsExecuting() const { return _executing; }
    // The command the block runs or waits on; -1 when idle.
    int ActiveCommandIndex() const { return _executing ? _active : -1; }
    Command* ActiveCommand() const;

    // Stops the running command and ends the block (its completion callback runs).
    void Stop();
    // Blocks that commands of this block may start, each once, in command order.
    std::vector<Block*> ConnectedBlocks() const;

private:
    friend class Flowchart;
    friend class ChapterLoader;
    friend class Command;

    Flowchart* _flowchart;
    std::string _name;
    std::string _description;
    std::vector<std::unique_ptr<Command>> _commands;
    std::size_t _order = 0;  // the block's place in the chapter
    int _executionCount = 0;
    bool _countChanged = false;  // listed in the flowchart's changed counts
    bool _touched = false;       // listed in the flowchart's blocks to reset
    bool _ran = false;           // ran since the last reset, so its commands need a reset too
    bool _executing = false;
    // True while the active command has neither continued nor stopped the block.
    bool _awaiting = false;
    int _active = -1;
    int _next = 0;
    std::function<void()> _onComplete;
};

}  // namespace engine::flow
