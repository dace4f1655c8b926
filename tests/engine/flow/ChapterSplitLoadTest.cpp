#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/flow/Block.h"
#include "engine/flow/ChapterLoader.h"
#include "engine/flow/Flowchart.h"
#include "engine/json/SimdJson.h"
#include "tests/engine/flow/FlowTestChapters.h"
#include "tests/support/TempDir.h"

// A chapter's text is loaded a block at a time when it is plainly shaped, and parsed whole
// otherwise; either way the flowchart and its report are what the whole parse gives.
namespace engine::flow {
namespace {

using flow_test::Chapter;

// Everything a load leaves, as lines: the report, then each block and command.
std::vector<std::string> Described(const Flowchart& flowchart, const LoadReport& report) {
    std::vector<std::string> lines = report.Lines("c.json");
    lines.push_back(fmt::format(
        "name {} start {}", flowchart.Name(),
        flowchart.StartBlock() != nullptr ? flowchart.StartBlock()->Name() : std::string("none")));
    for (const auto& variable : flowchart.Variables()) {
        lines.push_back(
            fmt::format("variable {} = {}", variable->key, FormatValue(variable->value)));
    }
    for (const auto& block : flowchart.Blocks()) {
        lines.push_back(fmt::format("block {} ({})", block->Name(), block->Description()));
        for (const auto& command : block->Commands()) {
            lines.push_back(fmt::format("  {} #{} {}", command->TypeName(), command->ItemId(),
                                        command->GetSummary()));
        }
    }
    return lines;
}

std::vector<std::string> LoadedWhole(const std::string& text) {
    Flowchart flowchart;
    auto report =
        flowchart.LoadParsed(json::Document::Parse(text, ChapterLoader::MaxNesting), "c.json");
    return Described(flowchart, report);
}

TEST(ChapterSplitLoad, TextAndFileLoadAsTheWholeParseDoes) {
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    const std::vector<std::string> texts = {
        // Problems of every stage, in their order: blocks, commands, conditionals, start.
        Chapter(R"({"name": "Start", "description": "the first", "commands": [
            {"type": "Say", "text": "Hi {$s}", "description": "greeting"},
            {"type": "Menu", "text": "On", "targetBlock": "Later"},
            {"type": "Menu", "text": "Off", "targetBlock": "Nowhere"},
            {"type": "Dance", "itemId": 40}, {"type": "Say", "text": "x", "wiatForClick": 1},
            {"type": "If", "variable": "n", "value": 1}]},
            {"name": "Start", "commands": [{"type": "Say", "text": "twice"}]},
            {"name": "Later", "commands": "none"}, {"name": "Empty"})"),
        // The start block and the variables may come after the blocks.
        R"({"blocks": [{"name": "A", "commands": [{"type": "Jump", "targetBlock": "B"}]},
            {"name": "B"}], "startBlock": "B", "variables": [{"key": "k", "type": "integer"}]})",
        // Shapes the split leaves to the whole parse: a block without a name, a name written
        // with an escape, a description that is not a text, the blocks given twice.
        Chapter(R"({"commands": [{"type": "Say", "text": "nameless"}]}, {"name": "Start"})"),
        Chapter(
            R"({"name": "St\u0061rt", "commands": [{"type": "Jump", "targetBlock": "Start"}]})"),
        Chapter(R"({"name": "Start", "description": 7})"),
        R"({"blocks": [{"name": "Gone"}], "blocks": [{"name": "Kept"}]})",
        // A block that is not JSON fails the whole load, wherever it stands.
        Chapter("{\"name\": \"Start\"}, {\"name\": \"B\", \"commands\": [{\"type\": \"Say\", "
                "\"text\": \"\x01\"}]}"),
        Chapter(
            R"({"name": "Start"}, {"name": "B", "commands": [{"type": "Say", "text": 1e999}]})"),
        // Nesting up to the limit loads; one level more fails, counted over the whole text.
        Chapter(R"({"name": "Start", "commands": [{"type": "Say", "x": )" + nested(59) + "}]}"),
        Chapter(R"({"name": "Start", "commands": [{"type": "Say", "x": )" + nested(60) + "}]}"),
    };
    testing_support::TempDir dir;
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        auto whole = LoadedWhole(text);
        Flowchart flowchart;
        EXPECT_EQ(Described(flowchart, flowchart.LoadText(text, "c.json")), whole);
        std::ofstream(dir / "c.json", std::ios::binary) << text;
        Flowchart fromFile;
        EXPECT_EQ(Described(fromFile, fromFile.LoadFile(dir / "c.json")), whole);
    }
    // The last two tell the limit apart.
    Flowchart flowchart;
    EXPECT_TRUE(flowchart.LoadText(texts[texts.size() - 2], "c.json").Loaded());
    EXPECT_EQ(flowchart.LoadText(texts.back(), "c.json").FatalLine("c.json"),
              "c.json: the chapter nests deeper than 64 levels");
}

// A load that fails after some blocks were made keeps nothing of them, and the flowchart's name
// stays the one of the chapter before, as when the text fails to parse at all.
TEST(ChapterSplitLoad, ABlockThatIsNotJsonLeavesNothingOfTheChapter) {
    Flowchart flowchart;
    ASSERT_TRUE(flowchart.LoadText(Chapter(R"({"name": "Start"})"), "first.json").Clean());
    auto report = flowchart.LoadText(
        R"({"name": "second", "blocks": [{"name": "A"}, {"name": "B", "x": [1 2]}]})", "c.json");
    EXPECT_FALSE(report.Loaded());
    EXPECT_EQ(report.fatalLine, 1u);
    EXPECT_TRUE(flowchart.Blocks().empty());
    EXPECT_EQ(flowchart.FindBlock("A"), nullptr);
    EXPECT_EQ(flowchart.Name(), "test");
    EXPECT_TRUE(flowchart.Variables().empty());
}

}  // namespace
}  // namespace engine::flow
