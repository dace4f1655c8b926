#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/flow/LoadReport.h"

namespace engine::flow {

class CommandRegistry;
class Flowchart;

// Builds a flowchart from a parsed chapter; internal to the runtime.
class ChapterLoader {
public:
    ChapterLoader(Flowchart& flowchart, const CommandRegistry& registry, LoadReport& report)
        : _flowchart(flowchart), _registry(registry), _report(report) {}
    void Load(const nlohmann::json& chapter, std::string_view sourceName);

private:
    void Problem(std::string message);
    void LoadVariables(const nlohmann::json& chapter);
    void LoadCharacters(const nlohmann::json& chapter);
    void LoadStage(const nlohmann::json& chapter);
    void LoadCustomTags(const nlohmann::json& chapter);
    void LoadBlocks(const nlohmann::json& blocks);
    void LinkConditionals();

    Flowchart& _flowchart;
    const CommandRegistry& _registry;
    LoadReport& _report;
};

}  // namespace engine::flow
