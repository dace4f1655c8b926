#pragma once

#include <string_view>

#include "engine/flow/LoadReport.h"

namespace simdjson::dom {
class element;
}

namespace engine::flow {

class CommandRegistry;
class Flowchart;

// Builds a flowchart from a parsed chapter; internal to the runtime.
class ChapterLoader {
public:
    ChapterLoader(Flowchart& flowchart, const CommandRegistry& registry, LoadReport& report)
        : _flowchart(flowchart), _registry(registry), _report(report) {}
    // Lists and objects nested deeper than this are refused before anything walks them.
    static constexpr int MaxNesting = 64;

    void Load(const simdjson::dom::element& chapter, std::string_view sourceName);

private:
    void Problem(std::string message);
    void LoadVariables(const simdjson::dom::element& chapter);
    void LoadCharacters(const simdjson::dom::element& chapter);
    void LoadStage(const simdjson::dom::element& chapter);
    void LoadCustomTags(const simdjson::dom::element& chapter);
    void LoadBlocks(const simdjson::dom::element& blocks);
    void LinkConditionals();

    Flowchart& _flowchart;
    const CommandRegistry& _registry;
    LoadReport& _report;
};

}  // namespace engine::flow
