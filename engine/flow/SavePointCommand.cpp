/*
 * Hands the block, position and labels a chapter has reached to the engine's save manager, then
 * goes straight on to the next command.
 */
#include "engine/flow/SavePointCommand.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/flow/Block.h"
#include "engine/flow/FieldReader.h"
#include "engine/flow/FlowInstances.h"
#include "engine/flow/Flowchart.h"
#include "engine/flow/MenuDialog.h"
#include "engine/flow/SaveManager.h"
#include "engine/flow/SayDialog.h"
#include "engine/flow/TextTags.h"

namespace engine::flow {

void SavePointCommand::Load(FieldReader& fields) {
    _key = fields.Text("key");
    _description = fields.Text("description");
}

void SavePointCommand::OnEnter() {
    Flowchart& flowchart = GetFlowchart();
    // An unset key falls back to the block's name, so two save points without keys in one block
    // are recorded under the same key.
    std::string key = _key.empty() ? ParentBlock().Name() : _key;
    SaveManager::For(flowchart.GetEngine())
        .AddSavePoint(flowchart, ParentBlock(), CommandIndex(), key, _description);
    Continue();
}

std::string SavePointCommand::GetSummary() const {
    std::string key = _key.empty() ? "(block name)" : _key;
    return _description.empty() ? key : key + " : " + _description;
}

}  // namespace engine::flow
