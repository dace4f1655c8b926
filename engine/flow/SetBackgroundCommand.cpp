/*
 * Reads a picture and its fade time, hands them to the active stage when played, and continues at
 * once while the stage runs the fade.
 */
#include "engine/flow/SetBackgroundCommand.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/flow/Block.h"
#include "engine/flow/FieldReader.h"
#include "engine/flow/FlowInstances.h"
#include "engine/flow/Flowchart.h"
#include "engine/flow/MusicPlayer.h"
#include "engine/flow/Stage.h"

namespace engine::flow {

void SetBackgroundCommand::Load(FieldReader& fields) {
    _image = fields.Text("image");
    _fadeDuration = fields.Float("fadeDuration", 0);
}

void SetBackgroundCommand::OnEnter() {
    if (Stage* stage = Instances().ActiveStage()) {
        stage->SetBackground(_image, _fadeDuration);
    } else {
        Log::Warning(
            fmt::format("background in block {} not set: there is no stage", ParentBlock().Name()));
    }
    // Reached with or without a stage, so a missing stage costs the picture but does not hold up
    // the block.
    Continue();
}

}  // namespace engine::flow
