#pragma once

#include <string>
#include <vector>

#include "engine/flow/Command.h"
#include "engine/flow/CommandInterfaces.h"

namespace engine::flow {

class Block;

// Commands that start another block.

// Starts another block: "stop" ends this block first (a jump), "continue" runs both, "wait"
// goes on when the called block ends.
class CallCommand : public Command, public BlockCaller {
public:
    enum class Mode { Stop, Continue, Wait };
    void Load(FieldReader& fields) override;
    bool MayCallBlock(const Block& block) const override { return &block == _target; }
    void OnEnter() override;
    std::string GetSummary() const override;
    void GetConnectedBlocks(std::vector<Block*>& blocks) const override;

protected:
    Block* _target = nullptr;
    int _startIndex = 0;
    Mode _mode = Mode::Stop;
};

// A call that always ends this block.
class JumpCommand : public CallCommand {
public:
    void Load(FieldReader& fields) override;
};

}  // namespace engine::flow
