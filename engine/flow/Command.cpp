#include "engine/flow/Command.h"

#include "engine/flow/Block.h"
#include "engine/flow/FieldReader.h"
#include "engine/flow/FlowInstances.h"
#include "engine/flow/Flowchart.h"

namespace engine::flow {

Command::~Command() = default;

Flowchart& Command::GetFlowchart() const {
    return _block->GetFlowchart();
}

FlowInstances& Command::Instances() const {
    // The flowchart keeps its engine's lists from when it woke: a lookup by type per line said
    // would cost more than the line.
    return GetFlowchart().Instances();
}

void Command::Load(FieldReader&) {}

void Command::GetConnectedBlocks(std::vector<Block*>&) const {}

bool Command::HasReference(const Variable&) const {
    return false;
}

void Command::Continue() {
    Continue(_index + 1);
}

void Command::Continue(int nextIndex) {
    if (!_executing) {
        return;
    }
    _executing = false;
    OnExit();
    Block& block = *_block;
    if (!block._executing || block._active != _index) {
        return;
    }
    block._next = nextIndex;
    block._awaiting = false;
    block.GetFlowchart().Schedule(block);
}

void Command::StopParentBlock() {
    // Ending the block from inside the command: it is not "stopped while running".
    _executing = false;
    OnExit();
    _block->Stop();
}

RoutineHandle Command::StartRoutine(Routine routine) {
    if (_routines) {
        std::erase_if(*_routines,
                      [this](RoutineHandle h) { return !GetFlowchart().IsRoutineRunning(h); });
    }
    RoutineHandle handle = GetFlowchart().StartRoutine(std::move(routine));
    if (handle && GetFlowchart().IsRoutineRunning(handle)) {
        if (!_routines) {
            _routines = std::make_unique<std::vector<RoutineHandle>>();
        }
        _routines->push_back(handle);
    }
    return handle;
}

void Command::StopRoutines() {
    if (!_routines) {
        return;
    }
    auto routines = std::move(*_routines);
    _routines->clear();
    for (auto handle : routines) {
        GetFlowchart().StopRoutine(handle);
    }
}

}  // namespace engine::flow
