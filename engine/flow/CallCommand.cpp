/*
 * Lets one block start another, with the mode deciding what becomes of the calling block. Load
 * resolves the target and the mode once, and OnEnter then either ends the parent block, goes on
 * beside the target, or hands over a callback that goes on later.
 */
#include "engine/flow/CallCommand.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/flow/Block.h"
#include "engine/flow/FieldReader.h"
#include "engine/flow/Flowchart.h"

namespace engine::flow {

void CallCommand::Load(FieldReader& fields) {
    _target = fields.BlockRef("targetBlock", true);
    _startIndex = fields.Int("startIndex", 0);
    std::string mode = fields.Text("mode", "stop");
    if (mode == "stop") {
        _mode = Mode::Stop;
    } else if (mode == "continue") {
        _mode = Mode::Continue;
    } else if (mode == "wait") {
        _mode = Mode::Wait;
    } else {
        // The mode keeps its default, Stop, after this problem.
        fields.Problem(fmt::format("mode \"{}\" should be stop, continue or wait", mode));
    }
}

void CallCommand::OnEnter() {
    if (_target == nullptr) {
        // Without a target the command is passed over, so the block does not hang on it.
        Continue();
        return;
    }
    Flowchart& flowchart = GetFlowchart();
    Block* target = _target;
    switch (_mode) {
        case Mode::Stop:
            // Ending this block first lets a block jump to itself.
            StopParentBlock();
            flowchart.ExecuteBlock(*target, _startIndex);
            break;
        case Mode::Continue:
            flowchart.ExecuteBlock(*target, _startIndex);
            Continue();
            break;
        case Mode::Wait:
            // A false result means the target did not start, so the command goes on at once
            // instead of waiting.
            if (!flowchart.ExecuteBlock(*target, _startIndex, [this] { Continue(); })) {
                Continue();
            }
            break;
    }
}

std::string CallCommand::GetSummary() const {
    if (_target == nullptr) {
        return "Error: No target block selected";
    }
    const char* mode = _mode == Mode::Stop ? "" : (_mode == Mode::Wait ? " (wait)" : " (continue)");
    return _target->Name() + mode;
}

void CallCommand::GetConnectedBlocks(std::vector<Block*>& blocks) const {
    if (_target != nullptr) {
        blocks.push_back(_target);
    }
}

// Leaves "mode" unread, so the loader reports that field on a Jump as unknown.
void JumpCommand::Load(FieldReader& fields) {
    _target = fields.BlockRef("targetBlock", true);
    _startIndex = fields.Int("startIndex", 0);
    _mode = Mode::Stop;
}

}  // namespace engine::flow
