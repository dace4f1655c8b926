#include "engine/flow/SaveManager.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/flow/Block.h"
#include "engine/flow/FlowInstances.h"
#include "engine/flow/Flowchart.h"
#include "engine/flow/MenuDialog.h"
#include "engine/flow/SayDialog.h"
#include "engine/json/SimdJson.h"

// Loading a stored history and resuming a chapter at a save point.
namespace engine::flow {

void SaveManager::Load(const std::string& key, std::function<void(bool)> callback) {
    Engine* engine = _engine;
    _engine->MainQueue().Post([engine, key, callback = std::move(callback)] {
        if (auto* manager = engine->Find<SaveManager>()) {
            manager->RunLoad(key, callback);
        }
    });
}

void SaveManager::RunLoad(const std::string& key, const std::function<void(bool)>& callback) {
    auto fresh = [&] {
        if (callback) {
            callback(true);
        }
    };
    std::string text = GetSavedHistory(key);
    if (text.empty()) {
        ClearHistory();
        fresh();
        return;
    }
    if (auto status = SetHistoryText(text); !status) {
        Log::Error(fmt::format("save history \"{}\" ignored, the chapter starts fresh: {}", key,
                               status.Message()));
        fresh();
        return;
    }
    if (!RestoreLatest()) {
        fresh();
    }
}

bool SaveManager::RestoreLatest() {
    // The latest point is always decoded; the older ones can stay in the text.
    return !_history.empty() && Restore(_history.back());
}

bool SaveManager::Restore(const SavePointData& restoring) {
    // A copy: the chapter's start block may pass a save point of its own while this runs.
    const SavePointData point = restoring;
    FlowInstances& instances = FlowInstances::For(*_engine);
    Flowchart* flowchart = instances.FindFlowchart(point.flowchart);
    if (flowchart == nullptr) {
        Log::Error(fmt::format("save point \"{}\" not restored: no flowchart \"{}\" is loaded",
                               point.key, point.flowchart));
        return false;
    }
    Block* block = flowchart->FindBlock(point.block);
    if (block == nullptr) {
        Log::Error(fmt::format("save point \"{}\" not restored: chapter \"{}\" has no block \"{}\"",
                               point.key, point.flowchart, point.block));
        return false;
    }
    // A restore is a fresh start of the chapter from the save point: nothing of the run before
    // it may go on.
    flowchart->Reset(Flowchart::ResetVariables::ToDeclared);
    if (auto* menu = instances.ActiveMenuDialog()) {
        menu->Clear();
    }
    if (auto* say = instances.ActiveSayDialog()) {
        say->Stop();
    }
    for (const auto& saved : point.variables) {
        Variable* variable = flowchart->FindVariable(saved.key);
        if (variable == nullptr || variable->type != saved.type) {
            Log::Warning(
                fmt::format("save point \"{}\": variable {} is no longer {} of the chapter",
                            point.key, saved.key, VariableTypeWithArticle(saved.type)));
            continue;
        }
        variable->value = saved.value;
    }
    if (ApplyCounts(*flowchart)) {
        // The history already holds every count the blocks now have.
        flowchart->ForgetChangedCounts();
    }
    flowchart->SetRestoredFromSavePoint(true);
    OnSavePointLoaded.Raise(point.key);
    // The start block runs again, as in a reloaded scene, so that a chapter's set-up happens;
    // a chapter guards what must not repeat with StopIfRestored.
    if (Block* start = flowchart->StartBlock(); start != nullptr && start != block) {
        flowchart->ExecuteBlock(*start);
    }
    if (!block->IsExecuting()) {
        // The saved count already holds the run this save point was passed in.
        int count = block->ExecutionCount();
        flowchart->ExecuteBlock(*block, point.commandIndex + 1);
        if (block->ExecutionCount() == count + 1) {
            block->SetExecutionCount(count);
        }
    }
    return true;
}

}  // namespace engine::flow
