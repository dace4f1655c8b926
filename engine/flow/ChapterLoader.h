#pragma once

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/flow/CommandRegistry.h"
#include "engine/flow/LoadReport.h"

namespace simdjson::dom {
class element;
}

namespace engine::flow {

class Block;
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
    // A command of the registered type; null for a type the registry does not know.
    std::unique_ptr<Command> Create(std::string_view type);
    // Links the block's if / else-if / else / end structures, right after its commands are made
    // (while they are still in the cache); the problems wait for LinkConditionals.
    void LinkBlock(const Block& block);
    void LinkConditionals();

    Flowchart& _flowchart;
    const CommandRegistry& _registry;
    LoadReport& _report;
    std::vector<Diagnostic> _linkProblems;
    // The types made so far and their registry entries: a chapter uses a few types again and
    // again, and a look along this short list finds one sooner than the registry's search.
    std::vector<std::pair<std::string_view, const CommandRegistry::Entry*>> _madeTypes;
};

}  // namespace engine::flow
