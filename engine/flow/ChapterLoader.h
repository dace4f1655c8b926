#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/flow/CommandRegistry.h"
#include "engine/flow/LoadReport.h"

namespace simdjson::dom {
class element;
}
namespace engine::json {
class SplitObject;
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
    // The same from a chapter split into its head and its blocks, each block parsed only when its
    // commands are made. False when a block turns out not to be JSON, or has no name (whose
    // problem quotes the block as only the whole parse gives it): the flowchart then holds part of
    // the chapter, and the whole text is to be loaded instead.
    bool LoadSplit(json::SplitObject& chapter, std::string_view sourceName);

private:
    void Problem(std::string message);
    // Everything but the blocks; the blocks list, or nothing after a fatal problem.
    std::optional<simdjson::dom::element> LoadHead(const simdjson::dom::element& chapter,
                                                   std::string_view sourceName);
    // What needs every block loaded: the conditionals' problems and the start block.
    void Finish(const simdjson::dom::element& chapter);
    void LoadVariables(const simdjson::dom::element& chapter);
    void LoadCharacters(const simdjson::dom::element& chapter);
    void LoadStage(const simdjson::dom::element& chapter);
    void LoadCustomTags(const simdjson::dom::element& chapter);
    void LoadBlocks(const simdjson::dom::element& blocks);
    // False (with the problem reported) when the chapter has a block of that name already.
    bool AddBlock(std::string_view name, std::string_view description);
    void LoadCommands(Block& block, const simdjson::dom::element& body, int& nextItemId);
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
    std::vector<int> _openBranches;
    std::vector<std::size_t> _openStarts;
    // The types made so far and their registry entries: a chapter uses a few types again and
    // again, and a look along this short list finds one sooner than the registry's search.
    std::vector<std::pair<std::string_view, const CommandRegistry::Entry*>> _madeTypes;
};

}  // namespace engine::flow
