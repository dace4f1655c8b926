/*
 * Both commands can end their block by not calling Continue: one stops the chapter's blocks, the
 * other its own after a restore.
 */
#include "engine/flow/StopCommands.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/flow/Block.h"
#include "engine/flow/FieldReader.h"
#include "engine/flow/Flowchart.h"

namespace engine::flow {

void StopCommand::OnEnter() {
    GetFlowchart().StopAllBlocks();
}

void StopIfRestoredCommand::OnEnter() {
    if (GetFlowchart().RestoredFromSavePoint()) {
        StopParentBlock();
    } else {
        Continue();
    }
}

}  // namespace engine::flow
