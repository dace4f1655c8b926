#include "engine/flow/SaveManager.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/flow/Block.h"
#include "engine/flow/Flowchart.h"
#include "engine/flow/MenuDialog.h"
#include "engine/flow/SayDialog.h"
#include "engine/prefs/PreferenceStore.h"

namespace engine::flow {
namespace {

using Json = nlohmann::json;

Json ValueToJson(const VariableValue& value) {
    switch (value.index()) {
        case 0: return std::get<int>(value);
        case 1: return std::get<float>(value);
        case 2: return std::get<std::string>(value);
        default: return std::get<bool>(value);
    }
}

// Reads a value of the type; throws nlohmann's type error on a mismatch, which the caller reports.
VariableValue ValueFromJson(const Json& json, VariableType type) {
    switch (type) {
        case VariableType::Integer: return json.get<int>();
        case VariableType::Float: return json.get<float>();
        case VariableType::Text: return json.get<std::string>();
        case VariableType::Bool: return json.get<bool>();
    }
    return 0;
}

}  // namespace

Event<std::string, std::string>& SaveManager::OnSavePointAdded() {
    static Event<std::string, std::string> event;
    return event;
}

Event<std::string>& SaveManager::OnSavePointLoaded() {
    static Event<std::string> event;
    return event;
}

SaveManager& SaveManager::Instance() { return For(Engine::Current()); }

SaveManager& SaveManager::For(Engine& engine) {
    if (auto* manager = engine.Find<SaveManager>()) {
        return *manager;
    }
    return engine.Provide(std::make_unique<SaveManager>(engine));
}

PreferenceStore* SaveManager::Store() const {
    auto* store = _engine->Find<PreferenceStore>();
    if (store == nullptr) {
        Log::Error("save history: the engine has no preference store");
    }
    return store;
}

void SaveManager::AddSavePoint(Flowchart& flowchart, const Block& block, int commandIndex, std::string key,
                               std::string description) {
    SavePointData point;
    point.key = std::move(key);
    point.description = std::move(description);
    point.flowchart = flowchart.Name();
    point.block = block.Name();
    point.commandIndex = commandIndex;
    point.variables.reserve(flowchart.Variables().size());
    for (const auto& variable : flowchart.Variables()) {
        point.variables.push_back(*variable);
    }
    for (const auto& each : flowchart.Blocks()) {
        if (each->ExecutionCount() > 0) {
            point.executionCounts.emplace_back(each->Name(), each->ExecutionCount());
        }
    }
    std::string addedKey = point.key;
    std::string addedDescription = point.description;
    _history.push_back(std::move(point));
    if (historyLimit > 0 && static_cast<int>(_history.size()) > historyLimit) {
        _history.erase(_history.begin(), _history.begin() + (static_cast<int>(_history.size()) - historyLimit));
    }
    OnSavePointAdded().Raise(addedKey, addedDescription);
}

std::string SaveManager::HistoryText() const {
    Json points = Json::array();
    for (const auto& point : _history) {
        Json variables = Json::array();
        for (const auto& variable : point.variables) {
            variables.push_back({{"key", variable.key},
                                 {"type", VariableTypeName(variable.type)},
                                 {"value", ValueToJson(variable.value)}});
        }
        Json counts = Json::object();
        for (const auto& [name, count] : point.executionCounts) {
            counts[name] = count;
        }
        points.push_back({{"key", point.key},
                          {"description", point.description},
                          {"flowchart", point.flowchart},
                          {"block", point.block},
                          {"command", point.commandIndex},
                          {"variables", std::move(variables)},
                          {"executionCounts", std::move(counts)}});
    }
    Json history = {{"version", FormatVersion}, {"savePoints", std::move(points)}};
    return history.dump();
}

Status SaveManager::SetHistoryText(std::string_view text) {
    _history.clear();
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return Error{"the save history is not a JSON object"};
    }
    try {
        int version = json.at("version").get<int>();
        if (version < 1 || version > FormatVersion) {
            return Error{fmt::format("the save history has format version {}; this build reads up to {}", version,
                                     FormatVersion)};
        }
        std::vector<SavePointData> history;
        for (const auto& entry : json.at("savePoints")) {
            SavePointData point;
            point.key = entry.at("key").get<std::string>();
            point.description = entry.value("description", std::string());
            point.flowchart = entry.at("flowchart").get<std::string>();
            point.block = entry.at("block").get<std::string>();
            point.commandIndex = entry.at("command").get<int>();
            for (const auto& v : entry.at("variables")) {
                auto type = ParseVariableType(v.at("type").get<std::string>());
                if (!type) {
                    return Error{fmt::format("save point {}: variable {} has an unknown type", point.key,
                                             v.value("key", std::string()))};
                }
                Variable variable;
                variable.key = v.at("key").get<std::string>();
                variable.type = *type;
                variable.value = ValueFromJson(v.at("value"), *type);
                point.variables.push_back(std::move(variable));
            }
            if (auto counts = entry.find("executionCounts"); counts != entry.end()) {
                for (auto it = counts->begin(); it != counts->end(); ++it) {
                    point.executionCounts.emplace_back(it.key(), it.value().get<int>());
                }
            }
            history.push_back(std::move(point));
        }
        _history = std::move(history);
    } catch (const Json::exception& e) {
        return Error{fmt::format("the save history is malformed: {}", e.what())};
    }
    return Status::Success();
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
        store->SetString(key, text);
    }
}

bool SaveManager::SaveExists(const std::string& key) const {
    auto* store = Store();
    return store != nullptr && store->HasKey(key);
}

void SaveManager::Delete(const std::string& key) {
    if (auto* store = Store()) {
        store->DeleteKey(key);
    }
}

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
        _history.clear();
        fresh();
        return;
    }
    if (auto status = SetHistoryText(text); !status) {
        Log::Error(fmt::format("save history \"{}\" ignored, the chapter starts fresh: {}", key, status.Message()));
        fresh();
        return;
    }
    if (_history.empty() || !Restore(_history.back())) {
        fresh();
    }
}

bool SaveManager::Restore(const SavePointData& point) {
    Flowchart* flowchart = Flowchart::FindByName(point.flowchart);
    if (flowchart == nullptr) {
        Log::Error(fmt::format("save point \"{}\" not restored: no flowchart \"{}\" is loaded", point.key,
                               point.flowchart));
        return false;
    }
    Block* block = flowchart->FindBlock(point.block);
    if (block == nullptr) {
        Log::Error(fmt::format("save point \"{}\" not restored: chapter \"{}\" has no block \"{}\"", point.key,
                               point.flowchart, point.block));
        return false;
    }
    // A restore is a fresh start of the chapter from the save point: nothing of the run before
    // it may go on.
    flowchart->Reset(Flowchart::ResetVariables::ToDeclared);
    if (auto* menu = MenuDialog::ActiveMenuDialog()) {
        menu->Clear();
    }
    if (auto* say = SayDialog::ActiveSayDialog()) {
        say->Stop();
    }
    for (const auto& saved : point.variables) {
        Variable* variable = flowchart->FindVariable(saved.key);
        if (variable == nullptr || variable->type != saved.type) {
            Log::Warning(fmt::format("save point \"{}\": variable {} is no longer {} of the chapter", point.key,
                                     saved.key, VariableTypeWithArticle(saved.type)));
            continue;
        }
        variable->value = saved.value;
    }
    for (const auto& [name, count] : point.executionCounts) {
        if (Block* counted = flowchart->FindBlock(name)) {
            counted->SetExecutionCount(count);
        }
    }
    flowchart->SetRestoredFromSavePoint(true);
    OnSavePointLoaded().Raise(point.key);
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
