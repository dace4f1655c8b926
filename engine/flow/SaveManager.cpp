/*
 * Grows the save history as save points are reached, and moves its text to and from the preference
 * store. AddSavePoint copies the flowchart's variables and brings the execution counts up to date,
 * then trims the oldest points. Save writes the whole history under a key, whereas GetSavedHistory
 * only returns stored text and leaves the history in memory alone. The methods that use the store
 * do nothing, or return an empty result, when the engine has none.
 */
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
#include "engine/prefs/PreferenceStore.h"

namespace engine::flow {

SaveManager::SaveManager(Engine& engine) : _engine(&engine) {}

SaveManager::~SaveManager() = default;

SaveManager& SaveManager::For(Engine& engine) {
    return engine.Get<SaveManager>();
}

PreferenceStore* SaveManager::Store() const {
    auto* store = _engine->Find<PreferenceStore>();
    if (store == nullptr) {
        Log::Error("save history: the engine has no preference store");
    }
    return store;
}

void SaveManager::AddSavePoint(Flowchart& flowchart, const Block& block, int commandIndex,
                               std::string key, std::string description) {
    SavePointData point;
    point.key = std::move(key);
    point.description = std::move(description);
    point.flowchart = flowchart.Name();
    point.block = block.Name();
    point.commandIndex = commandIndex;
    point.variables.reserve(flowchart.Variables().size());
    for (const auto& variable : flowchart.Variables()) {
        // Copies the variable itself, so later changes in the flowchart do not reach this save
        // point.
        point.variables.push_back(*variable);
    }
    // Looking at _history alone is enough even while older points wait undecoded, since the latest
    // point is kept decoded.
    bool sameChapter = !_history.empty() && _history.back().flowchart == flowchart.Name();
    auto changed = flowchart.TakeChangedCounts();
    if (!sameChapter) {
        // A history of another chapter (or none): take every count, not only the changed ones.
        _unreadCounts.clear();
        _countChanges.clear();
        _counts.clear();
        changed.clear();
        for (const auto& each : flowchart.Blocks()) {
            changed.emplace_back(each->Name(), each->ExecutionCount());
        }
    }
    if (!_unreadCounts.empty()) {
        // Over the counts still in the history's text.
        for (auto& [name, count] : changed) {
            // A count of 0 is kept here rather than erased: it marks that the text's count for
            // that block no longer holds.
            _countChanges[name] = count;
        }
    } else {
        for (auto& [name, count] : changed) {
            if (count > 0) {
                _counts[name] = count;
            } else {
                _counts.erase(name);
            }
        }
    }
    // Copied because the point is moved into the history before the event is raised.
    std::string addedKey = point.key;
    std::string addedDescription = point.description;
    _history.push_back(std::move(point));
    // Waiting points are older, so they go first, by moving _unreadFrom without decoding. With a
    // limit of 3, two waiting and two decoded, _unreadFrom becomes 1 and three remain. A limit of
    // 0 or less keeps them all.
    while (historyLimit > 0 && NumSavePoints() > historyLimit) {
        if (_unreadFrom < _unreadPoints.size()) {
            ++_unreadFrom;
        } else {
            _history.pop_front();
        }
    }
    OnSavePointAdded.Raise(addedKey, addedDescription);
}

void SaveManager::ClearHistory() {
    // Everything goes together: waiting points, waiting counts and their changes only make sense
    // as parts of one history.
    _unreadPoints.clear();
    _unreadFrom = 0;
    _history.clear();
    _unreadCounts.clear();
    _countChanges.clear();
    _counts.clear();
}

void SaveManager::Save(const std::string& key) {
    if (auto* store = Store()) {
        auto status = store->SetString(key, HistoryText());
        if (!status) {
            Log::Error(fmt::format("save history \"{}\" not written: {}", key, status.Message()));
        }
    }
}

std::string SaveManager::GetSavedHistory(const std::string& key) const {
    auto* store = Store();
    return store != nullptr ? store->GetString(key) : std::string();
}

void SaveManager::StoreSavedHistory(const std::string& key, const std::string& text) {
    if (auto* store = Store()) {
        // A failed write is logged by the store; the history stays in memory for the next save.
        (void)store->SetString(key, text);
    }
}

bool SaveManager::SaveExists(const std::string& key) const {
    auto* store = Store();
    return store != nullptr && store->HasKey(key);
}

void SaveManager::Delete(const std::string& key) {
    if (auto* store = Store()) {
        (void)store->DeleteKey(key);  // a failure is logged by the store
    }
}

}  // namespace engine::flow
